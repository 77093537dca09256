// The conversions between raw register values and the view's members.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue.h"
#include "view_members.h"

namespace tecset {

// Display texts of the kinds.
std::string HundredthsText(std::int32_t raw);  // "%6.2f" of raw x 0.01
std::string FiftiethsText(std::int32_t raw);   // "%6.2f" of (2 x raw, 32-bit) x 0.01
std::string WholeText(std::int32_t raw);       // "%6d"
std::string OutputText(std::int32_t raw);      // "%6.1f" of raw x (-100/511), no "-0.0"

// The numbers behind the texts: raw x 0.01, and OUTPUT in percent.
double HundredthsValue(std::int32_t raw);
double OutputPercent(std::int32_t raw);

// parsedec over at most the first 99 characters of text.
std::int32_t TypedValue(const std::string& text, std::int32_t scale);

// Raw value to the row's member; the status register has no member.
void StoreRaw(const Register& row, ViewMembers& view, std::int32_t raw);
// The row's member to the raw value a write sends.
std::int32_t RawOf(const Register& row, const ViewMembers& view);
// Puts the row's default into its member (texts in the row's own format).
void PutDefault(const Register& row, ViewMembers& view);
// The row's bit when raw differs from its expected value, else 0.
std::uint32_t Judge(const Register& row, std::int32_t raw);

}  // namespace tecset
