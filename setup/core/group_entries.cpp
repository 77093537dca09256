/*
 * Turns what the form's members hold into the raw integers a group write sends. ReadGroupEntries
 * walks the group's rows and ReadEntry picks the conversion by the row's kind; text boxes go
 * through DecimalEntry, which does all its arithmetic in 64-bit integers and narrows only at the
 * end, in Fits. The first fault ends the walk and comes back with its row, from which
 * RefusalMessage makes the text for the user.
 */
#include "group_entries.h"

#include <algorithm>
#include <limits>

#include "register_text.h"

namespace tecset {
namespace {

constexpr std::int64_t kRawMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kRawMax = std::numeric_limits<std::int32_t>::max();
// Far beyond any 32-bit register even in hundredths; digits past it only
// tell that the value is too large.
constexpr std::int64_t kMagnitudeCap = std::int64_t{1} << 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A member without a list counts 0 items, so ReadEntry refuses every index for it.
std::size_t ItemCount(std::int32_t ViewMembers::*member) {
  for (const ItemList& list : kItemLists) {
    if (list.member == member) return list.items.size();
  }
  return 0;
}

Entry Fits(std::int64_t raw) {
  if (raw < kRawMin || raw > kRawMax) return {0, EntryFault::TooLarge};
  return {static_cast<std::int32_t>(raw), EntryFault::None};
}

// "OVER-CURRENT RESTART ATTEMPTS:" ends in its colon already.
std::string CaptionColon(const Register& row) {
  const std::string caption = row.caption;
  return caption.ends_with(':') ? caption : caption + ":";
}

}  // namespace

// Reads sign, whole digits and fraction in one pass with i as the cursor; the text is a number
// only if i ends at its end. At scale 100, "-1.239" takes 1, 2 and 3, cuts the 9 and gives -123.
Entry DecimalEntry(std::string_view text, int scale) {
  const std::string_view s = Trimmed(text);
  if (s.empty()) return {0, EntryFault::Empty};
  std::size_t i = 0;
  const bool negative = s[i] == '-';
  if (s[i] == '-' || s[i] == '+') ++i;

  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  // Capping at each digit keeps a long text from overflowing 64 bits; once at the cap the value
  // stays there, and Fits reports TooLarge.
  auto take = [&](char c) { magnitude = std::min(magnitude * 10 + (c - '0'), kMagnitudeCap); };
  for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) take(s[i]);
  // The fraction digits the scale keeps; a whole number keeps none.
  int kept = scale == 100 ? 2 : 0;
  // Only a whole-number box minds this: "5.00" passes as 5, "5.01" is NotWhole.
  bool nonZeroCut = false;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && IsDigit(s[i]); ++i, ++digits) {
      if (kept > 0) {
        take(s[i]);
        --kept;
      } else {
        nonZeroCut = nonZeroCut || s[i] != '0';
      }
    }
  }
  // "12x" stops at the x and "." has no digit; both end here. "5." and ".5" pass, since one digit
  // on either side is enough.
  if (digits == 0 || i != s.size()) return {0, EntryFault::NotANumber};
  if (scale == 1 && nonZeroCut) return {0, EntryFault::NotWhole};
  // Fills up the fraction digits that were not typed: "1.5" at scale 100 stands at 15 with one
  // digit left, and becomes 150.
  for (; kept > 0; --kept) magnitude = std::min(magnitude * 10, kMagnitudeCap);
  return Fits(negative ? -magnitude : magnitude);
}

Entry ReadEntry(const Register& row, const ViewMembers& view) {
  switch (row.kind) {
    case Kind::Hundredths: return DecimalEntry(view.*row.member.text, 100);
    case Kind::Fiftieths: {
      const Entry hundredths = DecimalEntry(view.*row.member.text, 100);
      if (hundredths.fault != EntryFault::None) return hundredths;
      // Truncated toward zero: only even hundredths survive.
      return {hundredths.raw / 2, EntryFault::None};
    }
    case Kind::WholeNumber: return DecimalEntry(view.*row.member.text, 1);
    case Kind::ListIndex: {
      const std::int32_t index = view.*row.member.number;
      // The sign is tested before the cast, which would turn -1 into a huge index.
      if (index < 0 || static_cast<std::size_t>(index) >= ItemCount(row.member.number)) {
        return {0, EntryFault::NoSelection};
      }
      return {index, EntryFault::None};
    }
    case Kind::Switch:
    case Kind::EnableSwitch:
    case Kind::PlainInteger: return {view.*row.member.number, EntryFault::None};
    case Kind::OutputScale:
    case Kind::StatusBits: break;
  }
  return {};
}

GroupEntries ReadGroupEntries(Group group, const ViewMembers& view) {
  GroupEntries entries;
  for (const Register& row : GroupRows(group)) {
    const Entry entry = ReadEntry(row, view);
    if (entry.fault != EntryFault::None) {
      // Values gathered so far are dropped, so a refused group never leaves a partial list to
      // send.
      entries.raw.clear();
      entries.badRow = &row;
      entries.fault = entry.fault;
      return entries;
    }
    entries.raw.push_back(entry.raw);
  }
  return entries;
}

std::string RefusalMessage(const Register& row, EntryFault fault, std::string_view outcome) {
  const char* what = "";
  switch (fault) {
    case EntryFault::None: break;
    case EntryFault::Empty: what = "the box is empty"; break;
    case EntryFault::NotANumber: what = "the box does not hold a decimal number"; break;
    case EntryFault::NotWhole: what = "the box does not hold a whole number"; break;
    case EntryFault::TooLarge: what = "the number is too large for the controller"; break;
    case EntryFault::NoSelection: what = "no item is selected"; break;
  }
  return CaptionColon(row) + " " + what + ". " + std::string(outcome);
}

std::string UnreadableMessage(const Register& row, std::int32_t raw, std::string_view outcome) {
  return CaptionColon(row) + " the board holds " + std::to_string(raw) + ", which " + ReadBackProblem(row, raw) + ". " +
         std::string(outcome);
}

}  // namespace tecset
