#include "trend_buffer.h"

#include <algorithm>

namespace tecset {

TrendBuffer::TrendBuffer(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
  // Reserved, not touched: pages are taken only as passes fill them.
  times_.reserve(capacity_);
  raws_.reserve(capacity_);
  flags_.reserve(capacity_);
}

void TrendBuffer::Append(std::int64_t ms, const PassReadings& readings) {
  std::uint8_t flags = 0;
  std::array<std::int32_t, kTrendSeriesCount> raws{};
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
    if (const auto raw = readings.Of(kTrendSeries[s].readCode)) {
      raws[s] = *raw;
      flags |= static_cast<std::uint8_t>(1u << s);
    }
  }
  if (size_ > 0) {
    const std::int64_t newest = timeMs(size_ - 1);
    ms = std::max(ms, newest);
    const std::int64_t interval = ms - newest;
    // After a break the next interval is taken as the new period: the
    // sample time may have changed meanwhile.
    if (lastInterval_ > 0 && interval > kBreakAfterMs && interval > 3 * lastInterval_) {
      flags |= kBreakFlag;
      lastInterval_ = 0;
    } else {
      lastInterval_ = interval;
    }
  }
  if (times_.size() < capacity_) {
    times_.push_back(ms);
    raws_.push_back(raws);
    flags_.push_back(flags);
    ++size_;
  } else {
    // Full: the oldest slot takes the new pass and the next becomes the oldest.
    times_[oldest_] = ms;
    raws_[oldest_] = raws;
    flags_[oldest_] = flags;
    oldest_ = oldest_ + 1 == capacity_ ? 0 : oldest_ + 1;
  }
  ++appended_;
}

void TrendBuffer::Clear() {
  oldest_ = 0;
  size_ = 0;
  lastInterval_ = 0;
  times_.clear();
  raws_.clear();
  flags_.clear();
}

std::size_t TrendBuffer::LowerBound(std::int64_t ms) const {
  std::size_t lo = 0;
  std::size_t hi = size_;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (timeMs(mid) < ms) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace tecset
