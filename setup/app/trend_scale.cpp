/*
 * Works out round axis ranges, tick positions and clock labels for a plot. Value ranges and value
 * ticks both take their step from RoundStep, while time ticks choose from a fixed table, as clock
 * units are not decimal. No state is kept between calls; times are milliseconds counted from
 * startWallMs.
 */
#include "trend_scale.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>

namespace tecset {

namespace {

// Rounds up to 1, 2 or 5 times a power of ten, so 0.183 gives 0.2. The logarithm needs rough above
// zero.
double RoundStep(double rough) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10.0 * power;
}

constexpr int kTicksForRange = 6;

}  // namespace

ValueRange FollowData(double lo, double hi, double minSpan) {
  // Written negated so that NaN is caught along with a reversed range.
  if (!(hi >= lo)) return {0, minSpan};
  if (hi - lo < minSpan) {
    const double mid = (lo + hi) / 2;
    lo = mid - minSpan / 2;
    hi = mid + minSpan / 2;
  }
  const double pad = (hi - lo) * 0.05;
  const double step = RoundStep((hi - lo + 2 * pad) / kTicksForRange);
  // Widening outwards to whole steps keeps the padded data inside: 20 to 21 with minSpan 1 gives
  // step 0.2 and the range 19.8 to 21.2.
  return {std::floor((lo - pad) / step) * step, std::ceil((hi + pad) / step) * step};
}

std::vector<double> ValueTicks(const ValueRange& range, int maxTicks, double* stepOut) {
  std::vector<double> ticks;
  const double span = range.hi - range.lo;
  // An early return leaves stepOut untouched, so the caller's initial value stands.
  if (!(span > 0) || maxTicks < 1) return ticks;
  const double step = RoundStep(span / maxTicks);
  if (stepOut) *stepOut = step;
  // The tolerance keeps end ticks that rounding errors would push just outside the range.
  for (double v = std::ceil(range.lo / step - 1e-9) * step; v <= range.hi + step * 1e-9; v += step) {
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  }
  return ticks;
}

std::vector<TimeTick> TimeTicks(std::int64_t fromMs, std::int64_t toMs, std::int64_t startWallMs, int maxTicks) {
  std::vector<TimeTick> ticks;
  if (toMs <= fromMs || maxTicks < 1) return ticks;
  constexpr std::int64_t s = 1000, m = 60 * s, h = 60 * m;
  constexpr std::array<std::int64_t, 19> kSteps = {s,     2 * s,  5 * s,  10 * s, 15 * s, 30 * s, m,
                                                   2 * m, 5 * m,  10 * m, 15 * m, 30 * m, h,      2 * h,
                                                   3 * h, 6 * h,  12 * h, 24 * h, 48 * h};
  const std::int64_t span = toMs - fromMs;
  std::int64_t step = kSteps.back();
  for (const std::int64_t candidate : kSteps) {
    // Integer division: ten minutes with maxTicks 6 passes over 1 min (10) and takes 2 min (5).
    if (span / candidate <= maxTicks) {
      step = candidate;
      break;
    }
  }
  // Whole steps of local time: the offset from UTC moves the grid.
  const std::int64_t offsetMs =
      static_cast<std::int64_t>(QDateTime::fromMSecsSinceEpoch(startWallMs + fromMs).offsetFromUtc()) * 1000;
  const std::int64_t localFrom = startWallMs + fromMs + offsetMs;
  // Rounds up to the first whole step at or after the window's start.
  std::int64_t local = (localFrom / step + (localFrom % step != 0)) * step;
  const QString format = step < m ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
  for (; local - offsetMs - startWallMs <= toMs; local += step) {
    const std::int64_t ms = local - offsetMs - startWallMs;
    ticks.push_back({ms, QDateTime::fromMSecsSinceEpoch(startWallMs + ms).toString(format)});
  }
  return ticks;
}

QString ClockTime(std::int64_t ms, std::int64_t startWallMs) {
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(startWallMs + ms);
  // Tenths are cut, not rounded: 678 ms shows as 6.
  return t.toString(QStringLiteral("HH:mm:ss.")) + QString::number(t.time().msec() / 100);
}

}  // namespace tecset
