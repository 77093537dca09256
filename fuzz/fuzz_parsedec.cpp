#include <cstdio>

#include "codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the scale: the two the system uses, and any other.
  static constexpr std::int32_t kScales[] = {1, 100, 10, 0, -1, INT32_MAX, INT32_MIN, 1000};
  const std::int32_t scale = kScales[data[0] % 8];
  const ExactText text(data + 1, size - 1, kt246::kTypedTextBufferSize - 1);
  const std::int32_t value = kt246::parsedec(text.c_str(), scale);

  // Plain whole numbers of up to nine digits scale exactly.
  bool plain = text.length > 0 && text.length <= 9;
  for (std::size_t i = 0; i < text.length && plain; ++i) plain = text.c_str()[i] >= '0' && text.c_str()[i] <= '9';
  if (plain && (scale == 1 || scale == 100)) {
    const std::uint32_t whole = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    FUZZ_CHECK(static_cast<std::uint32_t>(value) == whole * static_cast<std::uint32_t>(scale));
  }
  return 0;
}
