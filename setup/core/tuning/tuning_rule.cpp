#include "tuning_rule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tecset {
namespace {

// The closed loop is asked to answer a step of the set point with a first-
// order response of this many dead times' time constant: 1.5 keeps the
// overshoot of a step well under a tenth of it on the slow mount.
constexpr double kClosedLoopDeadTimes = 1.5;
// The integral time is the plant's time constant, but at most this many of
// the closed loop's times (its dead time and time constant together): a
// relay's short cycle tells a large time constant only roughly.
constexpr double kIntegralLoopTimes = 4.0;
// A derivative of a fifth of the dead time damps the rise without the
// derivative's kick at the step outgrowing the output.
constexpr double kDerivativeDeadTimes = 0.2;

std::int32_t Steps(double value, double step) {
  const double steps = std::round(value / step);
  if (!(steps >= 0.0)) return 0;
  return static_cast<std::int32_t>(std::min(steps, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

ProposedSettings ProposeSettings(const FirstOrderModel& model) {
  const double loopTime = (kClosedLoopDeadTimes + 1.0) * model.deadTime;  // closed-loop time constant plus dead time
  // The gain over the time constant is what a relay measures well: the
  // plant's slope, degrees per % per second.
  const double slope = model.gain / model.timeConstant;
  const double controllerGain = 1.0 / (slope * loopTime);                                 // % per degree
  const double integralTime = std::min(model.timeConstant, kIntegralLoopTimes * loopTime);  // s
  const double derivativeTime = kDerivativeDeadTimes * model.deadTime;                    // s
  ProposedSettings proposed;
  proposed.propBandRaw = std::max<std::int32_t>(Steps(100.0 / controllerGain, 0.02), 1);
  proposed.integralGainRaw = Steps(60.0 / integralTime, 0.01);
  proposed.derivativeGainRaw = Steps(derivativeTime, 0.01);
  return proposed;
}

}  // namespace tecset
