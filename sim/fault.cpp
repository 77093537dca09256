/*
 * Turns the text of a fault into a Fault and makes the filler bytes for the stale mode. parseFault
 * tries the exact names first, then the prefixes that carry a number, and each prefix brings its
 * own upper limit. Nothing is kept between calls.
 */
#include "fault.h"

#include <charconv>

#include "frame_text.h"

namespace kt246sim {
namespace {

// Upper bounds that keep a mistyped count from turning into an hour-long wait
// or megabytes of stale bytes.
constexpr int kLongestStale = 4096;
constexpr int kLongestDelayMs = 600000;

// The whole text must be a decimal number from 0 to largest. Empty text, an overflow or a leading
// plus gives nothing, and so does "12x", where from_chars stops before the end.
std::optional<int> count(std::string_view digits, int largest) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (value < 0 || value > largest) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Fault> parseFault(std::string_view text) {
  struct Plain {
    std::string_view name;
    Fault::Mode mode;
  };
  static constexpr Plain kPlain[] = {
      {"silent", Fault::Mode::Silent},   {"xmarker", Fault::Mode::XMarker},
      {"garbage", Fault::Mode::Garbage}, {"vanish", Fault::Mode::Vanish},
      {"overcurrent", Fault::Mode::OverCurrent}, {"lowvoltage", Fault::Mode::LowVoltage},
  };
  struct Counted {
    std::string_view prefix;
    Fault::Mode mode;
    int largest;
  };
  static constexpr Counted kCounted[] = {
      {"short:", Fault::Mode::Short, static_cast<int>(kReplyLength)},
      {"stale:", Fault::Mode::Stale, kLongestStale},
      {"delay:", Fault::Mode::Delay, kLongestDelayMs},
  };
  for (const Plain& plain : kPlain) {
    if (text == plain.name) return Fault{plain.mode, 0};
  }
  for (const Counted& counted : kCounted) {
    if (!text.starts_with(counted.prefix)) continue;
    const auto n = count(text.substr(counted.prefix.size()), counted.largest);
    // A matching prefix settles the mode, so a bad number ends the search: "short:12" is accepted,
    // "short:13" gives nothing.
    if (!n) return std::nullopt;
    return Fault{counted.mode, *n};
  }
  return std::nullopt;
}

std::string staleBytes(int count) {
  static constexpr std::string_view kPattern = "*0000dead";
  std::string bytes;
  // Wraps round the nine-character pattern: a count of 11 gives "*0000dead*0", and 0 gives an
  // empty string.
  for (int i = 0; i < count; ++i) bytes += kPattern[static_cast<std::size_t>(i) % kPattern.size()];
  return bytes;
}

}  // namespace kt246sim
