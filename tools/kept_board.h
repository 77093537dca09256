// Before kt246 writes to the board: the board's settings read and kept in a
// backup, and the set point checked against the range the board holds.
#pragma once

#include <optional>
#include <string>

#include "board_changes.h"

namespace kt246tool {

// The board's 29 settings; nothing after saying on standard error which read
// failed and that nothing was written.
std::optional<tecset::Settings> readBoard();

// Keeps board in a backup of the board on port and says where on standard
// error; false after saying why it could not, and that nothing was written.
bool keepBoard(const tecset::Settings& board, const std::string& port);

// Says on standard error that the set point lies outside the board's range
// and that nothing was written; what names where the set point comes from
// ("fixed-set-temp", "fixed-set-temp in unit12.tecset").
void refuseSetPoint(const tecset::SetPointOutside& outside, const std::string& what);

}  // namespace kt246tool
