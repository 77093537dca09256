// The trend reduced to what a plot of a given width can show: for each pixel
// column, the lowest, highest, first and last reading of each series that
// falls in it. Drawing then costs the width of the plot, never the number of
// passes held.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "trend_buffer.h"

namespace tecset {

struct TrendColumn {
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t first = 0;  // the column's earliest reading
  std::int32_t last = 0;   // its latest
  bool hasValues = false;
  // A failed reading, or a stop of sampling, lies between this column's
  // first reading and the reading before it: no line joins them.
  bool openStart = false;
};

using TrendColumns = std::array<std::vector<TrendColumn>, kTrendSeriesCount>;

// The passes made in [fromMs, toMs) spread over width columns of equal
// duration; columns is resized to width for every series.
void DecimateTrend(const TrendBuffer& buffer, std::int64_t fromMs, std::int64_t toMs, int width,
                   TrendColumns& columns);

}  // namespace tecset
