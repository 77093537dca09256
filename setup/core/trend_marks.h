// Moments marked on the trend, each with a short label: where a step test
// moved the set point and where the response settled. Times are the trend's,
// ms since its start. The latest marks are kept, the oldest dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace tecset {

struct TrendMark {
  std::int64_t ms;
  std::string label;
};

class TrendMarks {
 public:
  static constexpr std::size_t kCapacity = 1000;
  void Add(std::int64_t ms, std::string label);
  const std::deque<TrendMark>& all() const { return marks_; }

 private:
  std::deque<TrendMark> marks_;
};

}  // namespace tecset
