#include "core_clocks.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "timing_workload.h"

namespace tecset {

std::int64_t WallClockSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// CLOCK_MONOTONIC is not moved by settings of the system time.
std::int64_t ElapsedNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

// Sleeps to the absolute reading, so that a signal that interrupts the
// sleep never lengthens the wait.
void WaitUntilElapsed(std::int64_t nanoseconds) {
  const timespec until{static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
                       static_cast<long>(nanoseconds % kNanosecondsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

std::int64_t SetRangePauseEnd(std::int64_t start) {
  constexpr std::int64_t kPauseSeconds = 3;
  // Waking is a little late at times; ending the wait 1 ms early where the
  // whole-second instant would make the pause exactly 3 s keeps it within 3 s.
  constexpr std::int64_t kWakeAllowance = 1'000'000;
  const std::int64_t wholeSecond = (start / kNanosecondsPerSecond + kPauseSeconds) * kNanosecondsPerSecond;
  return std::min(wholeSecond, start + kPauseSeconds * kNanosecondsPerSecond - kWakeAllowance);
}

const CoreClocks& ProgramClocks() {
  static const CoreClocks clocks{WallClockSeconds, ElapsedNanoseconds, WaitUntilElapsed, RunTimingWorkload,
                                 kTimingAdditions};
  return clocks;
}

}  // namespace tecset
