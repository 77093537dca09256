// The controller's registers: the settings of the register table, the live
// readings of the thermal model and the service commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "thermal_model.h"

namespace kt246sim {

using Clock = std::chrono::steady_clock;

// Status bits of "05".
inline constexpr std::int32_t kStatusOverCurrent = 0x08;
inline constexpr std::int32_t kStatusLowVoltage = 0x40;

class RegisterFile {
 public:
  explicit RegisterFile(Clock::time_point start);

  // The value a read code returns, or nothing for a code the board lacks.
  // Live readings are brought up to now first.
  std::optional<std::int32_t> read(std::string_view readCode, Clock::time_point now);
  // Stores a write and returns the value the reply carries, or nothing for a
  // code the board lacks.
  std::optional<std::int32_t> write(std::string_view writeCode, std::int32_t value, Clock::time_point now);
  // Gives a read code a starting value. A live reading of the model ("01",
  // "02", "06") is held at it from then on. False for an unknown code.
  bool preset(std::string_view readCode, std::int32_t value);

 private:
  void advanceTo(Clock::time_point now);
  std::int32_t setting(std::string_view readCode) const;

  std::map<std::string, std::int32_t, std::less<>> settings_;  // by read code
  ThermalModel model_;
  Clock::time_point modelTime_;
  std::optional<std::int32_t> heldTemperature_;
  std::optional<std::int32_t> heldOutput_;
  std::optional<std::int32_t> heldInput2_;
  std::int32_t status_ = 0;
  std::int32_t overCurrentCount_ = 0;
};

}  // namespace kt246sim
