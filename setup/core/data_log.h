// Rows of the data log: up to four tab-separated columns SET, TEMP1, POWER,
// TEMP2, each present when its LOG ENABLE box is ticked, ending in "\r\n".
#pragma once

#include <string>

#include "pass_readings.h"
#include "view_members.h"

namespace tecset {

// Empty when no column is enabled: not even the line end is written.
std::string LogHeaderRow(const ViewMembers& view);
// The display texts of the pass just made, exactly as the boxes show them; a
// reading that failed or was not made leaves its field empty, its tabs kept.
std::string LogDataRow(const ViewMembers& view, const PassReadings& readings);

}  // namespace tecset
