// What step, wait and tune share: the board through the tool's link as the
// tuning's line, the wall clock that a Ctrl-C stops, their options, and the
// figures as text or as one JSON object.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "relay_autotune.h"
#include "settle_watch.h"
#include "step_figures.h"
#include "tuning_line.h"
#include "tuning_run.h"

namespace kt246tool {

// The board through the tool's link, each reply judged as every command
// judges it; nothing at all back is no reply, the line dead.
class PortLine : public tecset::TuningLine {
 public:
  tecset::LineReply Read(const char* readCode) override;
  tecset::LineReply Write(const char* writeCode, std::int32_t raw) override;
};

// The steady clock; a wait ends early when SIGINT, SIGTERM, SIGHUP or
// SIGPIPE came (stopOnSignals).
class WallClock : public tecset::RunClock {
 public:
  double Now() override;
  bool WaitUntil(double seconds) override;
  bool Stopping() override;
};

// From here on the closing signals only ask the run to stop, so that it puts
// back what it changed; afterwards endIfSignalled ends the program as the
// signal would have.
void stopOnSignals();
void endIfSignalled();

// The options of a run: --band, --hold and --timeout as the command takes
// them, -i and --json, --apply, --limit.
struct RunOptions {
  std::optional<double> band;
  double hold = 30.0;
  double timeout = 15 * 60.0;
  double interval = 1.0;
  bool json = false;
  bool apply = false;
  std::optional<double> limit;
};
// The option names a command takes beyond -i and --json.
struct OptionSet {
  bool settle = false;  // --band, --hold, --timeout
  bool tune = false;    // --apply, --limit, --timeout
};
// Reads args into options; the first operand that is no option goes to
// operand when one is wanted. False with the problem in error.
bool parseRunOptions(const std::vector<std::string>& args, const OptionSet& set, RunOptions& options,
                     std::vector<std::string>& operands, std::string& error);

// Two sample times and one read time-out of the link: no reading
// for longer stops a run.
double staleAfter(double interval);

// Exit status of a run's ending: 0 settled or done, 1 not settled or stopped,
// 3 no reading or a line failure, or what it changed could not be put back.
int exitStatus(tecset::StepStatus status, bool restored);
int exitStatus(tecset::TuneStatus status, bool restored);

// The figures as the commands print them: lines of text, or members of the
// JSON object (without its braces).
struct FigureReport {
  std::string status;
  std::string reason;
  tecset::TempUnit unit = tecset::TempUnit::DegC;
  std::optional<double> from, to;  // the step's set points
  tecset::StepFigures figures;
  bool restored = true;
  std::string restoreProblem;
};
void printFigures(const FigureReport& report, bool json);

// The autotune's result as tune prints it.
void printTune(const tecset::RelayAutotune& tune, const std::optional<bool>& applied, bool json);

}  // namespace kt246tool
