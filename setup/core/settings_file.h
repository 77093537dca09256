// Settings files: the 29 settings that the TUNING, CALIBRATE and CONFIGURE
// group writes send, as plain UTF-8 text that a technician can read, compare
// and edit. TECSET keeps its document in one; kt246 backs a board up into one
// and restores or compares a board from one.
//
//   KT246 SETTINGS 1
//   # TUNING
//   1c = 25.00                         # FIXED SET TEMP.
//   2b = PID CONTROL                   # CONTROL TYPE
//   35 = on                            # CONTINUOUS
//
// The first line names the format and its version. Each setting has a line
// of its own: its write code, "=", and its value as the setup form shows it
// (list items by their text, switches on or off). "#" begins a comment, which
// runs to the end of the line; blank lines are allowed. A file may name only
// some of the settings. Anything else refuses the whole file: its line and
// the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "file_result.h"

namespace tecset {

inline constexpr char kSettingsFormat[] = "KT246 SETTINGS";
inline constexpr int kSettingsVersion = 1;
// Far beyond any settings file; a longer file is none.
inline constexpr std::size_t kSettingsFileLimit = 1 << 20;

// The rows a settings file holds: those of the three group writes, in the
// order TUNING, CALIBRATE, CONFIGURE, each group in its write order.
std::span<const Register> SettingRows();

struct Setting {
  const Register* row;
  std::int32_t raw;  // the value the group write sends
};
// Settings in the order of SettingRows, each row at most once.
using Settings = std::vector<Setting>;

// Why a file's text is refused: the line (1 for the first) and the reason.
struct SettingsRefusal {
  int line = 0;
  std::string reason;
};

// The settings that a file's text names; nothing, with the refusal, when
// the text is not a settings file or any of its lines is wrong.
std::optional<Settings> ParseSettings(std::string_view text, SettingsRefusal& refusal);

// A value as a settings file holds it; nothing for a value that the file
// could not be read back with (ReadsBack: a list index outside its list, a
// fiftieths value beyond what the form shows).
std::optional<std::string> SettingValueText(const Register& row, std::int32_t raw);

// The text of a settings file that holds settings, every value of which has
// a text.
std::string SettingsText(const Settings& settings);

// A settings file read from the disk.
struct SettingsFileRead {
  kt246files::FileResult file;       // how reading went
  bool empty = false;                // the file holds nothing at all
  std::optional<Settings> settings;  // the file read, not empty, and a settings file
  SettingsRefusal refusal;           // why not, when the file is neither empty nor one
};
SettingsFileRead ReadSettingsFile(const std::string& path);
// Why what was read is no settings file, in words: why the file could not be
// read ("the file or its folder does not exist", "it is too large to be a
// settings file") or the refusal ("line 3: no setting has the code "1a"").
// Empty for a settings file or an empty file.
std::string SettingsFileProblem(const SettingsFileRead& read);

// May a settings file take the place of what is at path? The one verdict
// that TECSET's Save and kt246 backup phrase each in their own words.
enum class Replacing {
  Allowed,      // nothing is there, an empty file or a settings file
  NotSettings,  // a file that holds something else: TECSET asks, kt246 refuses
  Refused,      // nothing can be written there: a folder, a device, a pipe, a read-only file
};
struct ReplaceVerdict {
  Replacing replacing = Replacing::Allowed;
  kt246files::FileResult file;  // why not, when Refused
  std::string reason;           // why not, in words, when not Allowed
};
ReplaceVerdict JudgeSettingsFileTarget(const std::string& path);

}  // namespace tecset
