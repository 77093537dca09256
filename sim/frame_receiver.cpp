#include "frame_receiver.h"

namespace kt246sim {

std::optional<std::string> FrameReceiver::take(char byte) {
  // A "*" always starts afresh, so a frame cut off by an earlier client
  // cannot swallow the next one.
  if (byte == '*') {
    inFrame_ = true;
    frame_.assign(1, '*');
    received_ = 1;
    return std::nullopt;
  }
  if (!inFrame_) return std::nullopt;
  ++received_;
  if (byte == '\r') {
    inFrame_ = false;
    return std::move(frame_);
  }
  if (frame_.size() < kLongestFrame) frame_ += byte;
  return std::nullopt;
}

}  // namespace kt246sim
