#include "data_log.h"

#include <array>

namespace tecset {
namespace {

struct LogColumn {
  const char* name;
  BOOL ViewMembers::*enabled;
  std::string ViewMembers::*value;
  const char* readCode;  // the reading the column carries
};

constexpr std::array<LogColumn, 4> kColumns{{
    {"SET", &ViewMembers::m_bLogSetTemp, &ViewMembers::m_strSetTemp, "03"},
    {"TEMP1", &ViewMembers::m_bLogTemp, &ViewMembers::m_strTemp, "01"},
    {"POWER", &ViewMembers::m_bLogOutput, &ViewMembers::m_strOutput, "02"},
    {"TEMP2", &ViewMembers::m_bLogInput2, &ViewMembers::m_strInput2Temp, "06"},
}};

template <typename CellOf>
std::string Row(const ViewMembers& view, CellOf cellOf) {
  std::string row;
  bool any = false;
  for (const LogColumn& column : kColumns) {
    if (!(view.*column.enabled)) continue;
    if (any) row += '\t';
    row += cellOf(column);
    any = true;
  }
  if (any) row += "\r\n";
  return row;
}

}  // namespace

std::string LogHeaderRow(const ViewMembers& view) {
  return Row(view, [](const LogColumn& c) { return std::string(c.name); });
}

std::string LogDataRow(const ViewMembers& view, const PassReadings& readings) {
  return Row(view, [&](const LogColumn& c) { return readings.Of(c.readCode) ? view.*c.value : std::string(); });
}

}  // namespace tecset
