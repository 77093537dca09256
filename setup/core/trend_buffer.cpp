#include "trend_buffer.h"

#include <algorithm>

namespace tecset {

namespace {

// Adds one pass of a series to a span: a reading, or a gap (a failed read,
// or a stop of sampling before the pass).
inline void AddPass(TrendSpan& span, bool& open, bool broken, bool present, std::int32_t v) {
  if (broken) open = true;
  if (!present) {
    open = true;
    return;
  }
  if (!span.hasValues) {
    span = TrendSpan{v, v, v, v, true, open, false};
  } else {
    span.min = std::min(span.min, v);
    span.max = std::max(span.max, v);
    span.last = v;
  }
  open = false;
}

// Adds a whole span that follows the passes so far.
inline void AddSpan(TrendSpan& span, bool& open, const TrendSpan& next) {
  if (!next.hasValues) {
    open = true;  // a run of passes without a reading is all gap
    return;
  }
  if (!span.hasValues) {
    span = next;
    span.openStart = open || next.openStart;
  } else {
    span.min = std::min(span.min, next.min);
    span.max = std::max(span.max, next.max);
    span.last = next.last;
  }
  open = next.openEnd;
}

}  // namespace

TrendBuffer::TrendBuffer(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
  // Reserved, not touched: pages are taken only as passes fill them.
  times_.reserve(capacity_);
  raws_.reserve(capacity_);
  flags_.reserve(capacity_);
  blocks_.reserve((capacity_ + kBlock - 1) / kBlock);
}

std::size_t TrendBuffer::blockLength(std::size_t block) const {
  return std::min(kBlock, capacity_ - block * kBlock);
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
  std::size_t s;
  if (times_.size() < capacity_) {
    s = times_.size();
    times_.push_back(ms);
    raws_.push_back(raws);
    flags_.push_back(flags);
    ++size_;
  } else {
    // Full: the oldest slot takes the new pass and the next becomes the oldest.
    s = oldest_;
    times_[s] = ms;
    raws_[s] = raws;
    flags_[s] = flags;
    oldest_ = oldest_ + 1 == capacity_ ? 0 : oldest_ + 1;
  }
  ++appended_;

  // The block's summary starts afresh with its first slot, so that it only
  // ever sums up passes in order.
  const std::size_t b = s / kBlock;
  if (b == blocks_.size()) blocks_.emplace_back();
  BlockSummary& block = blocks_[b];
  if (s % kBlock == 0) block = BlockSummary{};
  for (std::size_t k = 0; k < kTrendSeriesCount; ++k) {
    TrendSpan& span = block.spans[k];
    bool open = span.hasValues ? span.openEnd : (block.passes > 0);
    AddPass(span, open, (flags & kBreakFlag) != 0, (flags >> k) & 1u, raws[k]);
    if (span.hasValues) span.openEnd = open;
  }
  ++block.passes;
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

void TrendBuffer::Extend(std::size_t from, std::size_t to, TrendSpans& spans,
                         std::array<bool, kTrendSeriesCount>& open) const {
  if (from >= to) return;
  const std::size_t a = slot(from);
  const std::size_t n = to - from;
  // At most two runs of slots: up to the end of the ring, then from its start.
  const std::size_t first = std::min(n, capacity_ - a);
  ExtendSlots(a, a + first, spans, open);
  if (first < n) ExtendSlots(0, n - first, spans, open);
}

void TrendBuffer::ExtendSlots(std::size_t from, std::size_t to, TrendSpans& spans,
                              std::array<bool, kTrendSeriesCount>& open) const {
  const auto addSlots = [&](std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i) {
      const std::uint8_t f = flags_[i];
      const bool broken = (f & kBreakFlag) != 0;
      for (std::size_t k = 0; k < kTrendSeriesCount; ++k) AddPass(spans[k], open[k], broken, (f >> k) & 1u, raws_[i][k]);
    }
  };
  std::size_t i = from;
  while (i < to) {
    const std::size_t b = i / kBlock;
    const std::size_t blockStart = b * kBlock;
    const std::size_t blockEnd = blockStart + blockLength(b);
    // A whole block written in order is taken from its summary.
    if (i == blockStart && blockEnd <= to && blocks_[b].passes == blockLength(b)) {
      const BlockSummary& block = blocks_[b];
      for (std::size_t k = 0; k < kTrendSeriesCount; ++k) {
        // A break before the block's first pass is in its summary's openStart,
        // or, for a series without readings in the block, makes it all gap.
        AddSpan(spans[k], open[k], block.spans[k]);
      }
    } else {
      addSlots(i, std::min(blockEnd, to));
    }
    i = std::min(blockEnd, to);
  }
}

}  // namespace tecset
