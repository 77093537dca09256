// The board's plant as the live readings see it: the sensor temperature
// follows the set temperature with a first-order lag, and the output comes
// from a proportional law over the proportional band.
#pragma once

#include <cstdint>

namespace kt246sim {

inline constexpr std::int32_t kAmbientHundredths = 2200;  // 22.00 degC
inline constexpr double kLagSeconds = 20.0;
// Raw output limits; raw -511 is full heating, raw 511 full cooling.
inline constexpr std::int32_t kFullOutput = 511;

class ThermalModel {
 public:
  // Moves the temperature toward setHundredths over elapsedSeconds.
  void advance(double elapsedSeconds, std::int32_t setHundredths);

  std::int32_t temperature() const;  // hundredths of a degree
  void setTemperature(std::int32_t hundredths) { temperature_ = hundredths; }

  // Raw output for the present error; bandFiftieths is the proportional band
  // register (a band of zero or less switches fully on or off).
  std::int32_t output(std::int32_t setHundredths, std::int32_t bandFiftieths) const;

 private:
  double temperature_ = kAmbientHundredths;
};

}  // namespace kt246sim
