#include "control_law.h"

#include <algorithm>
#include <cmath>

namespace kt246sim {
namespace {

constexpr double kFullOutput = 100.0;  // percent

// The error's rate is smoothed over this share of DERIVATIVE GAIN, so that
// the derivative does not turn the sensor's noise into output noise.
constexpr double kRateSmoothing = 0.1;

}  // namespace

double setPointInForce(const ControlSettings& settings, double input2) {
  const double wanted = settings.setPointFromInput2 ? input2 + settings.fixedSetPoint : settings.fixedSetPoint;
  return std::min(std::max(wanted, settings.setLowRange), settings.setHighRange);
}

double ControlLaw::output(const ControlSettings& settings, double setPoint, double temp, double dt, bool held) {
  const double error = setPoint - temp;  // positive: too cold, heat
  if (!started_) lastError_ = error;
  started_ = true;
  const double smoothing = std::max(settings.derivativeGain, 0.0) * kRateSmoothing;
  rate_ += ((error - lastError_) / dt - rate_) * dt / (dt + smoothing);
  lastError_ = error;

  const double halfBand = std::max(settings.controlDeadband, 0.0) / 2.0;
  switch (settings.type) {
    case ControlType::Deadband:
      // On and off, unchanged inside the band.
      if (error > halfBand) demand_ = kFullOutput;
      if (error < -halfBand) demand_ = -kFullOutput;
      break;
    case ControlType::Pid:
      // Inside the band the output does not change.
      if (std::abs(error) >= halfBand) demand_ = pid(settings, error, dt, held);
      break;
    case ControlType::Computer:
      demand_ = 0.0;  // no register sets it
      break;
  }
  const double multiplier = demand_ > 0.0 ? settings.heatMultiplier : settings.coolMultiplier;
  return std::clamp(demand_ * std::max(multiplier, 0.0), -kFullOutput, kFullOutput);
}

double ControlLaw::pid(const ControlSettings& settings, double error, double dt, bool held) {
  // A band of zero or less leaves no proportional range: fully on or off.
  if (!(settings.propBand > 0.0)) return error > 0.0 ? kFullOutput : error < 0.0 ? -kFullOutput : 0.0;
  const double gain = kFullOutput / settings.propBand;      // percent per degree
  const double repeatsPerSecond = settings.integralGain / 60.0;
  const auto law = [&](double integral) {
    return gain * (error + repeatsPerSecond * integral + settings.derivativeGain * rate_);
  };
  if (repeatsPerSecond == 0.0) integral_ = 0.0;  // nothing stored that a later gain would release at once
  double integral = integral_ + (repeatsPerSecond != 0.0 ? error * dt : 0.0);
  double demand = law(integral);
  // The integral is held while the output is forced off, or saturated the way the error pushes it.
  if (held || (std::abs(demand) > kFullOutput && (demand > 0.0) == (error > 0.0))) {
    integral = integral_;
    demand = law(integral);
  }
  integral_ = integral;
  return std::clamp(demand, -kFullOutput, kFullOutput);
}

bool Alarm::judge(const ControlSettings& settings, double setPoint, double reading) {
  // How far the reading lies beyond each limit; positive is an alarm.
  double aboveHigh = 0.0, belowLow = 0.0;
  switch (settings.alarmType) {
    case AlarmType::SetTracking:
      aboveHigh = reading - setPoint - settings.highAlarm;
      belowLow = setPoint - reading - settings.lowAlarm;
      break;
    case AlarmType::FixedValue:
      aboveHigh = reading - settings.highAlarm;
      belowLow = settings.lowAlarm - reading;
      break;
    case AlarmType::None:
      high_ = low_ = false;
      break;
  }
  if (settings.alarmType != AlarmType::None) {
    // An alarm on clears only once the reading is back by the alarm deadband.
    const double hysteresis = std::max(settings.alarmDeadband, 0.0);
    high_ = high_ ? aboveHigh > -hysteresis : aboveHigh > 0.0;
    low_ = low_ ? belowLow > -hysteresis : belowLow > 0.0;
  }
  if (!settings.alarmLatch) latched_ = false;
  if (settings.alarmLatch && (high_ || low_)) latched_ = true;
  return high_ || low_ || latched_;
}

}  // namespace kt246sim
