/*
 * Moves the board's set point by a step, follows the response and puts the old settings back.
 * Start reads and checks everything before its one write, Take converts raw hundredths to degrees
 * for the SettleWatch that holds the status, and Restore writes the saved settings. The caller
 * must call Restore after any ending, since nothing here does so by itself; it writes only if
 * Start got as far as its write.
 */
#include "step_test.h"

#include <cmath>
#include <cstdint>

namespace tecset {
namespace {

constexpr double kDefaultBandCelsius = 0.1;
// The set point in force follows FIXED SET TEMP when it reads the same, give
// or take the last hundredth.
constexpr std::int32_t kFollowAllowance = 1;

// A band given in the plan is taken as being in the board's unit already; only the default is
// converted.
WatchRule RuleOf(const StepPlan& plan, TempUnit unit) {
  return {{plan.band.value_or(SpanInUnit(kDefaultBandCelsius, unit)), plan.hold}, plan.timeLimit, plan.staleAfter};
}

}  // namespace

// Fahrenheit holds only until Start has read the board's unit and built the watch anew.
StepTest::StepTest(const StepPlan& plan) : plan_(plan), watch_(RuleOf(plan, TempUnit::DegF), TempUnit::DegF) {}

StepStatus StepTest::Refuse(std::string reason) {
  watch_.End(StepStatus::Refused, std::move(reason));
  return watch_.status();
}

StepStatus StepTest::Fail(LineOutcome outcome, const std::string& what) {
  watch_.End(StepStatus::LineFailure, what + ": " + OutcomeText(outcome));
  return watch_.status();
}

StepStatus StepTest::Start(TuningLine& line, const std::function<double()>& now) {
  const LineReply unit = line.Read(RegisterRow("choose-degc-or-degf-units").readCode);
  if (!unit.sound()) return Fail(unit.outcome, "reading CHOOSE DEGC OR DEGF UNITS");
  unit_ = UnitOfRaw(unit.raw);
  watch_ = SettleWatch(RuleOf(plan_, unit_), unit_);

  LineOutcome failure = LineOutcome::Sound;
  const std::optional<TuningSettings> tuning = ReadTuning(line, failure);
  if (!tuning) return Fail(failure, "reading the TUNING settings");
  saved_ = *tuning;
  struct {
    const char* name;
    std::int32_t raw = 0;
  } reads[] = {{"set-temp"}, {"set-temp-low-range"}, {"set-temp-high-range"}};
  for (auto& read : reads) {
    const LineReply reply = line.Read(RegisterRow(read.name).readCode);
    if (!reply.sound()) return Fail(reply.outcome, std::string("reading ") + RegisterRow(read.name).caption);
    read.raw = reply.raw;
  }
  const std::int32_t fixed = saved_.raw[TuningSettings::kFixedSetTemp];
  const std::int32_t inForce = reads[0].raw, low = reads[1].raw, high = reads[2].raw;
  // The difference is taken in 64 bits so that extreme raw values cannot overflow. 2500 against
  // 2501 still follows; 2500 against 2502 is refused.
  if (std::abs(static_cast<std::int64_t>(inForce) - fixed) > kFollowAllowance) {
    return Refuse("the set point in force (SET TEMP " + DegreesText(DegreesOfRaw(inForce), unit_) +
                  ") does not follow FIXED SET TEMP (" + DegreesText(DegreesOfRaw(fixed), unit_) +
                  "): another set-point source is chosen");
  }
  // Rounding matters because 0.29 * 100.0 falls just below 29 in binary. The sum stays in 64 bits
  // until the range check has shown that it fits the narrower type.
  const std::int64_t wanted = fixed + std::llround(plan_.size * 100.0);
  if (wanted < low || wanted > high) {
    return Refuse("the new set point " + DegreesText(wanted * 0.01, unit_) + " lies outside SET TEMP LOW/HIGH RANGE (" +
                  DegreesText(DegreesOfRaw(low)) + " to " + DegreesText(DegreesOfRaw(high), unit_) + ")");
  }
  newSetPoint_ = static_cast<std::int32_t>(wanted);

  TuningSettings stepped = saved_;
  stepped.raw[TuningSettings::kFixedSetTemp] = newSetPoint_;
  // Set before the write, because a write reported as failed may still have reached the board and
  // must then be undone.
  written_ = true;
  const LineOutcome written = line.WriteTuning(stepped);
  stepTime_ = now();
  // Begin resets the status to Running, so it has to precede the check of the write; the other way
  // round it would wipe out the failure.
  watch_.Begin(stepTime_, to());
  if (written != LineOutcome::Sound) return Fail(written, "writing the new set point");
  return watch_.status();
}

StepStatus StepTest::Take(double now, std::optional<std::int32_t> tempRaw, bool lineDead) {
  std::optional<double> reading;
  if (tempRaw) reading = DegreesOfRaw(*tempRaw);
  return watch_.Take(now, reading, lineDead);
}

bool StepTest::Restore(TuningLine& line) {
  // A second call sends nothing and repeats the first result.
  if (!written_ || restoreTried_) return restored();
  restoreTried_ = true;
  restoreOutcome_ = line.WriteTuning(saved_);
  restored_ = restoreOutcome_ == LineOutcome::Sound;
  return restored_;
}

std::string StepTest::restoreProblem() const {
  if (restored()) return {};
  if (!restoreTried_) return "the set point has not been put back yet";
  return "FIXED SET TEMP could not be put back to " + DegreesText(from(), unit_) + ": " + OutcomeText(restoreOutcome_);
}

StepFigures StepTest::Figures() const { return FiguresOfStep(watch_.trace(), from(), to(), watch_.rule().settle); }

}  // namespace tecset
