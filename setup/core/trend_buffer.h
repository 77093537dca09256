// The trend's memory: the readings of the latest sampling passes, each with
// its time, in a ring of fixed capacity. When the ring is full a new pass
// takes the place of the oldest, so memory stays bounded however long
// sampling runs. Failed readings are held as gaps, never as values.
//
// Every block of 64 slots also keeps a summary of its passes, so that a run
// of thousands of passes is summed up from its blocks: reducing the trend to
// a plot's columns costs about the plot's width, not the passes held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pass_readings.h"
#include "trend_series.h"

namespace tecset {

// A run of passes of one series: its lowest, highest, first and last
// reading, and whether a failed read (or a stop of sampling) lies before its
// first reading or after its last.
struct TrendSpan {
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t first = 0;
  std::int32_t last = 0;
  bool hasValues = false;
  bool openStart = false;  // no line joins the first reading to the one before
  bool openEnd = false;    // nor the last to the one after
};

using TrendSpans = std::array<TrendSpan, kTrendSeriesCount>;

class TrendBuffer {
 public:
  // 24 hours at the fastest sample time (0.1 s): 25 bytes a pass and 1.3
  // bytes of block summaries, 22.7 MB when full. Memory is taken as passes
  // arrive, never more.
  static constexpr std::size_t kDefaultCapacity = 864'000;
  static constexpr std::size_t kBlock = 64;
  // Two passes further apart than this, and than three times the interval
  // before them, are not joined by a line: sampling stopped between them.
  static constexpr std::int64_t kBreakAfterMs = 5'000;

  explicit TrendBuffer(std::size_t capacity = kDefaultCapacity);

  // Adds a pass made at ms since the trend's start. A time before the
  // newest pass's (a clock that stepped back) is taken as the newest's.
  void Append(std::int64_t ms, const PassReadings& readings);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Passes ever appended, the ones that fell out of the ring included.
  std::uint64_t appended() const { return appended_; }

  // Pass i, 0 the oldest held.
  std::int64_t timeMs(std::size_t i) const { return times_[slot(i)]; }
  bool present(std::size_t i, std::size_t series) const { return (flags_[slot(i)] >> series) & 1u; }
  std::int32_t raw(std::size_t i, std::size_t series) const { return raws_[slot(i)][series]; }
  // No line leads to pass i from the one before (sampling had stopped).
  bool breakBefore(std::size_t i) const { return (flags_[slot(i)] & kBreakFlag) != 0; }
  // The first pass made at or after ms; size() when none is.
  std::size_t LowerBound(std::int64_t ms) const;

  // Extends each series's span by passes [from, to), oldest first. open says
  // per series whether a gap lies after its last reading so far; it is
  // carried on to the next call.
  void Extend(std::size_t from, std::size_t to, TrendSpans& spans, std::array<bool, kTrendSeriesCount>& open) const;

 private:
  static constexpr std::uint8_t kBreakFlag = 1u << kTrendSeriesCount;

  struct BlockSummary {
    TrendSpans spans;
    std::uint32_t passes = 0;  // written in order since the block was begun
  };

  std::size_t slot(std::size_t i) const {
    const std::size_t s = oldest_ + i;
    return s < capacity_ ? s : s - capacity_;
  }
  std::size_t blockLength(std::size_t block) const;
  // Extends by the physical slots [from, to), which hold passes in order.
  void ExtendSlots(std::size_t from, std::size_t to, TrendSpans& spans,
                   std::array<bool, kTrendSeriesCount>& open) const;

  std::size_t capacity_;
  std::size_t oldest_ = 0;  // slot of pass 0
  std::size_t size_ = 0;
  std::uint64_t appended_ = 0;
  std::int64_t lastInterval_ = 0;  // between the newest two joined passes
  // One entry per slot; a bit per series says its reading is present.
  std::vector<std::int64_t> times_;
  std::vector<std::array<std::int32_t, kTrendSeriesCount>> raws_;
  std::vector<std::uint8_t> flags_;
  std::vector<BlockSummary> blocks_;
};

}  // namespace tecset
