/*
 * Checks parsehex against a plain reference on arbitrary text.
 */
#include "codec.h"
#include "fuzz_support.h"

// The reference: one optional "*", then every character as a digit up to "^".
static std::uint32_t reference(const char* p) {
  if (*p == '*') ++p;
  if (*p == '\0') return 0;
  std::uint32_t value = 0;
  // The end is tested only after the first digit, so a leading "^" counts as 94 - 87 = 7.
  do {
    const int code = static_cast<signed char>(*p);
    // Unsigned arithmetic wraps where a signed overflow would be undefined.
    value = value * 16u + static_cast<std::uint32_t>(code <= '9' ? code - 48 : code - 87);
    ++p;
  } while (*p != '^' && *p != '\0');
  return value;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ExactText text(data, size);
  FUZZ_CHECK(static_cast<std::uint32_t>(kt246::parsehex(text.c_str())) == reference(text.c_str()));
  return 0;
}
