// The member bindings of the form: every member bound to a control, in the
// order of the form's data exchange, with the kind of its exchange.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "view_members.h"

namespace tecset {

enum class Exchange {
  Control,      // attaches the progress bar object on the first exchange
  ItemText,     // text of the selected item <-> first item beginning with the text
  Text,         // whole text of an edit box
  Number,       // a number, read within a range
  ItemIndex,    // index of the selected item, -1 for none
  Check,        // 1 ticked, 0 clear
  WholeNumber,  // a signed 32-bit whole number
};

struct MemberBinding {
  const char* name;
  int control;
  Exchange kind;
  std::string ViewMembers::*text = nullptr;
  std::int32_t ViewMembers::*number = nullptr;
  double ViewMembers::*real = nullptr;
  double minimum = 0.0;  // Number: the range, both ends included
  double maximum = 0.0;
};

std::span<const MemberBinding> memberTable();
// The binding of control id; nullptr when no member is bound to it.
const MemberBinding* findBinding(int control);

}  // namespace tecset
