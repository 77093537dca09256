/*
 * Takes received frames apart and builds the replies, with framesum as the checksum in both
 * directions. parseRequest checks the sum before it looks at the body, then tells a read from a
 * write by the body's length alone. Both reply builders hand eight characters to withChecksum,
 * which adds the frame around them.
 */
#include "frame_text.h"

#include <optional>

#include "codec.h"

namespace kt246sim {
namespace {

constexpr std::size_t kStationLength = 2;
constexpr std::size_t kChecksumLength = 2;
constexpr std::size_t kCodeLength = 2;
constexpr std::size_t kValueLength = 8;

// Takes digits of either case but does not check their number: empty text gives 0, and beyond
// eight digits the leading ones are shifted out. The callers pass two or eight.
std::optional<std::uint32_t> hexValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// The checksum covers everything before it; framesum skips the leading "*".
bool checksumMatches(std::string_view frame) {
  // The frame must hold at least the checksum, or this subtraction wraps; parseRequest tests the
  // length before it calls.
  const std::string_view counted = frame.substr(0, frame.size() - kChecksumLength);
  const auto written = hexValue(frame.substr(counted.size()));
  if (!written) return false;
  const std::string text(counted);  // framesum wants a terminated text
  // Two hex digits hold one byte, so a sum of 0x1a5 matches "a5".
  return (static_cast<std::uint32_t>(kt246::framesum(text.c_str())) & 0xff) == *written;
}

std::string withChecksum(std::string digits) {
  const std::uint32_t sum = static_cast<std::uint32_t>(kt246::framesum(digits.c_str())) & 0xff;
  char hex[9] = "";
  kt246::appendhex(sum, hex);  // 8 digits; the checksum is the last two
  return "*" + digits + std::string(hex + 6, 2) + "^";
}

}  // namespace

Request parseRequest(std::string_view frame) {
  Request request;
  if (frame.size() < 1 + kStationLength + kChecksumLength) return request;
  if (!checksumMatches(frame)) {
    request.kind = Request::Kind::BadChecksum;
    return request;
  }
  // The station address is not looked at: this board answers every frame.
  const std::string_view body =
      frame.substr(1 + kStationLength, frame.size() - 1 - kStationLength - kChecksumLength);
  if (body.size() == kCodeLength) {
    request.kind = Request::Kind::Read;
    request.code = body;
  } else if (body.size() == kCodeLength + kValueLength) {
    const auto value = hexValue(body.substr(kCodeLength));
    if (!value) return request;
    request.kind = Request::Kind::Write;
    request.code = body.substr(0, kCodeLength);
    // The cast keeps the bit pattern, so "ffffffff" becomes -1, and formatReply casts it back the
    // same way.
    request.value = static_cast<std::int32_t>(*value);
  }
  return request;
}

std::string formatReply(std::int32_t value) {
  char digits[9] = "";
  kt246::appendhex(static_cast<std::uint32_t>(value), digits);
  return withChecksum(digits);
}

std::string formatXMarkerReply() { return withChecksum("X0000000"); }

}  // namespace kt246sim
