/*
 * Converts between the catalogue's raw register values and the text that people type or read.
 * ValueText goes one way and ParseValueText the other, each choosing by the row's kind; NameOf
 * gives rows and list items the spelling by which they are looked up. ReadBackRange is the one
 * place that limits numbers, shared by the parser, its error messages and ReadsBack, so what is
 * accepted and what is reported as readable cannot drift apart. Nothing here keeps state.
 */
#include "register_text.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "conversions.h"

namespace tecset {
namespace {

// The cast matters: tolower is undefined for a negative char other than EOF.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameCode(const char* code, std::string_view text) {
  // A row without a write code has a null pointer there and matches no text, not even an empty
  // one.
  if (code == nullptr) return false;
  const std::string_view known = code;
  if (known.size() != text.size()) return false;
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (Lower(known[i]) != Lower(text[i])) return false;
  }
  return true;
}

// The form's formats pad on the left; a line of text does not.
std::string Unpadded(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// A decimal number with at most `decimals` fraction digits, times 10^decimals:
// "-1.5" with 2 decimals is -150. Nothing for any other text, or one of more
// than twelve digits (already beyond 32 bits).
std::optional<std::int64_t> ScaledDecimal(std::string_view text, int decimals) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  std::int64_t value = 0;
  int digits = 0;
  int fraction = -1;  // digits after the point; -1 before it
  for (; at < text.size(); ++at) {
    const char c = text[at];
    // Only the first point is taken here; a second one falls through to the next test and is
    // refused as no digit.
    if (c == '.' && fraction < 0) {
      fraction = 0;
      continue;
    }
    // Before the point fraction is -1 and never equals decimals. With 0 decimals "5." still passes
    // as 5, but "5.0" is refused at its 0.
    if (c < '0' || c > '9' || fraction == decimals) return std::nullopt;
    value = value * 10 + (c - '0');
    if (fraction >= 0) ++fraction;
    // Leading zeros count too. Twelve digits and the scaling by 100 below stay under 10^14, far
    // within 64 bits.
    if (++digits > 12) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  // Supplies the fraction digits not typed: "-1.5" stands at 15 with one digit after the point, so
  // one more factor of 10 makes 150 before the sign is applied.
  for (int i = fraction < 0 ? 0 : fraction; i < decimals; ++i) value *= 10;
  return negative ? -value : value;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// OutputScale is left out although it shows a number, so ReadsBack sets no range for it.
bool IsNumber(Kind kind) {
  return kind == Kind::Hundredths || kind == Kind::Fiftieths || kind == Kind::WholeNumber ||
         kind == Kind::PlainInteger;
}

// The raw values of a number row whose text converts back to them: all 32
// bits, but for fiftieths only half, since the text shows the raw value
// doubled in 32 bits.
struct RawRange {
  std::int32_t lowest;
  std::int32_t highest;
};
RawRange ReadBackRange(const Register& row) {
  // Raw 2^30 doubled would be 2^31, one more than a signed 32-bit value holds.
  if (row.kind == Kind::Fiftieths) return {-(1 << 30), (1 << 30) - 1};
  return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
}

// "-21474836.48 to 21474836.46"
std::string RangeText(const Register& row) {
  const RawRange range = ReadBackRange(row);
  return ValueText(row, range.lowest) + " to " + ValueText(row, range.highest);
}

std::optional<std::int32_t> Number(const Register& row, std::string_view text, std::string& error) {
  const bool whole = row.kind == Kind::WholeNumber || row.kind == Kind::PlainInteger;
  const auto scaled = ScaledDecimal(text, whole ? 0 : 2);
  // The register counts fiftieths: an odd hundredth would be lost on the way.
  if (scaled && row.kind == Kind::Fiftieths && *scaled % 2 != 0) {
    error = RegisterName(row) + " moves in steps of 0.02: " + Quoted(text) + " is no step";
    return std::nullopt;
  }
  const RawRange range = ReadBackRange(row);
  // Halving is exact here, odd hundredths having been refused above: "25.02" is 2502 and gives raw
  // 1251.
  const std::optional<std::int64_t> raw = scaled && row.kind == Kind::Fiftieths ? *scaled / 2 : scaled;
  // The range is checked in 64 bits, before the narrowing cast could wrap the value.
  if (raw && *raw >= range.lowest && *raw <= range.highest) return static_cast<std::int32_t>(*raw);
  error = RegisterName(row) + " takes " + (whole ? "a whole number" : "a number") + " from " + RangeText(row) +
          (whole ? std::string() : row.kind == Kind::Fiftieths ? " in steps of 0.02" : " with at most 2 decimals") +
          ", not " + Quoted(text);
  return std::nullopt;
}

std::optional<std::int32_t> Item(const Register& row, std::string_view text, std::string& error) {
  // The row must be a ListIndex row with a list in the catalogue; ItemsOf gives nullptr otherwise.
  const ItemList& list = *ItemsOf(row);
  const std::string wanted = NameOf(text);
  for (std::size_t index = 0; index < list.items.size(); ++index) {
    // Both sides go through NameOf, so "PID CONTROL" and "pid-control" match the same item. A text
    // without letters or digits has an empty name and is refused rather than matched to an item
    // whose name is empty too.
    if (!wanted.empty() && NameOf(list.items[index]) == wanted) return static_cast<std::int32_t>(index);
  }
  error = RegisterName(row) + " is one of ";
  for (std::size_t index = 0; index < list.items.size(); ++index) {
    error += (index == 0 ? "" : ", ") + Quoted(list.items[index]);
  }
  error += "; not " + Quoted(text);
  return std::nullopt;
}

std::optional<std::int32_t> OnOff(const Register& row, std::string_view text, std::string& error) {
  std::string word(text);
  for (char& c : word) c = Lower(c);
  if (word == "on") return 1;
  if (word == "off") return 0;
  error = RegisterName(row) + " is on or off, not " + Quoted(text);
  return std::nullopt;
}

}  // namespace

std::string NameOf(std::string_view caption) {
  std::string name;
  bool gap = false;
  for (const char c : caption) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      // The dash is written only when the next letter or digit arrives, which is why a run of
      // other characters gives one dash, and none at the start or the end.
      if (gap && !name.empty()) name += '-';
      name += Lower(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

std::string RegisterName(const Register& row) { return NameOf(row.caption); }

const Register* FindByCode(std::string_view code, CodeRole role) {
  for (const Register& row : kRegisters) {
    if (SameCode(role == CodeRole::Read ? row.readCode : row.writeCode, code)) return &row;
  }
  return nullptr;
}

const Register* FindByName(std::string_view name) {
  for (const Register& row : kRegisters) {
    // Compared exactly, so the name must already be in the form NameOf gives; "Fixed-Set-Temp"
    // finds nothing.
    if (RegisterName(row) == name) return &row;
  }
  return nullptr;
}

const ItemList* ItemsOf(const Register& row) {
  if (row.kind != Kind::ListIndex) return nullptr;
  for (const ItemList& list : kItemLists) {
    if (list.member == row.member.number) return &list;
  }
  return nullptr;
}

std::string ValueText(const Register& row, std::int32_t raw) {
  switch (row.kind) {
    case Kind::Hundredths: return Unpadded(HundredthsText(raw));
    case Kind::Fiftieths: return Unpadded(FiftiethsText(raw));
    case Kind::WholeNumber:
    case Kind::PlainInteger: return std::to_string(raw);
    case Kind::OutputScale: return Unpadded(OutputText(raw));
    case Kind::ListIndex: {
      const ItemList& list = *ItemsOf(row);
      // An index the list does not have falls through to the plain number, so a strange value from
      // the board is still shown.
      if (raw >= 0 && static_cast<std::size_t>(raw) < list.items.size()) return list.items[raw];
      return std::to_string(raw);
    }
    // A negative raw value of a switch shows as a clear box once the form is refreshed.
    case Kind::Switch: return raw > 0 ? "on" : "off";
    case Kind::EnableSwitch: return raw != 0 ? "on" : "off";
    case Kind::StatusBits: {
      std::string lamps;
      for (const StatusLamp& lamp : kStatusLamps) {
        // The cast to unsigned lets the lamp's bit be tested on the plain bit pattern, also when
        // raw is negative.
        lamps += (lamps.empty() ? "" : ", ") + NameOf(lamp.caption) +
                 ((static_cast<std::uint32_t>(raw) & lamp.bit) != 0 ? " on" : " off");
      }
      return lamps;
    }
  }
  return std::to_string(raw);
}

std::optional<std::int32_t> ParseValueText(const Register& row, std::string_view text, std::string& error) {
  // Must come before the switch: a live reading can be of a number kind, which Number would
  // otherwise parse.
  if (row.writeCode == nullptr) {
    error = RegisterName(row) + " is a live reading: it is never written";
    return std::nullopt;
  }
  switch (row.kind) {
    case Kind::Hundredths:
    case Kind::Fiftieths:
    case Kind::WholeNumber:
    case Kind::PlainInteger: return Number(row, text, error);
    case Kind::ListIndex: return Item(row, text, error);
    case Kind::Switch:
    case Kind::EnableSwitch: return OnOff(row, text, error);
    case Kind::OutputScale:
    case Kind::StatusBits: break;
  }
  error = RegisterName(row) + " is never written";
  return std::nullopt;
}

std::string UnitsText(const Register& row) {
  switch (row.kind) {
    case Kind::Hundredths: return "0.01";
    case Kind::Fiftieths: return "0.02";
    case Kind::WholeNumber:
    case Kind::PlainInteger: return "1";
    case Kind::ListIndex: return "list";
    case Kind::Switch:
    case Kind::EnableSwitch: return "on/off";
    case Kind::OutputScale: return "0.1 %";
    case Kind::StatusBits: return "lamps";
  }
  return {};
}

std::optional<std::int32_t> DefaultRaw(const Register& row) {
  // EEPROM WRITE ENABLE is in no group write, but DOWNLOAD DEFAULTS writes its default on its own.
  if (row.hasDefault || &row == &EepromWriteRow()) return row.defaultRaw;
  return std::nullopt;
}

bool ReadsBack(const Register& row, std::int32_t raw) {
  if (IsNumber(row.kind)) {
    const RawRange range = ReadBackRange(row);
    return raw >= range.lowest && raw <= range.highest;
  }
  // ItemsOf gives nullptr for switches, lamps and the output scale, which therefore fall through
  // to true.
  if (const ItemList* list = ItemsOf(row)) return raw >= 0 && static_cast<std::size_t>(raw) < list->items.size();
  return true;
}

std::string ReadBackProblem(const Register& row, std::int32_t raw) {
  if (ReadsBack(row, raw)) return {};
  if (row.kind == Kind::ListIndex) return "is no item of its list";
  return "lies beyond what the form can show (" + RangeText(row) + ")";
}

std::string ComparedValueText(const Register& row, std::int32_t raw) {
  // The "raw" prefix keeps an unreadable value from looking equal to a readable one: index 9 of a
  // shorter list gives "raw 9", where ValueText alone would give "9".
  return ReadsBack(row, raw) ? ValueText(row, raw) : "raw " + std::to_string(raw);
}

}  // namespace tecset
