/*
 * Converts raw register values to the form's texts and numbers and back. StoreRaw and RawOf choose
 * the rule by the row's kind, and PutDefault goes through StoreRaw so that defaults look like
 * values read from the controller. Judge compares raw values and never touches the view.
 */
#include "conversions.h"

#include <algorithm>
#include <cstdio>

#include "codec.h"

namespace tecset {
namespace {

constexpr double kHundredth = 0.01;
// The sign is reversed: raw -511 is 100 percent, raw 256 about -50.1.
constexpr double kOutputFactor = -100.0 / 511.0;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Signed overflow would be undefined, so the product is formed unsigned: raw 1073741824 becomes
// -2147483648.
std::int32_t Doubled(std::int32_t raw) {
  // Doubled in 32-bit arithmetic: wraps instead of widening.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw) * 2u);
}

}  // namespace

double HundredthsValue(std::int32_t raw) { return static_cast<double>(raw) * kHundredth; }
double OutputPercent(std::int32_t raw) { return static_cast<double>(raw) * kOutputFactor; }

std::string HundredthsText(std::int32_t raw) { return Format("%6.2f", HundredthsValue(raw)); }

std::string FiftiethsText(std::int32_t raw) { return Format("%6.2f", static_cast<double>(Doubled(raw)) * kHundredth); }

std::string WholeText(std::int32_t raw) {
  char text[16];
  std::snprintf(text, sizeof text, "%6d", static_cast<int>(raw));
  return text;
}

std::string OutputText(std::int32_t raw) {
  const std::string text = Format("%6.1f", OutputPercent(raw));
  // Raw 0 times the negative factor is a negative zero; a zero shows unsigned.
  if (text.find_first_of("123456789") == std::string::npos) return Format("%6.1f", 0.0);
  return text;
}

std::int32_t TypedValue(const std::string& text, std::int32_t scale) {
  // The link converts typed values from a buffer of 100: 99 characters at most.
  char buffer[kt246::kTypedTextBufferSize] = {};
  // Stopping one short of the buffer size keeps a terminating zero from the initializer; longer
  // text is cut without notice.
  const std::size_t n = std::min(text.size(), kt246::kTypedTextBufferSize - 1);
  std::copy_n(text.data(), n, buffer);
  return kt246::parsedec(buffer, scale);
}

// The row's member must be of the type its kind uses, as nothing is checked here.
void StoreRaw(const Register& row, ViewMembers& view, std::int32_t raw) {
  switch (row.kind) {
    case Kind::Hundredths: view.*row.member.text = HundredthsText(raw); break;
    case Kind::Fiftieths: view.*row.member.text = FiftiethsText(raw); break;
    case Kind::WholeNumber: view.*row.member.text = WholeText(raw); break;
    case Kind::OutputScale: view.*row.member.text = OutputText(raw); break;
    case Kind::ListIndex:
    case Kind::PlainInteger: view.*row.member.number = raw; break;
    // A negative raw value is kept; the next refresh of the form clears it.
    case Kind::Switch: view.*row.member.number = raw > 0 ? 1 : raw; break;
    case Kind::EnableSwitch: view.*row.member.number = raw != 0 ? 1 : 0; break;
    case Kind::StatusBits: break;
  }
}

// Fiftieths can lose a hundredth: 0.05 parses to 5, halves to 2 and would show again as 0.04. The
// two kinds that are only read give 0.
std::int32_t RawOf(const Register& row, const ViewMembers& view) {
  switch (row.kind) {
    case Kind::Hundredths: return TypedValue(view.*row.member.text, 100);
    // Truncates toward zero: only even hundredths survive.
    case Kind::Fiftieths: return TypedValue(view.*row.member.text, 100) / 2;
    case Kind::WholeNumber: return TypedValue(view.*row.member.text, 1);
    case Kind::ListIndex:
    case Kind::PlainInteger:
    case Kind::Switch:
    case Kind::EnableSwitch: return view.*row.member.number;
    case Kind::OutputScale:
    case Kind::StatusBits: break;
  }
  return 0;
}

void PutDefault(const Register& row, ViewMembers& view) {
  if (row.hasDefault) StoreRaw(row, view, row.defaultRaw);
}

// For FIXED SET TEMP. raw 2500 gives 0 and 2499 gives 0x1. Results can be ORed into one mask.
std::uint32_t Judge(const Register& row, std::int32_t raw) {
  return row.verify.bit != 0 && raw != row.verify.expected ? row.verify.bit : 0u;
}

}  // namespace tecset
