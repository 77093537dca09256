/*
 * Defines the table of the trend's series and turns raw readings into numbers or text, choosing
 * the conversion by the series' axis.
 */
#include "trend_series.h"

#include <algorithm>

#include "conversions.h"

namespace tecset {

// The position in this table is the series index used by the buffer's flag bits and the CSV
// columns.
const std::array<TrendSeries, kTrendSeriesCount> kTrendSeries{{
    {"SET", "03", &ViewMembers::m_bLogSetTemp, TrendAxis::Temperature},
    {"TEMP1", "01", &ViewMembers::m_bLogTemp, TrendAxis::Temperature},
    {"POWER", "02", &ViewMembers::m_bLogOutput, TrendAxis::Output},
    {"TEMP2", "06", &ViewMembers::m_bLogInput2, TrendAxis::Temperature},
}};

const Register& TrendSeries::reading() const { return *FindByReadCode(readCode); }

double TrendValue(std::size_t series, std::int32_t raw) {
  return kTrendSeries[series].axis == TrendAxis::Output ? OutputPercent(raw) : HundredthsValue(raw);
}

std::string TrendValueText(std::size_t series, std::int32_t raw) {
  const std::string text = kTrendSeries[series].axis == TrendAxis::Output ? OutputText(raw) : HundredthsText(raw);
  // For text that is all blanks the search gives npos; min cuts it to the size, so substr returns
  // an empty string instead of throwing.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

}  // namespace tecset
