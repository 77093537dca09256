#include "trend_decimation.h"

#include <algorithm>

namespace tecset {

void DecimateTrend(const TrendBuffer& buffer, std::int64_t fromMs, std::int64_t toMs, int width,
                   TrendColumns& columns) {
  const std::size_t n = static_cast<std::size_t>(std::max(width, 0));
  for (auto& series : columns) series.assign(n, TrendColumn{});
  if (n == 0 || toMs <= fromMs) return;

  const std::size_t begin = buffer.LowerBound(fromMs);
  const std::size_t end = buffer.LowerBound(toMs);
  // Nothing before the window is joined to: its first reading opens a line.
  std::array<bool, kTrendSeriesCount> gapSinceValue{};
  // Pass t falls in column (t - fromMs) * n / span. The columns are walked
  // with the passes, so that a pass costs a comparison, not a division.
  const std::int64_t span = toMs - fromMs;
  const auto columnStart = [&](std::size_t c) {
    const std::int64_t scaled = static_cast<std::int64_t>(c) * span;
    const auto count = static_cast<std::int64_t>(n);
    return fromMs + scaled / count + (scaled % count != 0);
  };
  std::size_t c = 0;
  std::int64_t nextStart = columnStart(1);
  for (std::size_t i = begin; i < end; ++i) {
    const std::int64_t t = buffer.timeMs(i);
    while (c + 1 < n && t >= nextStart) nextStart = columnStart(++c + 1);
    const bool broken = buffer.breakBefore(i);
    for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
      if (broken) gapSinceValue[s] = true;
      if (!buffer.present(i, s)) {
        gapSinceValue[s] = true;
        continue;
      }
      const std::int32_t v = buffer.raw(i, s);
      TrendColumn& col = columns[s][c];
      if (!col.hasValues) {
        col = TrendColumn{v, v, v, v, true, gapSinceValue[s]};
      } else {
        col.min = std::min(col.min, v);
        col.max = std::max(col.max, v);
        col.last = v;
      }
      gapSinceValue[s] = false;
    }
  }
}

}  // namespace tecset
