#include "reference_loop.h"

double ReferenceAdditions(std::uint64_t additions) {
  double sum = 0.0;
  // Without reassociation the compiler must add one after the other.
  for (std::uint64_t i = 0; i < additions; ++i) sum += 1.0;
  return sum;
}
