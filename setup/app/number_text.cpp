/*
 * Turns typed text into numbers and numbers into text, without regard to the locale. Both readers
 * cut the text to its first characters, walk over blanks, sign and digits by index, and refuse
 * whatever is left after trailing blanks. They differ at the extremes: readWholeNumber clamps to
 * the 32-bit limits, while readNumber can return an infinity, which the caller has to test against
 * its range.
 */
#include "number_text.h"

#include <charconv>
#include <limits>
#include <string>

namespace tecset {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view firstChars(std::string_view text) { return text.substr(0, kNumberTextLimit); }

std::size_t skipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && isBlank(s[i])) ++i;
  return i;
}

}  // namespace

std::optional<std::int32_t> readWholeNumber(std::string_view text) {
  const std::string_view s = firstChars(text);
  std::size_t i = skipBlanks(s, 0);
  const std::size_t start = i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t digits = i;
  long long value = 0;
  while (i < s.size() && isDigit(s[i])) {
    // Stops growing past 2147483648, so value never exceeds 21474836489 and cannot overflow, while
    // the loop still consumes the remaining digits for the check of what follows.
    if (value <= std::numeric_limits<std::int32_t>::max() + 1LL) value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (i == digits) return std::nullopt;
  if (skipBlanks(s, i) != s.size()) return std::nullopt;
  // start is at the sign if there is one, so "+0" fails here as well, while "00" passes.
  if (value == 0 && s[start] != '0') return std::nullopt;
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::optional<double> readNumber(std::string_view text) {
  const std::string_view s = firstChars(text);
  std::size_t i = skipBlanks(s, 0);
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, "." does not.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expDigits = j;
    while (j < s.size() && isDigit(s[j])) ++j;
    if (j == expDigits) return std::nullopt;
    i = j;
  }
  const std::size_t end = i;
  if (skipBlanks(s, i) != s.size()) return std::nullopt;
  // Read without regard to the locale; an overflow gives an infinity, which
  // the range check then refuses, and an underflow gives zero.
  std::size_t first = start;
  // from_chars takes no plus sign, so the sign is stepped over here and applied afterwards.
  const bool negative = s[first] == '-';
  if (s[first] == '+' || s[first] == '-') ++first;
  double value = 0.0;
  const auto result = std::from_chars(s.data() + first, s.data() + end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    const bool huge = [&] {  // distinguish overflow from underflow by the exponent's sign
      const auto e = s.substr(first, end - first).find_first_of("eE");
      return e == std::string_view::npos || s[first + e + 1] != '-';
    }();
    value = huge ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (negative) value = -value;
  // "1e-400" underflows to zero but starts with 1, so it is refused, as is "-0.0".
  if (value == 0.0 && s[start] != '0') return std::nullopt;
  return value;
}

std::string formatNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  // to_chars writes no terminating zero; the length comes from result.ptr.
  return std::string(buffer, result.ptr);
}

}  // namespace tecset
