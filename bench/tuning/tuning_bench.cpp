// The relay autotune's proposed settings on the slow mount, and the step
// they give. kt246-sim's lagged mount (time constant 107 s, dead time 11 s,
// noise 0.005 degC) runs in this process on its simulated clock: a board in
// DEG C holding 30.00 under PROPORTIONAL BANDWIDTH 4.00 and INTEGRAL GAIN
// 1.00 is tuned by the relay at 30.00, read every 0.5 s; the proposed
// settings are written, and a step of +3 degC is followed with a band of
// +-0.03 degC. Goal for the proposed set: an overshoot of at most 0.23 degC
// and settled within +-0.03 degC in at most 150 s, both at once. Five runs,
// each with noise of its own; the worst of them is what the goal is judged on.
//   tuning_bench
#include <algorithm>
#include <cstdio>

#include "in_process_board.h"
#include "plant.h"
#include "relay_autotune.h"
#include "step_test.h"
#include "tuning_run.h"

namespace {

using namespace tecset;
using kt246test::InProcessBoard;

constexpr int kRuns = 5;
constexpr double kInterval = 0.5;      // s between readings
constexpr double kStep = 3.0;          // degC
constexpr double kBand = 0.03;         // degC either side
constexpr double kGoalOvershoot = 0.23;  // degC
constexpr double kGoalSettling = 150.0;  // s

struct Run {
  bool tuned = false, settled = false;
  AutotuneResult result;
  StepFigures figures;
};

Run TuneAndStep(const kt246sim::PlantParameters& plant, std::uint64_t seed) {
  InProcessBoard board(plant, kt246sim::Wiring::AsMarked, seed);
  board.Set("32", 1);     // DEG C
  board.Set("1c", 3000);  // FIXED SET TEMP 30.00
  board.Set("1d", 200);   // PROPORTIONAL BANDWIDTH 4.00
  board.Set("1e", 100);   // INTEGRAL GAIN 1.00
  board.Set("25", 0);     // CONTROL DEADBAND 0.00
  board.Set("2d", 1);     // OUTPUT ON
  board.Run(900.0);       // settled on 30.00

  Run run;
  AutotunePlan tunePlan;
  tunePlan.staleAfter = 2 * kInterval + 4.2;
  RelayAutotune tune(tunePlan);
  if (RunAutotune(tune, board, board, kInterval) != TuneStatus::Done) {
    std::printf("  seed %llu: autotune ended %s: %s\n", static_cast<unsigned long long>(seed), StatusWord(tune.status()),
                tune.reason().c_str());
    return run;
  }
  run.tuned = true;
  run.result = *tune.result();
  ApplyProposal(board, run.result.proposed);
  board.Run(600.0);  // settled on 30.00 under the new settings

  StepPlan stepPlan;
  stepPlan.size = kStep;
  stepPlan.band = kBand;
  stepPlan.hold = 60.0;
  stepPlan.timeLimit = 900.0;
  stepPlan.staleAfter = 2 * kInterval + 4.2;
  StepTest step(stepPlan);
  run.settled = RunStepTest(step, board, board, kInterval) == StepStatus::Settled;
  run.figures = step.Figures();
  return run;
}

}  // namespace

int main() {
  const kt246sim::PlantParameters plant = *kt246sim::plantPreset("lagged");
  const kt246sim::PlantFigures figures = kt246sim::figuresOf(plant);
  const kt246sim::UltimateCycle exact = kt246sim::ultimateCycle(figures);
  std::printf("lagged mount: time constant %.1f s, dead time %.1f s, gain %.4f degC per %%; ultimate gain %.2f %% per "
              "degC, period %.2f s\n",
              figures.timeConstant, figures.deadTime, figures.gain, exact.gain, exact.period);
  std::printf("step +%.0f degC from 30.00, band +-%.2f degC; goal: overshoot <= %.2f degC and settled in <= %.0f s\n\n",
              kStep, kBand, kGoalOvershoot, kGoalSettling);
  double worstOvershoot = 0.0, worstSettling = 0.0;
  bool all = true;
  for (int seed = 1; seed <= kRuns; ++seed) {
    const Run run = TuneAndStep(plant, static_cast<std::uint64_t>(seed));
    if (!run.tuned || !run.settled) {
      all = false;
      if (run.tuned) std::printf("  seed %d: the step did not settle\n", seed);
      continue;
    }
    const AutotuneResult& r = run.result;
    const StepFigures& f = run.figures;
    const char* longer = r.model.longTimeConstant ? "at least " : "";
    std::printf("seed %d: model gain %s%.4f, time constant %s%.1f s, dead time %.2f s; ultimate gain %.2f, period %.2f s\n",
                seed, longer, r.model.gain, longer, r.model.timeConstant, r.model.deadTime, r.ultimate.gain,
                r.ultimate.period);
    std::printf("  proposed: PROPORTIONAL BANDWIDTH %.2f, INTEGRAL GAIN %.2f, DERIVATIVE GAIN %.2f\n",
                r.proposed.propBand(), r.proposed.integralGain(), r.proposed.derivativeGain());
    std::printf("  step: rise %.1f s, overshoot %.3f degC (%.1f %%), settled in %.1f s, steady-state error %+.4f degC, "
                "noise %.4f degC, IAE %.1f degC s\n",
                f.riseTime.value_or(-1), *f.overshoot, *f.overshootPercent, *f.settlingTime, *f.steadyStateError,
                *f.noise, *f.iae);
    worstOvershoot = std::max(worstOvershoot, *f.overshoot);
    worstSettling = std::max(worstSettling, *f.settlingTime);
  }
  const bool met = all && worstOvershoot <= kGoalOvershoot && worstSettling <= kGoalSettling;
  std::printf("\nworst of %d: overshoot %.3f degC, settled in %.1f s: goal %s\n", kRuns, worstOvershoot, worstSettling,
              met ? "met" : "not met");
  return 0;
}
