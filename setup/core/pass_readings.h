// What one sampling pass read. For each live reading, in the order of a pass,
// its raw value, or nothing when its read failed or was never made (the pass
// stopped at a dead line). The window hands it on after every pass, so that
// anything fed from the readings needs no transaction of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tecset {

struct PassReadings {
  // "01", "02", "03", "06", "07", "05": the live rows of the catalogue.
  static constexpr std::size_t kCount = 6;
  std::array<std::optional<std::int32_t>, kCount> raw;
  // The pass stopped at a read that received nothing at all: the line is dead.
  bool lineDead = false;

  // The raw value read with readCode; nothing when it was not read soundly.
  std::optional<std::int32_t> Of(std::string_view readCode) const;
  // Some reading has no value.
  bool anyMissing() const;
};

}  // namespace tecset
