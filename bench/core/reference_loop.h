#pragma once

#include <cstdint>

// The same dependent additions as the timing workload, written plainly and
// compiled apart from it; the sum is returned so that nothing is removed.
double ReferenceAdditions(std::uint64_t additions);
