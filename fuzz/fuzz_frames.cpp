/*
 * Fuzzes the building of read and write frames. The first four input bytes become the value and
 * the rest, up to a zero, the code; checkFrame takes apart each frame that is built. A refusal
 * must come with a code over the limit and an empty frame.
 */
#include <cstdio>

#include "codec.h"
#include "fuzz_support.h"

// A built frame re-parses to its parts: "*00", the code, the value's digits,
// the checksum of what came before, and a carriage return.
static void checkFrame(const kt246::FrameBuffer& frame, const ExactText& code, const char* digits) {
  const std::size_t valueLength = digits != nullptr ? 8 : 0;
  const std::size_t length = std::strlen(frame);
  // The 6 is "*00", two checksum digits and the carriage return: a two-character code gives 8, or
  // 16 with a value.
  FUZZ_CHECK(length == 6 + code.length + valueLength);
  FUZZ_CHECK(std::memcmp(frame, "*00", 3) == 0);
  FUZZ_CHECK(std::memcmp(frame + 3, code.c_str(), code.length) == 0);
  if (digits != nullptr) FUZZ_CHECK(std::memcmp(frame + 3 + code.length, digits, 8) == 0);
  char body[kt246::kFrameBufferSize] = {};
  // Leaves off the checksum and carriage return; the zero-filled array ends the text for framesum.
  std::memcpy(body, frame, length - 3);
  char sum[3];
  // The mask keeps the sum to the two digits the array can hold: 0x1a5 gives "a5".
  std::snprintf(sum, sizeof sum, "%02x", static_cast<unsigned>(kt246::framesum(body)) & 0xffu);
  FUZZ_CHECK(std::memcmp(frame + length - 3, sum, 2) == 0);
  FUZZ_CHECK(frame[length - 1] == '\r');
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t bits = static_cast<std::uint32_t>(data[0]) << 24 | static_cast<std::uint32_t>(data[1]) << 16 |
                             static_cast<std::uint32_t>(data[2]) << 8 | data[3];
  const ExactText code(data + 4, size - 4);

  kt246::FrameBuffer frame;
  if (kt246::readframe(code.c_str(), frame)) {
    FUZZ_CHECK(code.length <= kt246::kMaxReadCodeLength);
    checkFrame(frame, code, nullptr);
  } else {
    FUZZ_CHECK(code.length > kt246::kMaxReadCodeLength && frame[0] == '\0');
  }

  char digits[9] = {};
  // Negative values show as two's complement: -1 must appear as "ffffffff".
  std::snprintf(digits, sizeof digits, "%08x", bits);
  if (kt246::writeframe(code.c_str(), static_cast<std::int32_t>(bits), frame)) {
    FUZZ_CHECK(code.length <= kt246::kMaxWriteCodeLength);
    checkFrame(frame, code, digits);
    FUZZ_CHECK(static_cast<std::uint32_t>(kt246::parsehex(digits)) == bits);
  } else {
    FUZZ_CHECK(code.length > kt246::kMaxWriteCodeLength && frame[0] == '\0');
  }
  return 0;
}
