#include "timing_workload.h"

namespace tecset {

void RunTimingWorkload(std::uint64_t additions) {
  double sum = 0.0;
  for (std::uint64_t i = 0; i < additions; ++i) {
    sum += 1.0;
    // The sum is not used, so without this the loop would be removed. The
    // empty asm makes each addition's result observable in its register; it
    // emits no instruction, so every addition stays, one after the other.
    asm volatile("" : "+x"(sum));
  }
}

}  // namespace tecset
