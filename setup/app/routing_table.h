// The routing table of the form: which notification of which control or
// timer reaches which handler of the view. The menu's commands have a table
// of their own (command_table.h).
#pragma once

#include <span>

namespace tecset {

class CTECSETView;

enum class Notify {
  Clicked,    // a button or check box clicked
  Activated,  // a list's selection changed by the user (mouse or keyboard)
  Timer,      // the view's window timer with this id expired
};

struct Route {
  int source;  // control id or timer id
  Notify notify;
  const char* handler;
  void (*call)(CTECSETView& view, int source);
};

std::span<const Route> routingTable();

}  // namespace tecset
