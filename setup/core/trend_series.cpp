#include "trend_series.h"

#include <algorithm>

#include "conversions.h"

namespace tecset {

const std::array<TrendSeries, kTrendSeriesCount> kTrendSeries{{
    {"SET TEMP", "SET", "03", TrendAxis::Temperature},
    {"TEMP", "TEMP1", "01", TrendAxis::Temperature},
    {"OUTPUT", "POWER", "02", TrendAxis::Output},
    {"INPUT 2 AS TEMP.", "TEMP2", "06", TrendAxis::Temperature},
}};

double TrendValue(std::size_t series, std::int32_t raw) {
  return kTrendSeries[series].axis == TrendAxis::Output ? OutputPercent(raw) : HundredthsValue(raw);
}

std::string TrendValueText(std::size_t series, std::int32_t raw) {
  const std::string text = kTrendSeries[series].axis == TrendAxis::Output ? OutputText(raw) : HundredthsText(raw);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

}  // namespace tecset
