// The settings of a group as a group write sends them. Every entry must be
// sendable as it stands, or the write sends nothing at all: a box that is
// empty or not wholly a decimal number, a value that does not fit the
// register's 32 bits, or a list with no selection is refused. A settings
// file is read from the form the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "view_members.h"

namespace tecset {

enum class EntryFault {
  None,
  Empty,        // a box with nothing but blanks
  NotANumber,   // not wholly a decimal number ("abc", "12x", "1e5")
  NotWhole,     // a fraction in a whole-number box
  TooLarge,     // beyond the register's signed 32 bits
  NoSelection,  // a list with no item selected
};

// The raw value a group write sends for row's member, or why it cannot.
struct Entry {
  std::int32_t raw = 0;
  EntryFault fault = EntryFault::None;
};
Entry ReadEntry(const Register& row, const ViewMembers& view);

// A decimal text scaled to hundredths (scale 100) or whole units (scale 1),
// further digits cut off as the display keeps them: blanks or tabs around,
// an optional sign, digits with an optional point and fraction. A whole
// number takes no fraction other than zeros.
Entry DecimalEntry(std::string_view text, int scale);

// The raw values of a group's rows in write order, or the first row whose
// entry cannot be sent.
struct GroupEntries {
  std::vector<std::int32_t> raw;  // one per row of GroupRows(group) when ok()
  const Register* badRow = nullptr;
  EntryFault fault = EntryFault::None;
  bool ok() const { return badRow == nullptr; }
};
GroupEntries ReadGroupEntries(Group group, const ViewMembers& view);

// The message that refuses an entry: its control's caption, what is wrong,
// and what became of the command ("Nothing was sent.").
std::string RefusalMessage(const Register& row, EntryFault fault, std::string_view outcome = "Nothing was sent.");
// The message that refuses a box showing a board's raw value that does not
// read back: "PROPORTIONAL BANDWIDTH: the board holds 1073741824, which lies
// beyond what the form can show (-21474836.48 to 21474836.46). Nothing was
// saved."
std::string UnreadableMessage(const Register& row, std::int32_t raw, std::string_view outcome);

}  // namespace tecset
