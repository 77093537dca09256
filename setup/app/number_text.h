// The rules by which the form reads a typed whole number or number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tecset {

// Only the first 31 characters of a box's text are looked at.
inline constexpr std::size_t kNumberTextLimit = 31;

// Blanks or tabs, a sign, decimal digits, blanks or tabs. A zero must be
// written starting with the digit 0 ("-0" is refused). Values beyond the
// signed 32-bit range become the nearest limit. nullopt: not an integer.
std::optional<std::int32_t> readWholeNumber(std::string_view text);

// Blanks or tabs, a decimal number with optional sign, fraction and exponent,
// blanks or tabs. A zero must be written starting with the digit 0 (".0" is
// refused). nullopt: not a number.
std::optional<double> readNumber(std::string_view text);

// "%.*g" with 15 significant digits: 1.0 shows as 1, 0.5 as 0.5.
std::string formatNumber(double value);

}  // namespace tecset
