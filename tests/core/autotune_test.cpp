// The relay autotune against kt246-sim's board run in-process on its
// simulated clock: the ultimate gain and period it finds against the plant's
// exact ones, and each way it can end, with every register it touched back
// as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "in_process_board.h"
#include "plant.h"
#include "relay_autotune.h"
#include "tuning_run.h"

using namespace tecset;
using kt246test::InProcessBoard;

namespace {

// The registers the autotune may write, by read code.
const char* const kTouchable[] = {"44", "59", "5c", "5d", "50"};

// A board in DEG C, its output on, holding its set point at the ambient 22 degC.
void ReadyAtAmbient(InProcessBoard& board) {
  board.Set("32", 1);     // DEG C
  board.Set("1c", 2200);  // FIXED SET TEMP 22.00
  board.Set("2d", 1);     // OUTPUT ON
}

std::map<std::string, std::int32_t> Touchable(InProcessBoard& board) {
  std::map<std::string, std::int32_t> values;
  for (const char* code : kTouchable) values[code] = board.Get(code);
  return values;
}

AutotunePlan PlanFor(double interval, double timeLimit) {
  AutotunePlan plan;
  plan.timeLimit = timeLimit;
  plan.staleAfter = 2 * interval + 4.2;
  return plan;
}

struct PlantCase {
  double timeConstant;  // s
  double deadShare;     // dead time / time constant
  double heatCool;      // heating : cooling at full output
  double noise;         // degC
  double interval;      // s between readings
  double sensorLag = 0.0;
};

TEST(RelayAutotune, FindsEachPlantsUltimateGainAndPeriod) {
  const PlantCase plants[] = {
      {5, 0.3, 1.0, 0.0, 0.1},     {5, 0.6, 3.0, 0.005, 0.1}, {20, 0.05, 1.5, 0.005, 0.1},
      {60, 0.1, 2.0, 0.01, 0.2},   {107, 0.103, 1.51, 0.005, 0.5}, {200, 0.3, 3.0, 0.02, 1.0},
      {500, 0.05, 1.0, 0.02, 1.0}, {500, 0.6, 2.0, 0.01, 1.0},   {60, 0.033, 1.5, 0.005, 0.1, 1.0},
  };
  for (const PlantCase& c : plants) {
    kt246sim::PlantFigures figures;
    figures.timeConstant = c.timeConstant;
    figures.deadTime = c.timeConstant * c.deadShare;
    figures.heatCoolRatio = c.heatCool;
    figures.noise = c.noise;
    figures.sensorLag = c.sensorLag;
    const std::string name = "tau " + std::to_string(c.timeConstant) + " s, dead " + std::to_string(c.deadShare) +
                             ", heat:cool " + std::to_string(c.heatCool) + ", noise " + std::to_string(c.noise);
    InProcessBoard board(kt246sim::plantFromFigures(figures));
    ReadyAtAmbient(board);
    const auto before = Touchable(board);
    RelayAutotune tune(PlanFor(c.interval, 200 * (c.timeConstant + figures.deadTime)));
    const TuneStatus status = RunAutotune(tune, board, board, c.interval);
    EXPECT_EQ(status, TuneStatus::Done) << name << ": " << tune.reason();
    if (status != TuneStatus::Done) continue;
    const kt246sim::UltimateCycle exact = kt246sim::ultimateCycle(figures);
    const UltimatePoint& found = tune.result()->ultimate;
    EXPECT_NEAR(found.period, exact.period, 0.10 * exact.period) << name;
    EXPECT_NEAR(found.gain, exact.gain, 0.15 * exact.gain) << name;
    EXPECT_EQ(Touchable(board), before) << name;
    EXPECT_TRUE(tune.restored()) << name;
  }
}

// A quick plant for the endings: time constant 5 s, dead time 1 s.
kt246sim::PlantParameters QuickPlant(double noise = 0.005) {
  kt246sim::PlantFigures figures;
  figures.timeConstant = 5.0;
  figures.deadTime = 1.0;
  figures.noise = noise;
  return kt246sim::plantFromFigures(figures);
}

struct EndingCase {
  const char* name;
  TuneStatus status;
  const char* reason;  // how the reason begins
  std::function<void(InProcessBoard&, AutotunePlan&)> arrange;
  kt246sim::Wiring wiring = kt246sim::Wiring::AsMarked;
  double noise = 0.005;
};

TEST(RelayAutotune, EachEndingHasItsStatusAndPutsBackWhatItChanged) {
  const EndingCase cases[] = {
      {"cancel", TuneStatus::Stopped, "cancelled by the user",
       [](InProcessBoard& board, AutotunePlan&) { board.stopAt = 6.0; }},
      {"reversed wiring", TuneStatus::WrongWay, "the output drives the wrong way: check CONTROL MODE and the module's wiring",
       [](InProcessBoard&, AutotunePlan&) {}, kt246sim::Wiring::Reversed},
      {"a set point beyond full heating", TuneStatus::Unreachable, "the set point 66.00 \u00b0C is out of the output's reach",
       [](InProcessBoard& board, AutotunePlan&) {
         board.Set("1c", 6600);
         board.Set("1d", 50);  // PROPORTIONAL BANDWIDTH 1.00: full heating, which settles near 62.5 degC
         board.Run(60.0);
       }},
      {"noise", TuneStatus::Noise, "noise \u03c3 = ", [](InProcessBoard&, AutotunePlan&) {}, kt246sim::Wiring::AsMarked,
       1.0},
      {"a dead line", TuneStatus::LineFailure, "no reply from the board",
       [](InProcessBoard& board, AutotunePlan&) {
         board.deadFrom = 6.0;  // and back within the time-out of the read that found it dead
         board.deadUntil = 8.0;
       }},
      {"readings that stop", TuneStatus::NoReading, "no reading since",
       [](InProcessBoard& board, AutotunePlan&) { board.tempFailsFrom = 6.0; }},
      {"the limit", TuneStatus::Limit, "the reading ",
       [](InProcessBoard&, AutotunePlan& plan) { plan.limit = 0.5; }},
      {"the time limit", TuneStatus::NoOscillation, "no steady oscillation within the time limit of 8 s",
       [](InProcessBoard&, AutotunePlan& plan) { plan.timeLimit = 8.0; }},
      {"the output off", TuneStatus::Refused, "OUTPUT ON/OFF is OFF",
       [](InProcessBoard& board, AutotunePlan&) { board.Set("2d", 0); }},
  };
  for (const EndingCase& c : cases) {
    InProcessBoard board(QuickPlant(c.noise), c.wiring);
    ReadyAtAmbient(board);
    AutotunePlan plan = PlanFor(0.1, 600.0);
    c.arrange(board, plan);
    const auto before = Touchable(board);
    RelayAutotune tune(plan);
    EXPECT_EQ(RunAutotune(tune, board, board, 0.1), c.status) << c.name << ": " << tune.reason();
    EXPECT_EQ(tune.reason().rfind(c.reason, 0), 0u) << c.name << ": " << tune.reason();
    EXPECT_TRUE(tune.restored()) << c.name << ": " << tune.restoreProblem();
    EXPECT_EQ(Touchable(board), before) << c.name;
    if (c.status == TuneStatus::Refused || c.status == TuneStatus::Noise) {
      EXPECT_TRUE(board.writes.empty()) << c.name;
    }
  }
}

TEST(RelayAutotune, ALineThatStaysDeadLeavesTheChangesNamed) {
  InProcessBoard board(QuickPlant());
  ReadyAtAmbient(board);
  board.deadFrom = 6.0;
  RelayAutotune tune(PlanFor(0.1, 600.0));
  EXPECT_EQ(RunAutotune(tune, board, board, 0.1), TuneStatus::LineFailure);
  EXPECT_FALSE(tune.restored());
  EXPECT_EQ(tune.restoreProblem(),
            "CONTROL TYPE, HEAT SIDE MULTIPLIER, COOL SIDE MULTIPLIER, CONTROL DEADBAND could not be put back: no reply "
            "from the board: the line is dead");
}

}  // namespace
