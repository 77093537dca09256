// The frame codec: builds the read and write frames, computes the checksum,
// takes replies apart and converts numbers to and from the protocol's texts.
// Pure functions over fixed buffers: no I/O, no state, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kt246 {

// A frame is assembled in a buffer of 25 characters, its zero included.
inline constexpr std::size_t kFrameBufferSize = 25;
inline constexpr std::size_t kMaxReadCodeLength = kFrameBufferSize - 1 - 6;    // 18
inline constexpr std::size_t kMaxWriteCodeLength = kFrameBufferSize - 1 - 14;  // 10
// Every reply is 12 characters; it is received into a zero-filled buffer of 100.
inline constexpr std::size_t kReplyLength = 12;
inline constexpr std::size_t kReceiveBufferSize = 100;
// Typed values are converted from a buffer of 100: at most 99 characters.
inline constexpr std::size_t kTypedTextBufferSize = 100;
// The controller's station address; nothing changes it, so frames begin "*00".
inline constexpr std::uint8_t kStationAddress = 0;

using FrameBuffer = char[kFrameBufferSize];

// Appends the 8 lowercase hex digits of value and a terminating zero to text.
// text must have room for 9 more characters.
void appendhex(std::uint32_t value, char* text);

// Sum of the character codes (taken as signed 8-bit) after one leading "*",
// leaving out "*", "^" and carriage return.
std::int32_t framesum(const char* text);

// "*00" + code + checksum + CR. Returns false (and an empty frame) when the
// code is too long for the frame buffer.
bool readframe(const char* code, FrameBuffer& frame);

// "*00" + code + 8 hex digits of value + checksum + CR; false as readframe.
bool writeframe(const char* code, std::int32_t value, FrameBuffer& frame);

struct DecodedReply {
  std::int32_t value = 0;
  bool isShort = false;    // fewer than 3 characters arrived
  bool hasXMarker = false; // the second received byte is "X" (not for a reply of 4)
};

// Decodes the bytes received for a reply, in a zero-filled buffer of at least
// 13 bytes: the value comes from the text up to the first zero byte (at most
// 12 characters); the X indication looks at the second byte even behind it.
DecodedReply decodereply(const char* received);

// Hex digits after one optional "*", up to "^" or the end of the text, with
// 32-bit wrap-around.
std::int32_t parsehex(const char* text);

// Decimal text scaled by scale (100 keeps two decimals, 1 whole numbers).
std::int32_t parsedec(const char* text, std::int32_t scale);

}  // namespace kt246
