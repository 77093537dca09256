/*
 * Holds the shell's texts, menu, shortcuts and about box as constant tables and hands them out as
 * views or looked-up strings. The tables are tied together only by command ids: a menu item, its
 * shortcut and its status-bar prompt share one number. String lookups go through loadString, and
 * the prompt, frame title and document name are cut from its result at the line break. Nothing
 * here changes at run time, so the order of calls does not matter.
 */
#include "resources.h"

#include <array>

namespace tecset {

namespace {

// STRINGTABLE
constexpr std::array kStrings = {
    StringResource{128, "KT246 REVD \n  TEC CONTROL SETUP PROGRAM"},
    StringResource{32820, "Show the serial devices present and assign one to a COM port\nPort Map"},
    StringResource{57344, "KT246 REV D SETUP FOR TEC CONTROL"},
    StringResource{57345, "Ready"},
    // Prompts of the Settings menu.
    StringResource{32810, "Send the TUNING, CALIBRATE and CONFIGURE settings to the board\nSend All"},
    StringResource{32811, "Compare the board's settings with the form's\nCompare"},
    StringResource{32812, "Put back the settings the board held before the last write to it\nUndo Last Write"},
    StringResource{57601, "Open a settings file and show its settings in the form\nOpen"},
    StringResource{57603, "Save the form's settings in the settings file\nSave"},
    StringResource{57604, "Save the form's settings in a settings file of another name\nSave As"},
    StringResource{57616, "Open a settings file opened or saved lately\nOpen Recent"},
    StringResource{57607, "Print the settings sheet\nPrint"},
    StringResource{57664, "Display program information, version number and copyright\nAbout"},
    StringResource{57665, "Quit the application; prompts to save documents\nExit"},
    StringResource{32900, "Show the trend of the live readings\nTrend"},
    StringResource{32901, "Record every sampling pass to a CSV file\nRecord to File"},
    StringResource{32902, "Stop recording to the file\nStop Recording"},
    StringResource{32930, "Step the set point and measure how the loop answers\nStep Test"},
    StringResource{32931, "Find the loop's settings by a relay around the set point\nAutotune"},
    StringResource{32932, "Cannot export the trials to %1: %2."},
    StringResource{32910, "Recording to %1"},
    StringResource{32911, "Cannot record to %1: %2."},
    StringResource{32912, "Recording to %1 stopped: %2."},
    StringResource{32913, "Cannot export to %1: %2."},
    StringResource{32914, "Cannot save the image to %1: %2."},
    StringResource{59137, "CAP"},
    StringResource{59138, "NUM"},
    StringResource{59139, "SCRL"},
    // Prompts of the window menu: 61184 + (system command - 0xF000) / 16.
    StringResource{61184, "Change the window size"},
    StringResource{61185, "Change the window position"},
    StringResource{61186, "Reduce the window to an icon"},
    StringResource{61187, "Enlarge the window to full size"},
    StringResource{61190, "Close the active window and prompts to save the documents"},
    StringResource{61202, "Restore the window to normal size"},
    // The form's validation messages.
    StringResource{61712, "Please enter an integer."},
    StringResource{61713, "Please enter a number."},
    StringResource{61715, "Please enter a number between %1 and %2."},
};

// MENU 128
constexpr std::array kMenu = {
    MenuItem{"&File", nullptr, 0},  // the menu begins with a separator line
    MenuItem{"&File", "E&xit", ids::kAppExit},
    MenuItem{"&Settings", "&Open...\tCtrl+O", ids::kFileOpen},
    MenuItem{"&Settings", "Open &Recent", ids::kFileMruFile1},  // a submenu of the recent files
    MenuItem{"&Settings", "&Save\tCtrl+S", ids::kFileSave},
    MenuItem{"&Settings", "Save &As...", ids::kFileSaveAs},
    MenuItem{"&Settings", "&Print...\tCtrl+P", ids::kFilePrint},
    MenuItem{"&Settings", nullptr, 0},
    MenuItem{"&Settings", "Se&nd All to Board", ids::kSettingsSendAll},
    MenuItem{"&Settings", "&Compare with Board", ids::kSettingsCompare},
    MenuItem{"&Settings", "&Undo Last Write to Board", ids::kSettingsUndoWrite},
    MenuItem{"&View", "&Trend\tCtrl+T", ids::kViewTrend},
    MenuItem{"&View", "Record to File...", ids::kViewRecordToFile},
    MenuItem{"&View", "Stop Recording", ids::kViewStopRecording},
    MenuItem{"&Tuning", "&Step Test...", ids::kTuningStepTest},
    MenuItem{"&Tuning", "&Autotune...", ids::kTuningAutotune},
    MenuItem{"&Port", "Port &Map...", ids::kPortMap},
    MenuItem{"&Help", "&About KT246...", ids::kAppAbout},
};

// ACCELERATORS 128
constexpr std::array kAccelerators = {
    Accelerator{Qt::CTRL | Qt::Key_N, ids::kFileNew},
    Accelerator{Qt::CTRL | Qt::Key_O, ids::kFileOpen},
    Accelerator{Qt::CTRL | Qt::Key_S, ids::kFileSave},
    Accelerator{Qt::CTRL | Qt::Key_P, ids::kFilePrint},
    Accelerator{Qt::CTRL | Qt::Key_Z, ids::kEditUndo},
    Accelerator{Qt::CTRL | Qt::Key_X, ids::kEditCut},
    Accelerator{Qt::CTRL | Qt::Key_C, ids::kEditCopy},
    Accelerator{Qt::CTRL | Qt::Key_V, ids::kEditPaste},
    Accelerator{Qt::ALT | Qt::Key_Backspace, ids::kEditUndo},
    Accelerator{Qt::SHIFT | Qt::Key_Delete, ids::kEditCut},
    Accelerator{Qt::CTRL | Qt::Key_Insert, ids::kEditCopy},
    Accelerator{Qt::SHIFT | Qt::Key_Insert, ids::kEditPaste},
    Accelerator{QKeyCombination(Qt::Key_F6), ids::kNextPane},
    Accelerator{Qt::SHIFT | Qt::Key_F6, ids::kPrevPane},
    Accelerator{Qt::CTRL | Qt::Key_T, ids::kViewTrend},
};

// DIALOG 100
constexpr std::array kAboutItems = {
    DialogItem{DialogItem::Icon, -1, nullptr, 11, 17, 20, 20},
    DialogItem{DialogItem::Text, -1, "KT246", 40, 10, 119, 8},
    DialogItem{DialogItem::DefaultButton, 1, "OK", 178, 7, 50, 14},
};
// The template only views kAboutItems, which is static and therefore stays valid as long as the
// template does. Item positions must fit its 235 by 55 dialog units: the OK button, for example,
// starts at x 178 and is 50 wide, so it ends at 228.
const DialogTemplate kAbout{"About KT246", 235, 55, kAboutItems};

}  // namespace

// The span borrows the static array, so callers may keep it without copying. The entries are
// grouped by subject and not sorted by id, which rules out a binary search over them.
std::span<const StringResource> stringTable() { return kStrings; }

// Texts with %1 and %2 come back with the placeholders still in them; the caller fills them with
// arg(), as for 32911, where %1 is the file and %2 the reason.
QString loadString(int id) {
  // A linear search in which the first match wins: a second entry with the same id would never be
  // found.
  for (const auto& s : kStrings) {
    // Latin-1 turns each byte into one character. The texts in the table are plain ASCII; a
    // character stored as several UTF-8 bytes would come out as several wrong ones.
    if (s.id == id) return QString::fromLatin1(s.text);
  }
  // An unknown id gives an empty string and no error, and promptOf passes that on as an empty
  // prompt.
  return {};
}

// For 57601 this gives "Open a settings file and show its settings in the form" and drops "Open",
// the part after the line break. A text without a line break, such as "Ready", comes back whole.
QString promptOf(int id) { return loadString(id).section(QLatin1Char('\n'), 0, 0); }

// Field 0 of string 128. section() does not trim, so the blank before the line break stays at the
// end of the title.
QString frameTitle() { return loadString(ids::kMainResource).section(QLatin1Char('\n'), 0, 0); }
// Field 1 of the same string, with the two blanks that follow the line break still in front.
QString documentName() { return loadString(ids::kMainResource).section(QLatin1Char('\n'), 1, 1); }

// Items of one popup stand together and repeat its name. A separator has a null text, so test for
// that before making a string of it. The shortcut after the tab in a text is only a label; the key
// itself is in kAccelerators, and the two must be changed together.
std::span<const MenuItem> mainMenu() { return kMenu; }
// A command can appear twice, as undo does with Ctrl+Z and Alt+Backspace, so a search by command
// may find more than one key.
std::span<const Accelerator> acceleratorTable() { return kAccelerators; }
const DialogTemplate& aboutDialog() { return kAbout; }

}  // namespace tecset
