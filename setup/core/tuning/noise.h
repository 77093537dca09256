// The noise of a run of readings, apart from where the readings are heading.
#pragma once

#include <span>

namespace tecset {

struct MeanDeviation {
  double mean = 0.0;
  double deviation = 0.0;  // the standard deviation about the mean
};
MeanDeviation MeanAndDeviation(std::span<const double> values);

// The standard deviation of the noise on equally spaced readings, from their
// second differences: a straight run or a slow curve adds next to nothing,
// so a reading still on its way is not taken for noise. White noise of
// deviation s gives second differences of deviation s x sqrt(6). 0 for fewer
// than three readings.
double NoiseSigma(std::span<const double> values);

}  // namespace tecset
