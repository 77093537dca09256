// Form template 101: the 104 controls of the setup form in template order,
// which is also the tab order. Positions and sizes are in dialog units.
#pragma once

#include <span>

#include "control_ids.h"

namespace tecset {

enum class ControlKind { Edit, Button, Check, Lamp, Label, Group, List, Progress };

// Style notes of a control.
namespace style {
inline constexpr unsigned Plain = 0;
inline constexpr unsigned Disabled = 1u << 0;    // disabled when the form is created
inline constexpr unsigned Password = 1u << 1;    // typed characters are masked
inline constexpr unsigned LogBox = 1u << 2;      // multi-line, vertical scroll bar, no wrapping
inline constexpr unsigned Borderless = 1u << 3;  // the status line
inline constexpr unsigned Sorted = 1u << 4;      // list kept in sorted order
}  // namespace style

struct ControlTemplate {
  int id;  // -1: a label or group box without id
  ControlKind kind;
  const char* text;  // caption; nullptr for edit boxes, lists and the progress bar
  int x, y, w, h;
  // The view member bound to the control and the handler of its
  // notification, by name; nullptr for none. The member table and the
  // routing table carry out what these name.
  const char* member;
  const char* handler;
  unsigned style;
  const char* accessibleName;  // for edit boxes and lists: the caption beside them
};

inline constexpr int kFormWidthDu = 593;
inline constexpr int kFormHeightDu = 563;

std::span<const ControlTemplate> formTemplate();
// The row of control id; nullptr when the template has no such control.
const ControlTemplate* findControl(int id);

}  // namespace tecset
