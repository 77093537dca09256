// kt246 wait: waits until the reading has settled on the set point in force.
#include <cstdio>

#include "commands.h"
#include "port_session.h"
#include "tuning_session.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] wait [--band B] [--hold S] [--timeout S] [-i SECONDS] [--json]\n"
    "  Reads TEMP and SET TEMP every SECONDS (default 1, at least 0.02) until TEMP has\n"
    "  stayed within the set point in force +-B (default 0.1 degC, 0.18 degF) for the\n"
    "  whole hold of S seconds (--hold, default 30). Changes nothing on the board. Prints\n"
    "  the figures (settling time, steady-state error, noise, IAE); --json prints one\n"
    "  JSON object instead. It stops when --timeout S (default 900) passes, when the\n"
    "  noise is wider than the band, when no reading comes for two intervals and a\n"
    "  time-out, or when the line is dead.\n";

// Arguments are checked before openPort, so a usage error returns without touching the link. Once
// the port is open, both ways out of this function close it with closecom first.
int run(const Invocation& call) {
  RunOptions options;
  std::vector<std::string> operands;
  std::string error;
  if (call.raw) return usageError("wait takes no --raw", kUsage);
  if (!parseRunOptions(call.operands, {.settle = true}, options, operands, error)) return usageError(error, kUsage);
  if (!operands.empty()) return usageError("wait takes no \"" + operands[0] + "\"", kUsage);

  if (!openPort(call.port)) return kLinkFailed;
  // Set before the first read, so that a Ctrl-C makes RunWait return through the clock and the
  // port is closed and the figures so far are printed.
  stopOnSignals();
  PortLine line;
  // The unit of the band's default and of the figures.
  const tecset::LineReply units = line.Read(tecset::RegisterRow("choose-degc-or-degf-units").readCode);
  if (!units.sound()) {
    closecom();
    std::fprintf(stderr, "kt246: reading CHOOSE DEGC OR DEGF UNITS: %s\n", tecset::OutcomeText(units.outcome).c_str());
    return kLinkFailed;
  }
  const tecset::TempUnit unit = tecset::UnitOfRaw(units.raw);
  // The default is a width, not a temperature, so it is scaled without the 32 degree offset: 0.1
  // degC becomes 0.18 degF. A --band from the user is taken as it stands, in the board's own unit.
  const double band = options.band.value_or(tecset::SpanInUnit(0.1, unit));
  tecset::SettleWatch watch({{band, options.hold}, options.timeout, staleAfter(options.interval)}, unit);
  WallClock clock;
  const tecset::StepStatus status = tecset::RunWait(watch, line, clock, options.interval);
  closecom();
  // The starting set point is left empty and restored is true because a wait changes nothing on
  // the board.
  FigureReport report{tecset::StatusWord(status), watch.reason(), unit, std::nullopt, watch.target(),
                      tecset::FiguresOfStep(watch.trace(), std::nullopt, watch.target(), watch.rule().settle), true, {}};
  printFigures(report, options.json);
  // Comes after closecom and printFigures, since a pending signal ends the program here and the
  // exit status below is then not used.
  endIfSignalled();
  return exitStatus(status, true);
}

}  // namespace

const Command kWaitCommand{"wait", "wait [--band B] [--hold S] [--timeout S] [-i SECONDS] [--json]",
                           "wait until the reading has settled on the set point in force", kUsage, run};

}  // namespace kt246tool
