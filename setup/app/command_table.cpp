/*
 * Maps command numbers to handlers on the view, the frame or the application. dispatchCommand
 * looks up the row, checks that the row's target is present and only then calls through its
 * function pointer.
 */
#include "command_table.h"

#include <array>

#include "main_frame.h"
#include "resources.h"
#include "tecset_app.h"
#include "tecset_view.h"

namespace tecset {

namespace {

// Each macro fills the last three fields of a row: VIEW(OnSendAll) gives the View target, the text
// "OnSendAll" and a lambda that calls it on to.view. The lambdas capture nothing, which lets them
// convert to plain function pointers.
#define VIEW(member) CommandTarget::View, #member, [](const CommandTargets& to) { to.view->member(); }
#define FRAME(member) CommandTarget::Frame, #member, [](const CommandTargets& to) { to.frame->member(); }
#define APP(member) CommandTarget::Application, #member, [](const CommandTargets& to) { to.app->member(); }

// The array's size is deduced from its rows, so a new command needs no count changed.
const std::array kCommands = {
    CommandRoute{ids::kAppExit, FRAME(OnAppExit)},
    CommandRoute{ids::kFileNew, APP(OnFileNew)},
    CommandRoute{ids::kFileOpen, APP(OnFileOpen)},
    CommandRoute{ids::kFileSave, APP(OnFileSave)},
    CommandRoute{ids::kFileSaveAs, APP(OnFileSaveAs)},
    CommandRoute{ids::kFilePrint, VIEW(OnFilePrint)},
    CommandRoute{ids::kFilePrintDirect, VIEW(OnFilePrintDirect)},
    CommandRoute{ids::kSettingsSendAll, VIEW(OnSendAll)},
    CommandRoute{ids::kSettingsCompare, VIEW(OnCompareWithBoard)},
    CommandRoute{ids::kSettingsUndoWrite, VIEW(OnUndoLastWrite)},
    CommandRoute{ids::kViewTrend, FRAME(OnViewTrend)},
    CommandRoute{ids::kViewRecordToFile, FRAME(OnRecordToFile)},
    CommandRoute{ids::kViewStopRecording, FRAME(OnStopRecording)},
    CommandRoute{ids::kTuningStepTest, FRAME(OnTuningStepTest)},
    CommandRoute{ids::kTuningAutotune, FRAME(OnTuningAutotune)},
    CommandRoute{ids::kPortMap, FRAME(OnPortMap)},
    CommandRoute{ids::kAppAbout, APP(OnAppAbout)},
};

#undef VIEW
#undef FRAME
#undef APP

}  // namespace

std::span<const CommandRoute> commandTable() { return kCommands; }

const CommandRoute* findCommandRoute(int command) {
  // The first match wins, so a second row with the same command would never be reached.
  for (const CommandRoute& route : kCommands) {
    if (route.command == command) return &route;
  }
  return nullptr;
}

bool dispatchCommand(int command, const CommandTargets& to) {
  const CommandRoute* route = findCommandRoute(command);
  if (route == nullptr) return false;
  // The lambdas dereference their target unchecked, so this test must come before the call.
  const bool present = route->target == CommandTarget::View    ? to.view != nullptr
                       : route->target == CommandTarget::Frame ? to.frame != nullptr
                                                               : to.app != nullptr;
  if (present) route->call(to);
  return present;
}

}  // namespace tecset
