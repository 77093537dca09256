/*
 * Keeps labelled moments in the order added, at most 1000.
 */
#include "trend_marks.h"

namespace tecset {

void TrendMarks::Add(std::int64_t ms, std::string label) {
  if (marks_.size() == kCapacity) marks_.pop_front();
  marks_.push_back({ms, std::move(label)});
}

}  // namespace tecset
