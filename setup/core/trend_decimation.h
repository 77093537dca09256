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

// A column's readings; openStart: no line joins its first reading to the
// reading before it (a failed read, or a stop of sampling, lies between).
using TrendColumn = TrendSpan;
using TrendColumns = std::array<std::vector<TrendColumn>, kTrendSeriesCount>;

// The passes made in [fromMs, toMs) spread over width columns of equal
// duration; columns is resized to width for every series.
void DecimateTrend(const TrendBuffer& buffer, std::int64_t fromMs, std::int64_t toMs, int width,
                   TrendColumns& columns);

}  // namespace tecset
