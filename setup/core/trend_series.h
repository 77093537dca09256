// The four series of the trend and of its files: which live reading each
// carries, how its raw value becomes a number, and the column it fills. One
// order everywhere: the data log's SET, TEMP1, POWER, TEMP2. The reading's
// caption and member come from its row of the catalogue.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "catalogue.h"
#include "view_members.h"

namespace tecset {

enum class TrendAxis { Temperature, Output };

struct TrendSeries {
  const char* column;    // the column name in the data log and the CSV files
  const char* readCode;  // the live reading it carries
  BOOL ViewMembers::*logEnabled;  // its LOG ENABLE box, which puts its column into the data log
  TrendAxis axis;

  // The reading's row of the catalogue.
  const Register& reading() const;
  // As the form labels the reading.
  const char* caption() const { return reading().caption; }
};

inline constexpr std::size_t kTrendSeriesCount = 4;
extern const std::array<TrendSeries, kTrendSeriesCount> kTrendSeries;

// The reading in its unit: degrees for the temperatures, percent for OUTPUT.
double TrendValue(std::size_t series, std::int32_t raw);
// The reading as its form box shows it, without the leading blanks.
std::string TrendValueText(std::size_t series, std::int32_t raw);

}  // namespace tecset
