// kt246 tune: the relay autotune, and with --apply its proposed settings
// written with the TUNING group's write.
#include <cstdio>

#include "commands.h"
#include "port_session.h"
#include "relay_autotune.h"
#include "tuning_session.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] tune [--apply] [--limit DEGREES] [--timeout S] [-i SECONDS] [--json]\n"
    "  Runs a relay autotune around the set point in force: CONTROL TYPE becomes\n"
    "  DEADBAND CONTROL with a CONTROL DEADBAND just above the noise and an output swing\n"
    "  set by the side multipliers, and TEMP and OUTPUT are read every SECONDS (default\n"
    "  1, at least 0.02) until four cycles agree within 5 %. Prints the ultimate gain\n"
    "  and period, the plant's first-order model with its dead time, and the proposed\n"
    "  PROPORTIONAL BANDWIDTH, INTEGRAL GAIN and DERIVATIVE GAIN, computed for the law\n"
    "  in kt246-sim(1); confirm them on your board with kt246 step. --apply writes\n"
    "  them with the TUNING group's write; --json prints one JSON object instead.\n"
    "  Whatever the ending, Ctrl-C included, CONTROL TYPE, CONTROL DEADBAND, the side\n"
    "  multipliers and FIXED SET TEMP go back as they were. It stops when the reading\n"
    "  leaves the set point +-DEGREES (--limit, default 5 degC, 9 degF) or crosses an\n"
    "  alarm setting, moves away from the set point under full output, cannot reach\n"
    "  it, when no steady cycle comes within 20 peaks or --timeout S (default 3600),\n"
    "  when the noise leaves no room, when no reading comes, or when the line is dead.\n"
    "  Refused when OUTPUT ON/OFF is OFF or the reading lies beyond the limit.\n";

int run(const Invocation& call) {
  RunOptions options;
  // Set before the options are parsed, so that 3600 s replaces the default in RunOptions and a
  // --timeout on the command line replaces both.
  options.timeout = 60 * 60.0;
  std::vector<std::string> operands;
  std::string error;
  if (call.raw) return usageError("tune takes no --raw", kUsage);
  if (!parseRunOptions(call.operands, {.tune = true}, options, operands, error)) return usageError(error, kUsage);
  if (!operands.empty()) return usageError("tune takes no \"" + operands[0] + "\"", kUsage);

  if (!openPort(call.port)) return kLinkFailed;
  stopOnSignals();
  tecset::AutotunePlan plan;
  plan.limit = options.limit;
  plan.timeLimit = options.timeout;
  plan.staleAfter = staleAfter(options.interval);
  tecset::RelayAutotune tune(plan);
  PortLine line;
  WallClock clock;
  const tecset::TuneStatus status = tecset::RunAutotune(tune, line, clock, options.interval);
  // Empty means that no write was tried, false that one was tried and did not come through
  // soundly; printTune and the exit status tell the two apart.
  std::optional<bool> applied;
  // The proposal is written only after a finished run whose own changes went back, and not once a
  // stop was asked for. The result is dereferenced on the strength of the Done status, so that
  // test must stay in front.
  if (options.apply && status == tecset::TuneStatus::Done && tune.restored() && !clock.Stopping()) {
    applied = tecset::ApplyProposal(line, tune.result()->proposed) == tecset::LineOutcome::Sound;
  }
  // The port stays open until here because ApplyProposal still writes through the line.
  closecom();
  printTune(tune, applied, options.json);
  // This also catches a signal that came while the proposal was being written.
  endIfSignalled();
  // A failed write outranks the tune's own ending: the status is still Done here, and exitStatus
  // would report success.
  if (applied && !*applied) {
    std::fprintf(stderr, "kt246: the proposed settings could not be written\n");
    return kLinkFailed;
  }
  return exitStatus(status, tune.restored());
}

}  // namespace

const Command kTuneCommand{"tune", "tune [--apply] [--limit DEGREES] [--timeout S] [-i SECONDS] [--json]",
                           "relay autotune: the plant's model and proposed settings", kUsage, run};

}  // namespace kt246tool
