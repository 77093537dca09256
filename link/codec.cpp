#include "codec.h"

#include <cstring>

namespace kt246 {
namespace {

constexpr char kCarriageReturn = '\r';

// The protocol computes with character codes as signed 8-bit numbers.
std::uint32_t signedCode(char c) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}

void appendByteHex(std::uint8_t value, char* text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::size_t end = std::strlen(text);
  text[end] = kDigits[value >> 4];
  text[end + 1] = kDigits[value & 0xf];
  text[end + 2] = '\0';
}

void appendChecksumAndEnd(FrameBuffer& frame) {
  appendByteHex(static_cast<std::uint8_t>(framesum(frame) & 0xff), frame);
  const std::size_t end = std::strlen(frame);
  frame[end] = kCarriageReturn;
  frame[end + 1] = '\0';
}

// Starts a frame with "*", the station address and the code; false when the
// code would not leave room for the rest (extra characters after the code).
bool startFrame(const char* code, std::size_t longestCode, FrameBuffer& frame) {
  frame[0] = '\0';
  const std::size_t codeLength = std::strlen(code);
  if (codeLength > longestCode) return false;
  frame[0] = '*';
  frame[1] = '\0';
  appendByteHex(kStationAddress, frame);
  std::memcpy(frame + 3, code, codeLength + 1);
  return true;
}

}  // namespace

void appendhex(std::uint32_t value, char* text) {
  char* out = text + std::strlen(text);
  for (std::uint32_t divisor = 0x10000000u; divisor != 0; divisor /= 16) {
    const std::uint32_t digit = value / divisor;
    value %= divisor;
    *out++ = static_cast<char>(digit < 10 ? '0' + digit : 'a' + (digit - 10));
  }
  *out = '\0';
}

std::int32_t framesum(const char* text) {
  if (*text == '*') ++text;
  std::uint32_t sum = 0;
  for (; *text != '\0'; ++text) {
    if (*text == '*' || *text == '^' || *text == kCarriageReturn) continue;
    sum += signedCode(*text);
  }
  return static_cast<std::int32_t>(sum);
}

bool readframe(const char* code, FrameBuffer& frame) {
  if (!startFrame(code, kMaxReadCodeLength, frame)) return false;
  appendChecksumAndEnd(frame);
  return true;
}

bool writeframe(const char* code, std::int32_t value, FrameBuffer& frame) {
  if (!startFrame(code, kMaxWriteCodeLength, frame)) return false;
  appendhex(static_cast<std::uint32_t>(value), frame);
  appendChecksumAndEnd(frame);
  return true;
}

DecodedReply decodereply(const char* received) {
  DecodedReply reply;
  const std::size_t length = strnlen(received, kReplyLength);
  char text[kReplyLength + 1] = {};
  if (length < 3) {
    reply.isShort = true;
  } else {
    // The three closing characters are never examined.
    std::memcpy(text, received, length - 3);
  }
  // The second received byte counts even behind a zero byte (the buffer is
  // zero-filled, so it is always there); a reply of exactly 4 characters has
  // already lost it with the closing three.
  reply.hasXMarker = received[1] == 'X' && length != 4;
  reply.value = parsehex(text);
  return reply;
}

std::int32_t parsehex(const char* text) {
  if (*text == '*') ++text;
  if (*text == '\0') return 0;
  std::uint32_t value = 0;
  // The first character is always taken, even a "^".
  do {
    const std::uint32_t code = signedCode(*text);
    const std::uint32_t digit = static_cast<std::int32_t>(code) <= '9' ? code - 48u : code - 87u;
    value = value * 16u + digit;
    ++text;
  } while (*text != '^' && *text != '\0');
  return static_cast<std::int32_t>(value);
}

std::int32_t parsedec(const char* text, std::int32_t scale) {
  std::uint32_t sign = 1;
  std::uint32_t value = 0;
  int fractionCount = 0;
  const char* p = text;

  while (*p == ' ') ++p;
  if (*p == '-') {
    sign = static_cast<std::uint32_t>(-1);
    ++p;
  }
  if (*p == '.') {
    fractionCount = 1;
    ++p;
  }
  while (*p != '\0') {
    while (*p == ' ') ++p;
    if (*p == '\0') break;  // spaces at the end are ignored
    if (*p == '.') {
      ++p;
      fractionCount = 1;
    }
    // A text that ends in "." contributes one digit 0 for its end.
    std::uint32_t digit = 0;
    if (*p >= '0' && *p <= '9') digit = static_cast<std::uint32_t>(*p - '0');
    const bool endedOnPoint = *p == '\0';
    if (!endedOnPoint) ++p;
    value = value * 10u + digit;
    if (fractionCount != 0) {
      if (scale < 100) break;  // one fraction digit is taken
      if (++fractionCount > 2) break;
    }
    if (endedOnPoint) break;
  }

  if (fractionCount == 0) return static_cast<std::int32_t>(sign * value * static_cast<std::uint32_t>(scale));
  if (scale > 10 && fractionCount < 3) value *= 10u;
  return static_cast<std::int32_t>(sign * value);
}

}  // namespace kt246
