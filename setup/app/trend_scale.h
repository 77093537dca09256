// The trend's axes: value ranges that follow the data, round steps for the
// grid, and clock-time ticks for the time axis.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace tecset {

struct ValueRange {
  double lo = 0;
  double hi = 1;
};

// The range for data from lo to hi: widened to at least minSpan, padded a
// little, and rounded out to whole steps of its ticks.
ValueRange FollowData(double lo, double hi, double minSpan);

// Round tick values (1, 2 or 5 times a power of ten apart) within the range,
// at most about maxTicks of them; step gets their distance.
std::vector<double> ValueTicks(const ValueRange& range, int maxTicks, double* step = nullptr);

struct TimeTick {
  std::int64_t ms;  // since the trend's start
  QString label;    // local clock time
};

// Ticks on whole clock seconds, minutes or hours of local time, at most
// about maxTicks between fromMs and toMs.
std::vector<TimeTick> TimeTicks(std::int64_t fromMs, std::int64_t toMs, std::int64_t startWallMs, int maxTicks);

// Local clock time of a moment since the trend's start, with tenths.
QString ClockTime(std::int64_t ms, std::int64_t startWallMs);

}  // namespace tecset
