// The figures of a step and the verdicts of a watched response, against
// traces whose figures were worked out by hand: one reading a second.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "settle_watch.h"
#include "step_figures.h"

using namespace tecset;

namespace {

std::vector<TracePoint> EverySecond(const std::vector<double>& values) {
  std::vector<TracePoint> trace;
  for (std::size_t i = 0; i < values.size(); ++i) trace.push_back({static_cast<double>(i), values[i]});
  return trace;
}

void ExpectFigure(const char* what, const std::optional<double>& got, std::optional<double> want, const char* name) {
  if (!want) {
    EXPECT_FALSE(got) << name << ": " << what << " should not exist, is " << got.value_or(0);
    return;
  }
  ASSERT_TRUE(got) << name << ": " << what << " is missing";
  EXPECT_NEAR(*got, *want, 1e-4) << name << ": " << what;
}

struct FiguresCase {
  const char* name;
  std::vector<double> readings;
  double from, to, band, hold;
  std::optional<double> rise, overshoot, percent, peak, settling, error, mean, deviation, iae;
};

const FiguresCase kFiguresCases[] = {
    // 10 % (25.1) between 25.0 and 25.2 at 0.5 s; 90 % (25.9) between 25.8
    // and 25.95 at 3.667 s. In the band from 4 s; held 5 s at 9 s.
    {"a clean step", {25.0, 25.2, 25.5, 25.8, 25.95, 26.0, 26.0, 26.0, 26.0, 26.0}, 25.0, 26.0, 0.1, 5.0,
     3.16667, 0.0, 0.0, std::nullopt, 4.0, 0.008333, 25.991667, 0.018634, 2.05},
    // It touches the band at 2 s, leaves it for the peak at 3 s, and its last
    // entry at 4 s is held for 3 s: settled at 4 s, not at the first touch.
    {"overshoot that passes through the band", {25.0, 25.5, 26.0, 26.3, 26.05, 25.92, 25.97, 26.0}, 25.0, 26.0, 0.1,
     3.0, 1.6, 0.3, 30.0, 3.0, 4.0, 0.015, 25.985, 0.047170, 1.46},
    // 25.895 is 0.105 short: the band begins at 25.905, 6 s.
    {"slow creep into the band",
     {25.0, 25.6, 25.8, 25.85, 25.88, 25.895, 25.905, 25.91, 25.92, 25.93, 25.94, 25.95}, 25.0, 26.0, 0.1, 5.0,
     5.33333, 0.0, 0.0, std::nullopt, 6.0, 0.074167, 25.925833, 0.015921, 1.895},
    // Downwards: 10 % is 29.8, 90 % 28.2; the overshoot to 27.9 stays inside
    // the band of 0.2.
    {"a step down", {30.0, 29.0, 28.2, 27.9, 28.0}, 30.0, 28.0, 0.2, 2.0, 1.8, 0.1, 5.0, 3.0, 2.0, -0.033333,
     28.033333, 0.124722, 2.3},
    // Never within 0.1 of 26: no settling, nor anything over the hold.
    {"not settled", {25.0, 25.5, 25.7, 25.8, 25.85}, 25.0, 26.0, 0.1, 2.0, std::nullopt, 0.0, 0.0, std::nullopt,
     std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1.575},
};

TEST(StepFigures, HandComputedTraces) {
  for (const FiguresCase& c : kFiguresCases) {
    const std::vector<TracePoint> trace = EverySecond(c.readings);
    const StepFigures f = FiguresOfStep(trace, c.from, c.to, {c.band, c.hold});
    EXPECT_EQ(f.settled, c.settling.has_value()) << c.name;
    ExpectFigure("rise time", f.riseTime, c.rise, c.name);
    ExpectFigure("overshoot", f.overshoot, c.overshoot, c.name);
    ExpectFigure("overshoot %", f.overshootPercent, c.percent, c.name);
    ExpectFigure("peak time", f.peakTime, c.peak, c.name);
    ExpectFigure("settling time", f.settlingTime, c.settling, c.name);
    ExpectFigure("steady-state error", f.steadyStateError, c.error, c.name);
    ExpectFigure("noise mean", f.noiseMean, c.mean, c.name);
    ExpectFigure("noise", f.noise, c.deviation, c.name);
    ExpectFigure("IAE", f.iae, c.iae, c.name);
  }
}

TEST(StepFigures, AWaitHasNoStepToRiseOrOvershoot) {
  const std::vector<TracePoint> trace = EverySecond({24.0, 24.96, 25.02, 24.99, 25.0});
  const StepFigures f = FiguresOfStep(trace, std::nullopt, 25.0, {0.05, 2.0});
  EXPECT_FALSE(f.riseTime || f.overshoot || f.overshootPercent || f.peakTime);
  ASSERT_TRUE(f.settlingTime);
  EXPECT_DOUBLE_EQ(*f.settlingTime, 1.0);
}

// One pass handed to a watch: a reading, a read that failed, a dead line, or
// only the clock.
struct Pass {
  double seconds;
  std::optional<double> reading;
  bool dead = false;
  bool clockOnly = false;
};
Pass Read(double s, double v) { return {s, v}; }
Pass Failed(double s) { return {s, std::nullopt}; }
Pass Dead(double s) { return {s, std::nullopt, true}; }
Pass Clock(double s) { return {s, std::nullopt, false, true}; }

struct VerdictCase {
  const char* name;
  std::vector<Pass> passes;
  StepStatus status;
  const char* reason;
  double endedAt;  // the pass at which it ended
};

std::vector<Pass> Alternating(double target, double swing, int count) {
  std::vector<Pass> passes;
  for (int i = 0; i < count; ++i) passes.push_back(Read(i, target + (i % 2 ? swing : -swing)));
  return passes;
}

TEST(SettleWatch, EachEndingSaysWhichAndWhen) {
  // Target 26, band 0.1, hold 3 s, limit 20 s; no reading for 8.2 s stops it.
  const VerdictCase cases[] = {
      {"overshoot through the band settles at its last entry's hold",
       {Read(0, 25.0), Read(1, 25.5), Read(2, 26.0), Read(3, 26.3), Read(4, 26.05), Read(5, 25.92), Read(6, 25.97),
        Read(7, 26.0), Read(8, 26.0)},
       StepStatus::Settled, "settled within \u00b10.10 \u00b0C in 4.0 s", 7},
      {"noise wider than the band", Alternating(26.0, 0.3, 14), StepStatus::Noise,
       "noise \u03c3 = 0.490 \u00b0C is wider than the band", 9},
      {"readings that stop",
       {Read(0, 25.0), Read(1, 25.4), Failed(2), Failed(4), Clock(9.1), Clock(9.3), Clock(10)},
       StepStatus::NoReading, "no reading since 1.0 s", 9.3},
      {"a dead line", {Read(0, 25.0), Read(1, 25.4), Dead(7.2), Read(8, 25.9)}, StepStatus::LineFailure,
       "no reply from the board: the line is dead", 7.2},
      {"the time limit", {Read(0, 25.0), Read(5, 25.5), Read(10, 25.7), Read(15, 25.8), Read(20, 25.85)},
       StepStatus::NotSettled, "not settled within the time limit of 20 s", 20},
  };
  for (const VerdictCase& c : cases) {
    SettleWatch watch({{0.1, 3.0}, 20.0, 8.2}, TempUnit::DegC);
    watch.Begin(100.0, 26.0);
    double endedAt = -1;
    for (const Pass& pass : c.passes) {
      const StepStatus status = pass.clockOnly ? watch.Check(100.0 + pass.seconds)
                                               : watch.Take(100.0 + pass.seconds, pass.reading, pass.dead);
      if (status != StepStatus::Running && endedAt < 0) endedAt = pass.seconds;
    }
    EXPECT_EQ(watch.status(), c.status) << c.name << ": " << watch.reason();
    EXPECT_EQ(watch.reason(), c.reason) << c.name;
    EXPECT_DOUBLE_EQ(endedAt, c.endedAt) << c.name;
  }
}

TEST(SettleWatch, AResponseOnItsWayIsNotNoiseAndAStopEndsIt) {
  // A steady climb through the band at 0.05 a reading: its spread is the
  // climb's, not noise.
  SettleWatch watch({{0.1, 30.0}, 900.0, 8.2}, TempUnit::DegF);
  watch.Begin(0.0, 26.0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(watch.Take(i, 25.5 + 0.05 * i, false), StepStatus::Running) << i;
  EXPECT_EQ(watch.Stop(20.0), StepStatus::Stopped);
  EXPECT_EQ(watch.reason(), "stopped by the user");
  // Nothing after the end changes it.
  EXPECT_EQ(watch.Take(21.0, std::nullopt, true), StepStatus::Stopped);
}

}  // namespace
