#include "link.h"

#include <cstring>

namespace kt246 {
namespace {

// A sound reply is "*" and the value's 8 lowercase hexadecimal digits; any
// other character there is a garbled reply, which the codec would still turn
// into a value (an uppercase digit too: parsehex reads only lowercase ones).
bool carriesHexValue(const char* received) {
  if (received[0] != '*') return false;
  for (std::size_t i = 1; i <= 8; ++i) {
    const char c = received[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

int Link::opencom(const char* name) {
  if (name == nullptr || open_) return 0;
  if (strnlen(name, settings_.longestPortName + 1) > settings_.longestPortName) return 0;
  if (!port_.open(name)) return 0;
  open_ = true;
  // Once the device has opened the port counts as open, whatever the settings do.
  port_.configure(kControllerLine, kControllerQueues);
  port_.setTimeouts(settings_.timeouts);
  port_.setTxEmptyEventMask();
  port_.purge();
  return 1;
}

int Link::closecom() {
  if (!open_) return 0;
  port_.dropRts();
  open_ = false;
  return port_.close() ? 1 : 0;
}

std::int32_t Link::failWithoutReply() {
  std::memset(receive_, 0, sizeof receive_);
  received_ = 0;
  sound_ = false;
  const DecodedReply reply = decodereply(receive_);
  ecode_ = settings_.ecodeForm == EcodeForm::LibraryBits ? (kEcodeIncomplete | kEcodeShort) : 1;
  return reply.value;
}

std::int32_t Link::transact(const char* frame) {
  if (!open_) return failWithoutReply();

  std::memset(receive_, 0, sizeof receive_);
  // Anything left from an earlier exchange must not be read as this reply.
  port_.purge();
  port_.raiseRts();
  for (const char* p = frame; *p != '\0'; ++p) port_.writeByte(*p);
  port_.dropRts();
  received_ = port_.read(receive_, kReplyLength);

  const DecodedReply reply = decodereply(receive_);
  const bool incomplete = received_ < kReplyLength;
  sound_ = !incomplete && !reply.isShort && !reply.hasXMarker && carriesHexValue(receive_);
  if (settings_.ecodeForm == EcodeForm::LibraryBits) {
    ecode_ = static_cast<std::uint8_t>((incomplete ? kEcodeIncomplete : 0) | (reply.isShort ? kEcodeShort : 0) |
                                       (reply.hasXMarker ? kEcodeXMarker : 0));
  } else {
    // The setup program never takes a reply it cannot trust for a value.
    ecode_ = sound_ ? 0 : 1;
  }
  return reply.value;
}

std::int32_t Link::getcomval(const char* code) {
  FrameBuffer frame;
  if (code == nullptr || !readframe(code, frame)) return failWithoutReply();
  return transact(frame);
}

std::int32_t Link::setint(const char* code, std::int32_t value) {
  FrameBuffer frame;
  if (code == nullptr || !writeframe(code, value, frame)) return failWithoutReply();
  return transact(frame);
}

}  // namespace kt246
