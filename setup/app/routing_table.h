// The routing table of the form: which notification of which source reaches
// which handler of the view, in message-map order.
#pragma once

#include <span>

namespace tecset {

class CTECSETView;

enum class Notify {
  Clicked,    // a button or check box clicked
  Activated,  // a list's selection changed by the user (mouse or keyboard)
  Timer,      // the view's window timer with this id expired
  Command,    // a menu or accelerator command
};

struct Route {
  int source;  // control id, timer id or command id
  Notify notify;
  const char* handler;
  void (*call)(CTECSETView& view, int source);
};

std::span<const Route> routingTable();

}  // namespace tecset
