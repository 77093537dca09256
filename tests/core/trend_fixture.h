// Passes for the trend's tests: the readings of a pass by series, a missing
// value being a failed read.
#pragma once

#include <cstdint>
#include <optional>

#include "pass_readings.h"

namespace coretest {

using Reading = std::optional<std::int32_t>;

// SET TEMP, TEMP, OUTPUT, INPUT 2 as the pass read them ("03", "01", "02", "06").
inline tecset::PassReadings Pass(Reading set, Reading temp, Reading output, Reading input2) {
  tecset::PassReadings p;
  // The pass's order: "01", "02", "03", "06", "07", "05".
  p.raw = {temp, output, set, input2, 0, 0};
  return p;
}

// Every series reads v.
inline tecset::PassReadings Pass(std::int32_t v) { return Pass(v, v, v, v); }

}  // namespace coretest
