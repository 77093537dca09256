// The shell's resources as data: the string table, menu 128, accelerator
// table 128, the about box (dialog 100) and the window-menu prompts.
#pragma once

#include <QKeyCombination>
#include <QString>
#include <span>

namespace tecset {

// Ids of the shell's resources and commands: the string table's keys, the
// menu's and the accelerators' commands, the status bar and its panes.
namespace ids {
inline constexpr int kMainResource = 128;  // document string, menu, accelerators, icon
inline constexpr int kAboutDialog = 100;
inline constexpr int kSetupForm = 101;
inline constexpr int kAppName = 57344;
inline constexpr int kIdleMessage = 57345;
inline constexpr int kIndicatorCaps = 59137;
inline constexpr int kIndicatorNum = 59138;
inline constexpr int kIndicatorScrl = 59139;
inline constexpr int kStatusBar = 59393;

inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFileMruFile1 = 57616;  // Open Recent: the recent-file list
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
// The Settings menu's commands on the board.
inline constexpr int kSettingsSendAll = 32810;
inline constexpr int kSettingsCompare = 32811;
inline constexpr int kSettingsUndoWrite = 32812;

// The View menu: the trend and the recording to a file.
inline constexpr int kViewTrend = 32900;
inline constexpr int kViewRecordToFile = 32901;
inline constexpr int kViewStopRecording = 32902;
// Texts of the trend and the recording.
inline constexpr int kRecordingPane = 32910;
inline constexpr int kRecordStartFailed = 32911;
inline constexpr int kRecordWriteFailed = 32912;
inline constexpr int kExportFailed = 32913;
inline constexpr int kSaveImageFailed = 32914;

// The Tuning menu, and the texts of its windows.
inline constexpr int kTuningStepTest = 32930;
inline constexpr int kTuningAutotune = 32931;
inline constexpr int kTrialsExportFailed = 32932;

// The Port menu.
inline constexpr int kPortMap = 32820;
}  // namespace ids

struct StringResource {
  int id;
  const char* text;
};

// The string table; a prompt holds the status-bar text, "\n", the short name.
std::span<const StringResource> stringTable();
// The text of string id; empty when the table has none.
QString loadString(int id);
// The part of a prompt string shown in the status bar.
QString promptOf(int id);

// The document string splits into the frame title and the document name.
QString frameTitle();
QString documentName();

struct MenuItem {
  const char* popup;  // the menu the item belongs to
  const char* text;   // nullptr for a separator
  int command;        // 0 for a separator
};
// Menu 128, item by item in menu order.
std::span<const MenuItem> mainMenu();

struct Accelerator {
  QKeyCombination keys;
  int command;
};
// Accelerator table 128 in table order.
std::span<const Accelerator> acceleratorTable();

struct DialogItem {
  enum Kind { Icon, Text, DefaultButton } kind;
  int id;  // -1 for an item without id
  const char* text;
  int x, y, w, h;  // dialog units
};
struct DialogTemplate {
  const char* caption;
  int w, h;  // dialog units
  std::span<const DialogItem> items;
};
// Dialog 100, the about box.
const DialogTemplate& aboutDialog();

}  // namespace tecset
