/*
 * Keeps a board's settings as files named by time. KeepBackup sorts out what a settings file can
 * hold, makes the folder, picks a free name, writes, and prunes old backups only after the write
 * succeeded. Pruning goes by the names alone: Stamp and kStampShape have to agree, or new backups
 * would no longer be recognised and would pile up.
 */
#include "board_backup.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "replacement_file.h"
#include "text_file.h"

namespace tecset {
namespace {

using kt246files::FileResult;
using kt246files::FileStatus;

// "2026-03-01_14-02-11.250_": fixed width, so that names sort by time.
constexpr std::string_view kStampShape = "dddd-dd-dd_dd-dd-dd.ddd_";

// An empty HOME counts as unset; the password database is asked next, and the root folder is the
// last resort.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
  return "/";
}

// Makes folder and the folders above it; the state folder is the user's own.
FileResult MakeFolders(const std::string& folder) {
  // Cuts the path at each slash and at its end, starting past the leading one: /a/b makes /a, then
  // /a/b.
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return {FileStatus::SystemError, errno};
  }
  // EEXIST also comes for a plain file of that name, so stat has to confirm that a folder is
  // there.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return {FileStatus::SystemError, errno};
  if (!S_ISDIR(st.st_mode)) return {FileStatus::SystemError, ENOTDIR};
  return {};
}

// The port as part of a file's name: letters and digits, every other run one "-".
std::string PortPart(std::string_view port) {
  // A "-" is added only after a letter or digit, so /dev/ttyUSB0 becomes dev-ttyUSB0.
  std::string part;
  for (const char c : port) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      part += c;
    } else if (!part.empty() && part.back() != '-') {
      part += '-';
    }
  }
  while (!part.empty() && part.back() == '-') part.pop_back();
  return part.empty() ? "no-port" : part;
}

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

std::string Stamp(std::chrono::system_clock::time_point when) {
  const std::tm local = LocalTime(when);
  char text[40];
  // strftime knows no fractions of a second, so the milliseconds are added by hand, zero-padded to
  // keep the width: 7 ms gives ".007_".
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  std::snprintf(text + length, sizeof text - length, ".%03d_", static_cast<int>(ms));
  return text;
}

bool IsBackupName(std::string_view name) {
  // The length test keeps name[i] in the loop below within bounds.
  if (name.size() <= kStampShape.size() || !name.ends_with(kSettingsExtension)) return false;
  for (std::size_t i = 0; i < kStampShape.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
    if (kStampShape[i] == 'd' ? !digit : name[i] != kStampShape[i]) return false;
  }
  return true;
}

// Removes the oldest backups in folder beyond the newest keep; files of
// other names are left alone.
void RemoveOldest(const std::string& folder, std::size_t keep) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsBackupName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (names.size() <= keep) return;
  std::sort(names.begin(), names.end());
  // With 52 names and keep at 50, the loop ends at i = 2 and the first two go. The count covers
  // the backups of all ports, which share the folder.
  for (std::size_t i = 0; i + keep < names.size(); ++i) ::unlink((folder + "/" + names[i]).c_str());
}

}  // namespace

std::string BackupFolder() {
  // A relative XDG_STATE_HOME is ignored, as the base directory rules say.
  const char* state = std::getenv("XDG_STATE_HOME");
  const std::string base = state != nullptr && state[0] == '/' ? state : HomeFolder() + "/.local/state";
  return base + "/kt246/backups";
}

// Stops at the first failure and leaves the settings read so far in place. Each setting points at
// its row in SettingRows(), and ValueIn later compares those addresses.
BoardReading ReadBoardSettings(const ReadSetting& read) {
  BoardReading reading;
  for (const Register& row : SettingRows()) {
    const std::optional<std::int32_t> raw = read(row);
    if (!raw) {
      reading.failedRow = &row;
      break;
    }
    reading.settings.push_back({&row, *raw});
  }
  return reading;
}

Backup KeepBackup(const Settings& board, std::string_view port, std::chrono::system_clock::time_point now) {
  Backup backup;
  Settings kept;
  for (const Setting& setting : board) {
    if (SettingValueText(*setting.row, setting.raw)) {
      kept.push_back(setting);
    } else {
      backup.unkept.push_back(setting.row);
    }
  }
  const std::string folder = BackupFolder();
  // On a failure here the caller gets the reason in file, while path is still empty.
  backup.file = MakeFolders(folder);
  if (!backup.file.ok()) return backup;

  // Two backups within a millisecond get a number; it sorts after the first.
  const std::string stem = folder + "/" + Stamp(now) + PortPart(port);
  backup.path = stem + kSettingsExtension;
  // A dot sorts before an underscore in ASCII, so COM1.tecset comes before COM1_2.tecset.
  for (int n = 2; kt246files::PathExists(backup.path); ++n) backup.path = stem + "_" + std::to_string(n) + kSettingsExtension;

  char when[32];
  const std::tm local = LocalTime(now);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  const std::string note = "The settings the board on " + std::string(port) + " held at " + when + ".";
  backup.file = kt246files::WriteFileAtomically(backup.path, SettingsText(kept, note));
  if (backup.file.ok()) RemoveOldest(folder, kBackupsKept);
  return backup;
}

std::string ClockText(std::chrono::system_clock::time_point when) {
  const std::tm local = LocalTime(when);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace tecset
