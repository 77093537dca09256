/*
 * Compares lists of settings by row and raw value, without touching the board; the set range check
 * builds on the same lookup, ValueIn.
 */
#include "board_changes.h"

namespace tecset {

// Rows match by address, not by content, so both sides have to point into the same register table;
// the first match counts.
std::optional<std::int32_t> ValueIn(const Settings& settings, const Register& row) {
  for (const Setting& setting : settings) {
    if (setting.row == &row) return setting.raw;
  }
  return std::nullopt;
}

std::vector<SettingChange> ChangesOf(const Settings& board, const Settings& written) {
  std::vector<SettingChange> changes;
  for (const Setting& setting : written) {
    const std::optional<std::int32_t> held = ValueIn(board, *setting.row);
    // A setting missing from board is reported with 0 as its board value, even when 0 is what is
    // written.
    if (!held || *held != setting.raw) changes.push_back({setting.row, held.value_or(0), setting.raw});
  }
  return changes;
}

std::optional<SetRange> SetRangeOf(const Settings& settings) {
  const auto low = ValueIn(settings, SetLowRangeRow());
  const auto high = ValueIn(settings, SetHighRangeRow());
  if (!low || !high) return std::nullopt;
  return SetRange{*low, *high};
}

std::optional<SetPointOutside> SetPointOutsideRange(const Settings& board, const Settings& written) {
  const auto setPoint = ValueIn(written, FixedSetTempRow());
  const auto range = SetRangeOf(board);
  if (!setPoint || !range || !range->Excludes(*setPoint)) return std::nullopt;
  return SetPointOutside{*setPoint, *range};
}

}  // namespace tecset
