#include "codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A receive buffer holds at most the 12 bytes of a reply and its zero.
  const ExactText received(data, size, kt246::kReplyLength);
  const kt246::DecodedReply reply = kt246::decodereply(received.c_str());
  const std::size_t length = received.length;

  FUZZ_CHECK(reply.isShort == (length < 3));
  FUZZ_CHECK(reply.hasXMarker == (length >= 2 && length != 4 && received.c_str()[1] == 'X'));
  char kept[kt246::kReplyLength + 1] = {};
  if (length >= 3) std::memcpy(kept, received.c_str(), length - 3);
  FUZZ_CHECK(reply.value == kt246::parsehex(kept));
  if (reply.isShort) FUZZ_CHECK(reply.value == 0);
  return 0;
}
