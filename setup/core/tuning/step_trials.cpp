/*
 * Turns step tests into rows of text and a CSV file. TrialOf gathers a test's results, TrialCells
 * formats them, and TrialsCsv joins the cells under the names from TrialColumns. Columns and cells
 * are matched by position alone, so a change to the order or number of one must be made in the
 * other as well.
 */
#include "step_trials.h"

#include <cstdio>

#include "catalogue.h"
#include "register_text.h"
#include "replacement_file.h"

namespace tecset {
namespace {

// A figure that does not exist gives an empty cell, which keeps it apart from a true zero: no
// overshoot prints 0.000, an unknown rise time prints nothing.
std::string Number(const std::optional<double>& value, const char* format) {
  if (!value) return {};
  char text[48];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

// Only a field with a comma, quote or line break is quoted, and quotes inside are doubled: a"b
// becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

// The figures are computed at the moment of the call, so a trial taken from a test still running
// covers only the readings so far.
StepTrial TrialOf(const StepTest& test, int number) {
  StepTrial trial;
  trial.number = number;
  trial.unit = test.unit();
  trial.from = test.from();
  trial.to = test.to();
  trial.settings = test.settings();
  trial.status = StatusWord(test.status());
  trial.reason = test.reason();
  trial.figures = test.Figures();
  return trial;
}

const std::vector<TrialColumn>& TrialColumns() {
  // Headings on two lines where long, so that a table of them stays narrow.
  static const std::vector<TrialColumn> columns = {
      {"trial", "#"},
      {"from", "FROM"},
      {"to", "TO"},
      {"unit", "UNIT"},
      {"proportional_bandwidth", "PROPORTIONAL\nBANDWIDTH"},
      {"integral_gain", "INTEGRAL\nGAIN"},
      {"derivative_gain", "DERIVATIVE\nGAIN"},
      {"control_deadband", "CONTROL\nDEADBAND"},
      {"status", "STATUS"},
      {"rise_time", "RISE\nTIME (s)"},
      {"overshoot", "OVERSHOOT"},
      {"overshoot_percent", "OVERSHOOT\n(%)"},
      {"peak_time", "PEAK\nTIME (s)"},
      {"settling_time", "SETTLING\nTIME (s)"},
      {"steady_state_error", "STEADY-STATE\nERROR"},
      {"noise_mean", "MEAN OVER\nTHE HOLD"},
      {"noise", "NOISE \u03c3"},
      {"iae", "IAE"},
  };
  return columns;
}

std::vector<std::string> TrialCells(const StepTrial& t) {
  // The catalogue rows and the raw settings are read with the same indices, so the group's row
  // order must match the TuningSettings constants.
  const auto rows = GroupRows(Group::Tuning);
  const StepFigures& f = t.figures;
  return {std::to_string(t.number),
          DegreesText(t.from),
          DegreesText(t.to),
          UnitSymbol(t.unit),
          ValueText(rows[TuningSettings::kPropBand], t.settings.raw[TuningSettings::kPropBand]),
          ValueText(rows[TuningSettings::kIntegralGain], t.settings.raw[TuningSettings::kIntegralGain]),
          ValueText(rows[TuningSettings::kDerivativeGain], t.settings.raw[TuningSettings::kDerivativeGain]),
          ValueText(rows[TuningSettings::kControlDeadband], t.settings.raw[TuningSettings::kControlDeadband]),
          t.status,
          Number(f.riseTime, "%.2f"),
          Number(f.overshoot, "%.3f"),
          Number(f.overshootPercent, "%.1f"),
          Number(f.peakTime, "%.2f"),
          Number(f.settlingTime, "%.2f"),
          Number(f.steadyStateError, "%.3f"),
          Number(f.noiseMean, "%.3f"),
          Number(f.noise, "%.4f"),
          Number(f.iae, "%.2f")};
}

std::string TrialsCsv(const std::vector<StepTrial>& trials) {
  std::string text;
  for (const TrialColumn& column : TrialColumns()) text += (text.empty() ? "" : ",") + std::string(column.name);
  text += "\r\n";
  for (const StepTrial& trial : trials) {
    std::string row;
    // An empty row marks the first cell. This works because the trial number is never empty; later
    // empty cells still get their comma.
    for (const std::string& cell : TrialCells(trial)) row += (row.empty() ? "" : ",") + CsvField(cell);
    text += row + "\r\n";
  }
  return text;
}

// Each stage runs only if the one before succeeded, so Commit is reached only after the whole text
// was written, and error receives the first failure's reason. On success error is left as it was.
bool ExportTrialsCsv(const std::vector<StepTrial>& trials, const std::string& path, std::string& error) {
  kt246files::ReplacementFile file;
  kt246files::FileResult result = file.Open(path);
  if (result.ok()) result = file.Write(TrialsCsv(trials));
  if (result.ok()) result = file.Commit();
  if (!result.ok()) error = kt246files::FileReason(result);
  return result.ok();
}

}  // namespace tecset
