// The runs of a program that makes its own readings, one pass every
// interval, waiting between them: kt246, and the tests that run a board
// in-process on its simulated clock. TECSET follows its sampling passes
// instead and calls the step test and the autotune itself.
#pragma once

#include "relay_autotune.h"
#include "settle_watch.h"
#include "step_test.h"
#include "tuning_line.h"

namespace tecset {

class RunClock {
 public:
  virtual ~RunClock() = default;
  virtual double Now() = 0;  // seconds
  // Waits until the clock reads seconds; false when a stop was asked for
  // meanwhile (Ctrl-C), at once.
  virtual bool WaitUntil(double seconds) = 0;
  // A stop was asked for.
  virtual bool Stopping() = 0;
};

// Starts the step test, reads TEMP every interval until the test ends or a
// stop is asked for, and puts the set point back.
StepStatus RunStepTest(StepTest& test, TuningLine& line, RunClock& clock, double interval);

// Reads TEMP and the set point in force (SET TEMP) every interval until the
// reading has settled on it, or the watch ends otherwise. The watch's target
// follows the set point in force.
StepStatus RunWait(SettleWatch& watch, TuningLine& line, RunClock& clock, double interval);

// Starts the autotune, reads TEMP and OUTPUT every interval until it ends or
// a stop is asked for, and puts back what it changed.
TuneStatus RunAutotune(RelayAutotune& autotune, TuningLine& line, RunClock& clock, double interval);

// Writes proposed settings through TUNING's path: the group as the board
// holds it, with PROPORTIONAL BANDWIDTH, INTEGRAL GAIN and DERIVATIVE GAIN
// replaced. Sound, or the outcome of the read or write that failed.
LineOutcome ApplyProposal(TuningLine& line, const ProposedSettings& proposed);

}  // namespace tecset
