#include "plant.h"

#include <algorithm>
#include <cmath>

namespace kt246sim {

Plant::Plant(const PlantParameters& parameters, std::uint64_t seed)
    : parameters_(parameters), plate_(parameters.ambient), lagged_(parameters.ambient), random_(seed) {
  history_.emplace_back(0.0, lagged_);
  sensorReading_ = lagged_ + parameters_.noise * noise_(random_);
  heatSinkReading_ = parameters_.ambient + parameters_.noise * noise_(random_);
}

void Plant::step(double dt, double drive) {
  if (!(dt > 0.0)) return;
  const PlantParameters& p = parameters_;
  const double i = -std::clamp(drive, -1.0, 1.0) * p.current;
  // mass dT/dt = heatAtZero - conductance T: first order for the step's constant current.
  const double conductance = p.loss + p.conductance + p.seebeck * i;  // W/K
  const double heatAtZero = (p.loss + p.conductance) * p.ambient - p.seebeck * i * kZeroCelsius + 0.5 * p.resistance * i * i;
  const double rate = conductance / p.mass;  // 1/s
  // (1 - e^(-rate dt)) / rate, which tends to dt as the rate goes to zero.
  const double span = std::abs(rate * dt) < 1e-12 ? dt : -std::expm1(-rate * dt) / rate;
  const double before = plate_;
  plate_ += (heatAtZero - conductance * plate_) / p.mass * span;

  if (p.sensorLag > 0.0) {
    // A first-order lag driven by a straight line from before to plate_.
    const double slope = (plate_ - before) / dt;
    const double decay = std::exp(-dt / p.sensorLag);
    lagged_ = plate_ - slope * p.sensorLag + (lagged_ - before + slope * p.sensorLag) * decay;
  } else {
    lagged_ = plate_;
  }
  time_ += dt;
  history_.emplace_back(time_, lagged_);
  // One sample at or before the delayed moment stays, for the interpolation.
  while (history_.size() > 1 && history_[1].first <= time_ - p.deadTime) history_.pop_front();

  sensorReading_ = delayedSensor() + p.noise * noise_(random_);
  heatSinkReading_ = p.ambient + p.noise * noise_(random_);
}

double Plant::delayedSensor() const {
  const double at = time_ - parameters_.deadTime;
  const auto& [t0, v0] = history_.front();
  if (history_.size() == 1 || at <= t0) return v0;
  const auto& [t1, v1] = history_[1];
  return v0 + (v1 - v0) * (at - t0) / (t1 - t0);
}

}  // namespace kt246sim
