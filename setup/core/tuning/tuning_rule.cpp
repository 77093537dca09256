#include "tuning_rule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tecset {
namespace {

std::int32_t Steps(double value, double step) {
  const double steps = std::round(value / step);
  if (!(steps >= 0.0)) return 0;
  return static_cast<std::int32_t>(std::min(steps, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

// Internal model control of the first-order plant with its dead time, its
// delay taken half into the time constant: a closed loop as fast as the dead
// time allows.
ProposedSettings ProposeSettings(const FirstOrderModel& model) {
  const double halfDelay = model.deadTime / 2.0;
  const double closedLoop = model.deadTime;  // the closed loop's time constant
  const double controllerGain = (model.timeConstant + halfDelay) / (model.gain * (closedLoop + halfDelay));  // % per degree
  const double integralTime = model.timeConstant + halfDelay;                                                // s
  const double derivativeTime = model.timeConstant * halfDelay / (model.timeConstant + halfDelay);           // s
  ProposedSettings proposed;
  proposed.propBandRaw = std::max<std::int32_t>(Steps(100.0 / controllerGain, 0.02), 1);
  proposed.integralGainRaw = Steps(60.0 / integralTime, 0.01);
  proposed.derivativeGainRaw = Steps(derivativeTime, 0.01);
  return proposed;
}

}  // namespace tecset
