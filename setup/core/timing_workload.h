// The timing test's workload: a double accumulator that starts at 0.0 and
// has 1.0 added to it, one addition after the other.
#pragma once

#include <cstdint>

namespace tecset {

void RunTimingWorkload(std::uint64_t additions);

}  // namespace tecset
