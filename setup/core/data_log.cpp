#include "data_log.h"

#include "trend_series.h"

namespace tecset {
namespace {

// The columns are the trend's series, in their order; each shows its
// reading's box.
template <typename CellOf>
std::string Row(const ViewMembers& view, CellOf cellOf) {
  std::string row;
  bool any = false;
  for (const TrendSeries& column : kTrendSeries) {
    if (!(view.*column.logEnabled)) continue;
    if (any) row += '\t';
    row += cellOf(column);
    any = true;
  }
  if (any) row += "\r\n";
  return row;
}

}  // namespace

std::string LogHeaderRow(const ViewMembers& view) {
  return Row(view, [](const TrendSeries& c) { return std::string(c.column); });
}

std::string LogDataRow(const ViewMembers& view, const PassReadings& readings) {
  return Row(view, [&](const TrendSeries& c) {
    return readings.Of(c.readCode) ? view.*c.reading().member.text : std::string();
  });
}

}  // namespace tecset
