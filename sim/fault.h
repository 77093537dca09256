// The ways the simulated board can misbehave: on the line, and on its mount.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kt246sim {

struct Fault {
  enum class Mode {
    None,
    Silent,   // no reply at all
    Short,    // only the first `count` characters of each reply
    XMarker,  // a 12-character reply whose second character is "X"
    Garbage,  // 12 random non-zero bytes
    Stale,    // `count` extra bytes after each full reply
    Delay,    // `count` milliseconds before each reply
    Vanish,   // the board goes away instead of answering
    // Faults of the mount: the replies stay sound.
    OverCurrent,  // the module draws too much whenever it is driven
    LowVoltage,   // the supply is low
  };
  Mode mode = Mode::None;
  int count = 0;
};

// "silent", "short:N", "xmarker", "garbage", "stale:N", "delay:MS", "vanish",
// "overcurrent", "lowvoltage"; nothing when the text is none of these.
std::optional<Fault> parseFault(std::string_view text);

// The bytes sent after a full reply under the stale fault: they repeat a
// fake reply start, so a reader that keeps them sees a wrong value.
std::string staleBytes(int count);

}  // namespace kt246sim
