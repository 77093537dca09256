/*
 * Measures the spread of readings in two ways: about their mean, which includes any drift, and
 * from second differences, which cancel a straight slope.
 */
#include "noise.h"

#include <cmath>

namespace tecset {

MeanDeviation MeanAndDeviation(std::span<const double> values) {
  if (values.empty()) return {};
  double sum = 0.0;
  for (const double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  double squares = 0.0;
  for (const double v : values) squares += (v - mean) * (v - mean);
  return {mean, std::sqrt(squares / static_cast<double>(values.size()))};
}

double NoiseSigma(std::span<const double> values) {
  if (values.size() < 3) return 0.0;
  double squares = 0.0;
  for (std::size_t i = 2; i < values.size(); ++i) {
    const double second = values[i] - 2.0 * values[i - 1] + values[i - 2];
    squares += second * second;
  }
  // The 6 is the sum of the squared weights 1, -2, 1. Readings 0, 1, 0 give sqrt(4 / 6), about
  // 0.816.
  return std::sqrt(squares / (6.0 * static_cast<double>(values.size() - 2)));
}

}  // namespace tecset
