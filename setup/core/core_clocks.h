// The clocks and the timing workload the operations use. The program always
// uses ProgramClocks(); tests may hand the view a shorter workload and fake
// clocks.
#pragma once

#include <cstdint>

namespace tecset {

struct CoreClocks {
  // Wall clock in whole seconds since the epoch (the timing test).
  std::int64_t (*wallSeconds)();
  // Elapsed-time clock in nanoseconds that does not follow changes of the
  // system time, and a wait until it reaches a reading (the pause of SEND
  // SET RANGE TO FRONT PANEL); the window's thread handles nothing meanwhile.
  std::int64_t (*elapsedNanoseconds)();
  void (*waitUntilElapsed)(std::int64_t nanoseconds);
  // The timing workload and how many additions it makes.
  void (*timingWorkload)(std::uint64_t additions);
  std::uint64_t timingAdditions;
};

inline constexpr std::uint64_t kTimingAdditions = 500'000'000;

inline constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Wall clock, CLOCK_MONOTONIC, RunTimingWorkload and 500,000,000 additions.
const CoreClocks& ProgramClocks();

std::int64_t WallClockSeconds();
std::int64_t ElapsedNanoseconds();
void WaitUntilElapsed(std::int64_t nanoseconds);

// The end of SEND SET RANGE TO FRONT PANEL's pause that began at the elapsed
// reading start: the instant at which the clock read in whole seconds first
// shows 3 more than at the start, so that the pause lasts more than 2 and at
// most 3 seconds.
std::int64_t SetRangePauseEnd(std::int64_t start);

}  // namespace tecset
