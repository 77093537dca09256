// Cuts the received byte stream into frames: a frame starts at "*" and ends
// at a carriage return. Bytes outside a frame are line noise and skipped.
#pragma once

#include <optional>
#include <string>

namespace kt246sim {

class FrameReceiver {
 public:
  // The longest frame kept; the rest of a longer one is dropped, and the
  // frame still ends at its carriage return and gets its one reply.
  static constexpr std::size_t kLongestFrame = 64;

  // Takes one byte; returns the frame, without its carriage return, when the
  // byte completes one.
  std::optional<std::string> take(char byte);

  // True between a frame's "*" and its carriage return.
  bool inFrame() const { return inFrame_; }
  // Bytes of the current frame so far, the dropped ones of a long frame included.
  std::size_t receivedInFrame() const { return received_; }

 private:
  bool inFrame_ = false;
  std::string frame_;
  std::size_t received_ = 0;
};

}  // namespace kt246sim
