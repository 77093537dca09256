// The controller's settings from the board's registers.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "control_law.h"

namespace kt246sim {

// raw gives a setting's raw value by its read code. Hundredths and fiftieths
// become degrees, gains and multipliers; list indexes their items, where an
// index outside a list acts as its first item, but for CONTROL TYPE, where it
// acts as COMPUTER CONTROL (no output).
ControlSettings controlSettings(const std::function<std::int32_t(std::string_view readCode)>& raw);

}  // namespace kt246sim
