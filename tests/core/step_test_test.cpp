// The step test's sequence against kt246-sim's board in-process: what it
// reads and refuses, the writes of TUNING's path, and the set point put back
// in every ending.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "in_process_board.h"
#include "plant.h"
#include "step_test.h"
#include "tuning_run.h"

using namespace tecset;
using kt246test::InProcessBoard;

namespace {

using Writes = std::vector<std::pair<std::string, std::int32_t>>;

// The fast mount, in DEG C, holding 30.00 under PID CONTROL (PROPORTIONAL
// BANDWIDTH 4.00, INTEGRAL GAIN 2.00, no deadband).
void HoldingThirty(InProcessBoard& board) {
  board.Set("32", 1);
  board.Set("1c", 3000);
  board.Set("1d", 200);
  board.Set("1e", 200);
  board.Set("25", 0);
  board.Set("2d", 1);
  board.Run(120.0);
  board.writes.clear();
}

// TUNING's path writes the group in its order: FIXED SET TEMP, PROPORTIONAL
// BANDWIDTH, INTEGRAL GAIN, DERIVATIVE GAIN, CONTROL DEADBAND.
Writes TuningPath(std::int32_t setPoint) { return {{"1c", setPoint}, {"1d", 200}, {"1e", 200}, {"1f", 0}, {"25", 0}}; }

Writes Then(Writes a, const Writes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct StepCase {
  const char* name;
  double size;
  std::function<void(InProcessBoard&)> arrange;
  StepStatus status;
  const char* reason;
  Writes writes;
};

TEST(StepTest, ReadsRefusesStepsAndPutsTheSetPointBack) {
  const StepCase cases[] = {
      {"a step that settles", 1.0, [](InProcessBoard&) {}, StepStatus::Settled, "settled within \u00b10.10 \u00b0C in ",
       Then(TuningPath(3100), TuningPath(3000))},
      {"cancelled", 1.0, [](InProcessBoard& board) { board.stopAt = board.Now() + 3.0; }, StepStatus::Stopped,
       "stopped by the user", Then(TuningPath(3100), TuningPath(3000))},
      {"another set-point source", 1.0,
       [](InProcessBoard& board) {
         board.Set("29", 4);  // DIFF. SET=INP2+FIXED SET
         board.writes.clear();
       },
       StepStatus::Refused,
       "the set point in force (SET TEMP 52.00 \u00b0C) does not follow FIXED SET TEMP (30.00 \u00b0C): another "
       "set-point source is chosen",
       {}},
      {"beyond SET TEMP HIGH RANGE", 1.0,
       [](InProcessBoard& board) {
         board.Set("21", 3050);
         board.Set("20", 1000);
         board.writes.clear();
       },
       StepStatus::Refused,
       "the new set point 31.00 \u00b0C lies outside SET TEMP LOW/HIGH RANGE (10.00 to 30.50 \u00b0C)", {}},
      {"a dead line after the step", -1.0,
       [](InProcessBoard& board) {
         board.deadFrom = board.Now() + 2.0;
         board.deadUntil = board.Now() + 4.0;  // back before the read's time-out ends
       },
       StepStatus::LineFailure, "no reply from the board: the line is dead", Then(TuningPath(2900), TuningPath(3000))},
  };
  for (const StepCase& c : cases) {
    InProcessBoard board(*kt246sim::plantPreset("fast"));
    HoldingThirty(board);
    c.arrange(board);
    StepPlan plan;
    plan.size = c.size;
    plan.hold = 5.0;
    plan.timeLimit = 120.0;
    StepTest test(plan);
    EXPECT_EQ(RunStepTest(test, board, board, 0.1), c.status) << c.name << ": " << test.reason();
    EXPECT_EQ(test.reason().rfind(c.reason, 0), 0u) << c.name << ": " << test.reason();
    EXPECT_EQ(board.writes, c.writes) << c.name;
    EXPECT_TRUE(test.restored()) << c.name << ": " << test.restoreProblem();
    EXPECT_EQ(board.Get("50"), 3000) << c.name;
  }
}

TEST(StepTest, TheFiguresOfASettledStepAndTheSettingsItRanUnder) {
  InProcessBoard board(*kt246sim::plantPreset("fast"));
  HoldingThirty(board);
  StepPlan plan;
  plan.size = 2.0;
  plan.hold = 5.0;
  StepTest test(plan);
  ASSERT_EQ(RunStepTest(test, board, board, 0.1), StepStatus::Settled) << test.reason();
  EXPECT_EQ(test.settings().raw, (std::array<std::int32_t, 5>{3000, 200, 200, 0, 0}));
  EXPECT_DOUBLE_EQ(test.from(), 30.0);
  EXPECT_DOUBLE_EQ(test.to(), 32.0);
  const StepFigures f = test.Figures();
  ASSERT_TRUE(f.settled && f.riseTime && f.settlingTime && f.iae && f.steadyStateError);
  EXPECT_GT(*f.riseTime, 0.0);
  EXPECT_GE(*f.settlingTime, *f.riseTime);
  EXPECT_LE(std::abs(*f.steadyStateError), 0.1);
  // The trace ends where the hold was met.
  EXPECT_NEAR(test.watch().trace().back().seconds, *f.settlingTime + 5.0, 0.1 + 1e-9);
}

}  // namespace
