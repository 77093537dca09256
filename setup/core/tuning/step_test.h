// The step test: the set point moved by a step through TUNING's path, the
// response watched until it settles or stops, and the set point put back in
// every ending. The caller makes the readings (TECSET through its sampling
// passes, kt246 in its own loop) and hands each one over.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "settle_watch.h"
#include "step_figures.h"
#include "tuning_line.h"
#include "tuning_units.h"

namespace tecset {

struct StepPlan {
  double size = 1.0;                // degrees of the board's unit, either sign
  std::optional<double> band;       // degrees either side; 0.1 degC in the board's unit when not given
  double hold = 30.0;               // seconds
  double timeLimit = 15 * 60.0;     // seconds
  double staleAfter = 8.2;          // seconds: two sample times and one time-out of the line
};

class StepTest {
 public:
  explicit StepTest(const StepPlan& plan);

  // Reads the unit, the TUNING settings, the set point in force and SET
  // TEMP LOW/HIGH RANGE, then writes FIXED SET TEMP plus the step through
  // TUNING's path and starts the watch at now. Refused, with nothing
  // written, when the set point in force does not follow FIXED SET TEMP or
  // the new set point lies outside the range; a line failure when a read or
  // the write failed. Running otherwise. now gives the caller's clock: the
  // step's time is the moment its write ended.
  StepStatus Start(TuningLine& line, const std::function<double()>& now);
  // A reading of TEMP (raw hundredths), or nothing when it failed.
  StepStatus Take(double now, std::optional<std::int32_t> tempRaw, bool lineDead);
  StepStatus Check(double now) { return watch_.Check(now); }
  StepStatus Stop(double now) { return watch_.Stop(now); }
  // Puts the TUNING settings back as they were read, if anything may have
  // been written; once only. False when that write failed.
  bool Restore(TuningLine& line);

  StepStatus status() const { return watch_.status(); }
  const std::string& reason() const { return watch_.reason(); }
  // Whether the set point is back (or was never changed), and if not, why.
  bool restored() const { return !written_ || restored_; }
  std::string restoreProblem() const;
  StepFigures Figures() const;
  const SettleWatch& watch() const { return watch_; }
  // What the step ran under: the TUNING settings read at its start.
  const TuningSettings& settings() const { return saved_; }
  TempUnit unit() const { return unit_; }
  double from() const { return DegreesOfRaw(saved_.raw[TuningSettings::kFixedSetTemp]); }
  double to() const { return DegreesOfRaw(newSetPoint_); }
  double band() const { return watch_.rule().settle.band; }
  // Whether the set point was (or may have been) written, and when.
  bool stepped() const { return written_; }
  double stepTime() const { return stepTime_; }

 private:
  StepStatus Refuse(std::string reason);
  StepStatus Fail(LineOutcome outcome, const std::string& what);

  StepPlan plan_;
  TempUnit unit_ = TempUnit::DegF;
  SettleWatch watch_;
  TuningSettings saved_;
  std::int32_t newSetPoint_ = 0;
  bool written_ = false;   // a write of the set point went out
  double stepTime_ = 0.0;
  bool restoreTried_ = false;
  bool restored_ = false;
  LineOutcome restoreOutcome_ = LineOutcome::Sound;
};

}  // namespace tecset
