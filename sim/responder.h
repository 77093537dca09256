// What the board sends back for each frame: the reply from the registers,
// then the fault (after the first frames it lets through) applied to it.
#pragma once

#include <chrono>
#include <random>
#include <string>
#include <string_view>

#include "fault.h"
#include "register_file.h"

namespace kt246sim {

struct Answer {
  std::string bytes;  // empty: nothing is sent
  std::chrono::milliseconds delay{0};
  bool vanish = false;  // close the line and exit instead of answering
};

class Responder {
 public:
  Responder(RegisterFile& registers, Fault fault, int faultAfter);

  // Every frame counts toward faultAfter, sound or not. Writes take effect
  // under every fault but vanish: the board acts on a frame even when its
  // reply is lost or mangled on the way back. A fault of the mount begins
  // with the first frame past faultAfter and leaves the replies sound.
  Answer answer(std::string_view frame, Clock::time_point now);
  // Keeps the board running between frames, so that no frame waits for a
  // long stretch of simulated time to be computed.
  void runBoardTo(Clock::time_point now) { registers_.runTo(now); }

 private:
  std::string soundReply(std::string_view frame, Clock::time_point now);
  std::string garbage();

  RegisterFile& registers_;
  Fault fault_;
  int faultAfter_;
  long long framesAnswered_ = 0;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace kt246sim
