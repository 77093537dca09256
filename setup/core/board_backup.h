// What a board held, kept before a bulk write: its 29 settings read and
// written as a settings file into the user's state folder,
// $XDG_STATE_HOME/kt246/backups (~/.local/state/kt246/backups), named by the
// local date and time and the port:
//
//   2026-03-01_14-02-11.250_COM1.tecset
//
// The last 50 are kept; each new one removes the oldest beyond them. TECSET
// and kt246 take one before every write of many settings, and TECSET undoes
// its last write from one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_result.h"
#include "settings_file.h"

namespace tecset {

inline constexpr char kSettingsExtension[] = ".tecset";
inline constexpr std::size_t kBackupsKept = 50;

// The folder the backups go into: $XDG_STATE_HOME/kt246/backups when that
// variable holds an absolute path, else $HOME/.local/state/kt246/backups.
std::string BackupFolder();

// The board's settings, read one transaction per setting in the order of
// SettingRows(); the first read that fails ends the reading.
struct BoardReading {
  Settings settings;
  const Register* failedRow = nullptr;  // the read that failed
  bool ok() const { return failedRow == nullptr; }
};
// read makes one transaction and gives the raw value, or nothing when it failed.
using ReadSetting = std::function<std::optional<std::int32_t>(const Register& row)>;
BoardReading ReadBoardSettings(const ReadSetting& read);

// A backup written, or why not.
struct Backup {
  kt246files::FileResult file;
  std::string path;  // the backup's file
  // Settings whose value no settings file can hold (a list index outside its
  // list): the backup keeps all the others.
  std::vector<const Register*> unkept;
};

// Writes board as a new backup of the board on port (its name becomes part
// of the file's), then removes the oldest backups beyond kBackupsKept.
Backup KeepBackup(const Settings& board, std::string_view port,
                  std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The local time of day as HH:MM:SS, for the texts that name when something happened.
std::string ClockText(std::chrono::system_clock::time_point when);

}  // namespace tecset
