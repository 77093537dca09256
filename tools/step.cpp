// kt246 step: moves the set point by a step, follows the response until it
// settles or stops, puts the set point back and prints the step's figures.
#include <cstdio>

#include "commands.h"
#include "port_session.h"
#include "register_text.h"
#include "step_test.h"
#include "tuning_session.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] step SIZE [--band B] [--hold S] [--timeout S] [-i SECONDS] [--json]\n"
    "  Moves FIXED SET TEMP by SIZE degrees of the board's unit (either sign) with the\n"
    "  TUNING group's write, reads TEMP every SECONDS (default 1, at least 0.02) until it\n"
    "  has stayed within the new set point +-B (default 0.1 degC, 0.18 degF) for the\n"
    "  whole hold of S seconds (--hold, default 30), and puts the set point back. Prints\n"
    "  the figures: rise time, overshoot, peak time, settling time, steady-state error,\n"
    "  noise and IAE; --json prints one JSON object instead. It stops when --timeout S\n"
    "  (default 900) passes, when the noise is wider than the band, when no reading\n"
    "  comes for two intervals and a time-out, or when the line is dead. Refused when\n"
    "  SET TEMP does not follow FIXED SET TEMP or the new set point lies outside SET\n"
    "  TEMP LOW/HIGH RANGE. Ctrl-C puts the set point back before the program ends.\n";

int run(const Invocation& call) {
  RunOptions options;
  std::vector<std::string> operands;
  std::string error;
  if (call.raw) return usageError("step takes no --raw", kUsage);
  if (!parseRunOptions(call.operands, {.settle = true}, options, operands, error)) return usageError(error, kUsage);
  if (operands.size() != 1) return usageError("step wants one SIZE", kUsage);
  // SIZE is read like a FIXED SET TEMP value, which gives hundredths of a degree: 2.5 becomes 250,
  // and the plan below turns it back into 2.5. A negative SIZE such as -5 gets this far because
  // parseRunOptions takes a number with a minus sign as an operand.
  const auto size = tecset::ParseValueText(*tecset::FindByName("fixed-set-temp"), operands[0], error);
  if (!size || *size == 0) return usageError("SIZE must be a number of degrees other than 0, with at most two decimals, not \"" + operands[0] + "\"", kUsage);

  if (!openPort(call.port)) return kLinkFailed;
  // From here on a closing signal only sets a flag that the clock reports, so the run can still
  // put the set point back instead of dying between its writes.
  stopOnSignals();
  tecset::StepPlan plan;
  plan.size = *size * 0.01;
  plan.band = options.band;
  plan.hold = options.hold;
  plan.timeLimit = options.timeout;
  plan.staleAfter = staleAfter(options.interval);
  tecset::StepTest test(plan);
  PortLine line;
  WallClock clock;
  const tecset::StepStatus status = tecset::RunStepTest(test, line, clock, options.interval);
  closecom();
  FigureReport report{tecset::StatusWord(status), test.reason(), test.unit(), test.from(), test.to(), test.Figures(),
                      test.restored(), test.restoreProblem()};
  // When the step was refused, or the line failed before any reading was traced, both ends are
  // cleared: the table then leaves out its step row and the JSON shows null for them.
  if (status == tecset::StepStatus::Refused || (status == tecset::StepStatus::LineFailure && test.watch().trace().empty())) {
    report.from.reset();
    report.to.reset();
  }
  printFigures(report, options.json);
  // The report is printed first because this call ends the process when a signal was caught; the
  // exit status below counts only for a run without one.
  endIfSignalled();
  return exitStatus(status, test.restored());
}

}  // namespace

const Command kStepCommand{"step", "step SIZE [--band B] [--hold S] [--timeout S] [-i SECONDS] [--json]",
                           "move the set point by SIZE, follow the response, put it back", kUsage, run};

}  // namespace kt246tool
