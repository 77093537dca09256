// Fuzz inputs as texts of exactly their own length, so that AddressSanitizer
// catches any read past a text's terminating zero.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

struct ExactText {
  std::unique_ptr<char[]> bytes;
  std::size_t length = 0;

  // Takes the bytes up to the first zero (or all of them) and terminates them.
  ExactText(const std::uint8_t* data, std::size_t size, std::size_t longest = SIZE_MAX) {
    const void* zero = std::memchr(data, 0, size);
    length = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
    if (length > longest) length = longest;
    bytes.reset(new char[length + 1]);
    std::memcpy(bytes.get(), data, length);
    bytes[length] = '\0';
  }
  const char* c_str() const { return bytes.get(); }
};

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) std::abort(); \
  } while (0)
