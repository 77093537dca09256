// The commands of the menu and of the accelerator table: which of the view,
// the frame and the application takes each, and its handler. One table, one
// dispatch: a new menu's commands are rows here.
#pragma once

#include <span>

namespace tecset {

class CMainFrame;
class CTECSETApp;
class CTECSETView;

enum class CommandTarget { View, Frame, Application };

// Whatever takes commands; the application is missing for a frame made on
// its own (tests), and its commands then do nothing.
struct CommandTargets {
  CTECSETView* view;
  CMainFrame* frame;
  CTECSETApp* app;
};

struct CommandRoute {
  int command;
  CommandTarget target;
  const char* handler;
  void (*call)(const CommandTargets& to);
};

std::span<const CommandRoute> commandTable();
// The route of command; nullptr for a command that nothing takes (the
// accelerators of the edit keys).
const CommandRoute* findCommandRoute(int command);
// Carries out command on its target; false when it has no route or its
// target is missing.
bool dispatchCommand(int command, const CommandTargets& to);

}  // namespace tecset
