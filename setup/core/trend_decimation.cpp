#include "trend_decimation.h"

#include <algorithm>

namespace tecset {

void DecimateTrend(const TrendBuffer& buffer, std::int64_t fromMs, std::int64_t toMs, int width,
                   TrendColumns& columns) {
  const std::size_t n = static_cast<std::size_t>(std::max(width, 0));
  for (auto& series : columns) series.assign(n, TrendColumn{});
  if (n == 0 || toMs <= fromMs) return;

  // Pass t falls in column (t - fromMs) * n / span: column c starts at the
  // first whole millisecond at or after fromMs + c * span / n.
  const std::int64_t span = toMs - fromMs;
  const auto count = static_cast<std::int64_t>(n);
  const auto columnStart = [&](std::size_t c) {
    const std::int64_t scaled = static_cast<std::int64_t>(c) * span;
    return fromMs + scaled / count + (scaled % count != 0);
  };
  // Nothing before the window is joined to: its first reading opens a line.
  std::array<bool, kTrendSeriesCount> open{};
  std::size_t begin = buffer.LowerBound(fromMs);
  const std::size_t end = buffer.LowerBound(toMs);
  for (std::size_t c = 0; c < n && begin < end; ++c) {
    const std::size_t next = c + 1 < n ? std::min(end, buffer.LowerBound(columnStart(c + 1))) : end;
    if (next == begin) continue;
    TrendSpans spans{};
    buffer.Extend(begin, next, spans, open);
    for (std::size_t s = 0; s < kTrendSeriesCount; ++s) columns[s][c] = spans[s];
    begin = next;
  }
}

}  // namespace tecset
