#include <memory>

#include "codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes of one read (at most the 12 of a reply, zero bytes included) in
  // a zero-filled buffer just one byte longer, so that AddressSanitizer
  // catches any look beyond it.
  const std::size_t received = size < kt246::kReplyLength ? size : kt246::kReplyLength;
  const auto buffer = std::make_unique<char[]>(kt246::kReplyLength + 1);
  std::memcpy(buffer.get(), data, received);
  const kt246::DecodedReply reply = kt246::decodereply(buffer.get());

  // The reply text ends at the first zero byte; L is its length.
  const ExactText text(data, received);
  const std::size_t length = text.length;
  FUZZ_CHECK(reply.isShort == (length < 3));
  // The X indication: the second received byte is "X", except when L is exactly 4.
  FUZZ_CHECK(reply.hasXMarker == (received >= 2 && data[1] == 'X' && length != 4));
  char kept[kt246::kReplyLength + 1] = {};
  if (length >= 3) std::memcpy(kept, text.c_str(), length - 3);
  FUZZ_CHECK(reply.value == kt246::parsehex(kept));
  if (reply.isShort) FUZZ_CHECK(reply.value == 0);
  return 0;
}
