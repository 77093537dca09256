/*
 * Turns raw hundredths into degrees and their text, and Celsius spans into the unit in use.
 */
#include "tuning_units.h"

#include <cstdio>

namespace tecset {

TempUnit UnitOfRaw(std::int32_t raw) { return raw == 1 ? TempUnit::DegC : TempUnit::DegF; }

const char* UnitSymbol(TempUnit unit) { return unit == TempUnit::DegC ? "\u00b0C" : "\u00b0F"; }

// A span is a difference, so only the factor applies: 2 degC becomes 3.6 degF, without the 32 a
// temperature would need.
double SpanInUnit(double celsius, TempUnit unit) { return unit == TempUnit::DegC ? celsius : celsius * 1.8; }

double DegreesOfRaw(std::int32_t raw) { return raw * 0.01; }

std::string DegreesText(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", degrees);
  // No "-0.00" for a value that rounds to zero.
  return std::string(text) == "-0.00" ? "0.00" : text;
}

std::string DegreesText(double degrees, TempUnit unit) { return DegreesText(degrees) + " " + UnitSymbol(unit); }

}  // namespace tecset
