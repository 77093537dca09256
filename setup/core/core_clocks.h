// The clocks and the timing workload the operations use. The program always
// uses ProgramClocks(); tests may hand the view a shorter workload and fake
// clocks.
#pragma once

#include <cstdint>

namespace tecset {

struct CoreClocks {
  // Wall clock in whole seconds since the epoch (the timing test).
  std::int64_t (*wallSeconds)();
  // Elapsed-time clock in whole seconds that does not follow changes of the
  // system time (the pause of SEND SET RANGE TO FRONT PANEL).
  std::int64_t (*elapsedSeconds)();
  // The timing workload and how many additions it makes.
  void (*timingWorkload)(std::uint64_t additions);
  std::uint64_t timingAdditions;
};

inline constexpr std::uint64_t kTimingAdditions = 500'000'000;

// Wall clock, CLOCK_MONOTONIC, RunTimingWorkload and 500,000,000 additions.
const CoreClocks& ProgramClocks();

std::int64_t WallClockSeconds();
std::int64_t ElapsedSeconds();

}  // namespace tecset
