// The calibration unlock code: a setting, read afresh at every check from
// TECSET_UNLOCK_CODE when it is set and not empty, else the shipped "lumo".
// It is only compared: never shown, logged or stored.
#pragma once

#include <string>

namespace tecset {

// Exact comparison: case, blanks and length all count.
bool UnlockCodeMatches(const std::string& entry);

}  // namespace tecset
