// What a write of settings would do to a board, judged on the settings read
// from it just before: which settings it changes (none: the board already
// holds them), and whether FIXED SET TEMP. lies outside the range the board
// keeps it in. TECSET and kt246 phrase these verdicts each in their own way.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "settings_file.h"

namespace tecset {

// A setting that a write changes: the raw value the board holds and the one
// written.
struct SettingChange {
  const Register* row;
  std::int32_t board;
  std::int32_t written;
};

// The settings of written whose raw value differs from the board's, in the
// order of written. A raw value is what the write does to the register, so a
// switch that holds 5 changes when 1 is written, although both show "on".
// A setting the board reading lacks counts as changed.
std::vector<SettingChange> ChangesOf(const Settings& board, const Settings& written);

// The raw value settings hold for row; nothing when they do not name it.
std::optional<std::int32_t> ValueIn(const Settings& settings, const Register& row);

// SET TEMP LOW RANGE and SET TEMP HIGH RANGE, in hundredths.
struct SetRange {
  std::int32_t low = 0;
  std::int32_t high = 0;
  // A set point below low or above high; a range whose ends are crossed
  // takes none.
  bool Excludes(std::int32_t setPoint) const { return setPoint < low || setPoint > high; }
};
// The range that settings name; nothing unless they name both ends.
std::optional<SetRange> SetRangeOf(const Settings& settings);

// FIXED SET TEMP. of written when it lies outside the range of board: the
// set point that a write would send and the board then holds at the nearer
// limit. Nothing when written sends none, the board's range is not known,
// or the set point lies within it.
struct SetPointOutside {
  std::int32_t setPoint;
  SetRange range;
};
std::optional<SetPointOutside> SetPointOutsideRange(const Settings& board, const Settings& written);

}  // namespace tecset
