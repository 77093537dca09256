/*
 * Finds a reading by its code: a row's position in the live group is also its index in raw, so
 * both must keep the same order.
 */
#include "pass_readings.h"

#include <algorithm>

#include "catalogue.h"

namespace tecset {

std::optional<std::int32_t> PassReadings::Of(std::string_view readCode) const {
  std::size_t i = 0;
  for (const Register& row : GroupRows(Group::Live)) {
    if (i < kCount && readCode == row.readCode) return raw[i];
    ++i;
  }
  return std::nullopt;
}

bool PassReadings::anyMissing() const {
  return std::any_of(raw.begin(), raw.end(), [](const auto& value) { return !value.has_value(); });
}

}  // namespace tecset
