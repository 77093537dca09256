// Temperatures as the board gives them: in the unit CHOOSE DEGC OR DEGF
// UNITS selects, as hundredths on the line. The tuning works in degrees of
// that unit throughout; defaults given in degC are turned into it.
#pragma once

#include <cstdint>
#include <string>

namespace tecset {

enum class TempUnit { DegF, DegC };

// The unit of the raw value of "4b" (its list holds DEG F, then DEG C; the
// board takes any other index as its first item).
TempUnit UnitOfRaw(std::int32_t raw);
// "°C" or "°F" (UTF-8).
const char* UnitSymbol(TempUnit unit);
// A span of degC (a band, a limit) in degrees of unit.
double SpanInUnit(double celsius, TempUnit unit);

// Degrees from hundredths, and degrees as the form shows them: "25.00".
double DegreesOfRaw(std::int32_t raw);
std::string DegreesText(double degrees);
// Degrees with their unit: "25.00 °C".
std::string DegreesText(double degrees, TempUnit unit);

}  // namespace tecset
