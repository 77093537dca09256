/*
 * Computes the plant's temperature and drive in closed form from the set temperature, with the
 * temperature as the one state kept between calls.
 */
#include "thermal_model.h"

#include <algorithm>
#include <cmath>

namespace kt246sim {

void ThermalModel::advance(double elapsedSeconds, std::int32_t setHundredths) {
  if (!(elapsedSeconds > 0.0)) return;
  // From 2200 toward 2500, 20 seconds leave exp(-1), about 0.368, of the gap, which gives about
  // 2390.
  const double remaining = std::exp(-elapsedSeconds / kLagSeconds);
  temperature_ = setHundredths + (temperature_ - setHundredths) * remaining;
}

std::int32_t ThermalModel::temperature() const { return static_cast<std::int32_t>(std::lround(temperature_)); }

std::int32_t ThermalModel::output(std::int32_t setHundredths, std::int32_t bandFiftieths) const {
  const double error = setHundredths - temperature_;
  // Below the set point the board heats, which is a negative raw output.
  if (bandFiftieths <= 0) return error > 0 ? -kFullOutput : (error < 0 ? kFullOutput : 0);
  // One fiftieth is two hundredths: a band of 500 becomes 1000, and an error of 300 then gives raw
  // -153.
  const double bandHundredths = 2.0 * bandFiftieths;
  const double raw = -kFullOutput * error / bandHundredths;
  return static_cast<std::int32_t>(std::lround(std::clamp(raw, double{-kFullOutput}, double{kFullOutput})));
}

}  // namespace kt246sim
