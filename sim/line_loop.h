// The board on the line: receives frames from the master side, logs them,
// answers each one, optionally paced at the line rate, until told to stop.
#pragma once

#include <chrono>
#include <optional>

#include "frame_log.h"
#include "frame_receiver.h"
#include "pseudo_terminal.h"
#include "responder.h"

namespace kt246sim {

using kt246pty::PseudoTerminal;

// 10 bits per character (start, 8 data, stop) at 9600 baud.
inline constexpr std::chrono::nanoseconds kCharacterTime{1'041'667};

enum class LineEnd {
  Stopped,  // SIGTERM or SIGINT
  Vanished, // the vanish fault took the board away
  Failed,   // the pseudo-terminal failed
};

class LineLoop {
 public:
  // signalFd becomes readable when the board is told to stop.
  LineLoop(PseudoTerminal& line, Responder& responder, FrameLog& log, bool pace, int signalFd);
  LineEnd run();

 private:
  // Handles the bytes of one read; an end when the loop must stop.
  std::optional<LineEnd> receive(const char* bytes, std::size_t count, Clock::time_point readAt);
  bool send(const Answer& answer, Clock::time_point frameEnd);
  void writeOut(const char* bytes, std::size_t count);
  // Sleeps to an absolute deadline; false when a stop signal came first.
  bool waitUntil(Clock::time_point deadline);

  PseudoTerminal& line_;
  Responder& responder_;
  FrameLog& log_;
  bool pace_;
  int signalFd_;
  FrameReceiver receiver_;
  Clock::time_point frameStart_{};
  Clock::time_point receiveFree_{};  // end of the last frame on the receive side
};

}  // namespace kt246sim
