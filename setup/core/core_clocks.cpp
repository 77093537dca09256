#include "core_clocks.h"

#include <ctime>

#include "timing_workload.h"

namespace tecset {

std::int64_t WallClockSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t ElapsedSeconds() {
  // CLOCK_MONOTONIC is not moved by settings of the system time.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

const CoreClocks& ProgramClocks() {
  static const CoreClocks clocks{WallClockSeconds, ElapsedSeconds, RunTimingWorkload, kTimingAdditions};
  return clocks;
}

}  // namespace tecset
