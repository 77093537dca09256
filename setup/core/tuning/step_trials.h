// The trials of a run of step tests: each finished step with the TUNING
// settings it ran under, its ending and its figures, as a table's rows and as
// a CSV file whose columns carry the names kt246's JSON gives the figures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "step_test.h"

namespace tecset {

struct StepTrial {
  int number = 0;
  TempUnit unit = TempUnit::DegF;
  double from = 0.0, to = 0.0;
  TuningSettings settings;
  std::string status;  // as StatusWord gives it
  std::string reason;
  StepFigures figures;
};

// The trial that test, ended, makes.
StepTrial TrialOf(const StepTest& test, int number);

// The columns: their CSV names and headings for a table.
struct TrialColumn {
  const char* name;     // "proportional_bandwidth"
  const char* heading;  // "PROPORTIONAL\nBANDWIDTH", UTF-8
};
const std::vector<TrialColumn>& TrialColumns();
// A trial's cells in the columns' order, as shown; empty where a figure does
// not exist.
std::vector<std::string> TrialCells(const StepTrial& trial);

// The header row and a row per trial, each ending in CR LF; fields that hold
// a comma or a quote are quoted.
std::string TrialsCsv(const std::vector<StepTrial>& trials);
// Writes TrialsCsv to path, replacing it only once whole; false with the
// reason in error.
bool ExportTrialsCsv(const std::vector<StepTrial>& trials, const std::string& path, std::string& error);

}  // namespace tecset
