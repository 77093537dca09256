/*
 * Gathers the whole port map in memory for display and rewrites single ports in the user's map
 * file. readPortMap adds entries in order of precedence, environment, user's file, system's file,
 * so PortMap::find needs only the first match to agree with resolveComPort. Lines that are not
 * sound and files that cannot be read are kept beside the entries for reporting. changeUserMap
 * edits the file as a list of lines, so comments and the lines of other ports survive.
 */
#include "port_map_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "replacement_file.h"
#include "text_file.h"

namespace kt246 {
namespace {

namespace fs = std::filesystem;

// Gives "COM3 = /dev/ttyUSB0", the form parseMapLine reads back.
std::string mapLineFor(int com, const std::string& device) { return comName(com) + " = " + device; }

// Adds the sound lines of a map file to map, and the others to its skipped
// lines; a second line for a port in one file is skipped too.
void readMapFile(const std::string& file, MapSource source, PortMap& map) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // Having no map file is normal and goes unreported; other failures, such as missing
    // permission, are noted for the user.
    if (errno != ENOENT && errno != ENOTDIR) {
      map.unreadable.push_back(file + ": " + kt246files::FileReason({kt246files::FileStatus::SystemError, errno}));
    }
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    map.unreadable.push_back(file + ": " + kt246files::FileReason(kt246files::RegularFileOnly(info.st_mode)));
    ::close(fd);
    return;
  }
  // Indexed by COM number. 0 means no line seen yet, which works because line numbers start at 1.
  int firstLine[kHighestComNumber + 1] = {};
  forEachMapLine(fd, [&](const MapLine& line, int number, std::string_view text) {
    if (line.kind == MapLine::Bad) {
      // The text and the device below are copied into strings, since the views point into the
      // reader's buffer and the next line overwrites it.
      map.skipped.push_back({file, number, std::string(text), line.problem});
    } else if (line.kind == MapLine::Entry && firstLine[line.com] != 0) {
      map.skipped.push_back({file, number, std::string(text),
                             comName(line.com) + " is mapped already on line " + std::to_string(firstLine[line.com])});
    } else if (line.kind == MapLine::Entry) {
      firstLine[line.com] = number;
      map.entries.push_back({line.com, std::string(line.device), source, file, number});
    }
    // Goes on to the end of the file, unlike the look-up in resolveComPort, so that later
    // duplicates and bad lines are found too.
    return true;
  });
  ::close(fd);
}

// Far beyond any map a person keeps; a larger file is none.
constexpr std::size_t kLongestMapFile = 1 << 20;

std::string failure(const std::string& what, const kt246files::FileResult& result) {
  return what + ": " + kt246files::FileReason(result);
}

}  // namespace

std::string comName(int com) { return "COM" + std::to_string(com); }

const MapEntry* PortMap::find(int com) const {
  for (const MapEntry& entry : entries) {
    // The pointer leads into entries and is void once that vector grows or the map goes away.
    if (entry.com == com) return &entry;
  }
  return nullptr;
}

// Expects com to be 1 or more. An unmapped COM3 gives /dev/ttyS2.
std::string PortMap::deviceOf(int com) const {
  if (const MapEntry* entry = find(com)) return entry->device;
  return "/dev/ttyS" + std::to_string(com - 1);
}

PortMap readPortMap() {
  PortMap map;
  for (int com = 1; com <= kHighestComNumber; ++com) {
    const std::string variable = "KT246_" + comName(com);
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && value[0] != '\0') map.entries.push_back({com, value, MapSource::Environment, variable, 0});
  }
  char file[PATH_MAX];
  if (userMapFile(file, sizeof file)) {
    map.userFile = file;
    readMapFile(map.userFile, MapSource::UserFile, map);
  }
  // Read last, so its entries lose to those for the same port from the environment or the user's
  // file.
  readMapFile(kSystemMapFile, MapSource::SystemFile, map);
  return map;
}

std::string originText(const MapEntry& entry) {
  switch (entry.source) {
    case MapSource::Environment: return entry.origin;
    case MapSource::UserFile:
    case MapSource::SystemFile: return entry.origin + " line " + std::to_string(entry.line);
    case MapSource::Default: break;
  }
  return "default";
}

// Sets the device of one port, or removes its mapping when device is empty. The outcome is in the
// result: done on success, otherwise error with the reason.
MapChange changeUserMap(int com, const std::string& device) {
  MapChange change;
  char file[PATH_MAX];
  if (!userMapFile(file, sizeof file)) {
    change.error = "no user's map file: neither XDG_CONFIG_HOME nor HOME is set";
    return change;
  }
  change.file = file;
  // The lower limit also protects the file: blank lines and comments parse with com 0, so a change
  // for port 0 would match and drop them.
  if (com < 1 || com > kHighestComNumber) {
    change.error = "no port COM1 to COM255";
    return change;
  }
  const std::string newLine = mapLineFor(com, device);
  if (!device.empty()) {
    // The finished line is parsed back and must yield the same device. "/dev/tty #1" would come
    // back as "/dev/tty" because " #" starts a comment, so it is refused.
    const MapLine parsed = parseMapLine(newLine);
    // Half the longest line, 2048 characters, leaves ample room for "COM255 = ". The newline needs
    // its own test, since parseMapLine does not treat it as the end of a line.
    if (device.size() > kLongestMapLine / 2 || device.find('\n') != std::string::npos ||
        parsed.kind != MapLine::Entry || parsed.device != device) {
      change.error = "\"" + device + "\" cannot stand in a map line: a device is a path beginning with /, "
                     "without blanks at its ends or \" #\"";
      return change;
    }
  }

  // A map file that is a symbolic link (kept with other settings elsewhere)
  // stays one: the file it names is replaced. What is no file, or one that
  // is read-only, is refused before anything opens it.
  if (const auto replaceable = kt246files::CheckReplaceable(file); !replaceable.ok()) {
    change.error = failure("cannot write " + change.file, replaceable);
    return change;
  }
  std::vector<std::string> lines;
  std::string text;
  if (const auto read = kt246files::ReadTextFile(file, kLongestMapFile, text); read.ok()) {
    for (std::size_t at = 0; at < text.size();) {
      // The last line may lack its newline. "a\nb" and "a\nb\n" both give two lines, with no empty
      // one at the end.
      const std::size_t end = std::min(text.find('\n', at), text.size());
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  } else if (read.status != kt246files::FileStatus::SystemError || read.systemError != ENOENT) {
    change.error = failure("cannot read " + change.file, read);
    return change;
  } else if (!device.empty()) {
    // The heading goes only into a new file, and only when a mapping is being added.
    lines = {"# COM ports of the KT246 programs: COMn = device. Written by kt246 ports",
             "# and TECSET's Port Map; comments and other lines are kept."};
  }

  std::vector<std::string> result;
  // For a removal the line counts as placed from the start, so the port's lines are dropped and
  // nothing is put in their stead.
  bool placed = device.empty();
  for (std::string& line : lines) {
    // An overlong line is treated as blank, so it belongs to no port and is kept.
    const MapLine parsed = line.size() <= kLongestMapLine ? parseMapLine(line) : MapLine{};
    if (parsed.com != com) {
      result.push_back(std::move(line));
    } else if (!placed) {
      result.push_back(newLine);
      placed = true;
    }
  }
  // No line named the port before, so the new one goes at the end.
  if (!placed) result.push_back(newLine);
  if (result.size() == lines.size() && std::equal(result.begin(), result.end(), lines.begin())) {
    change.done = true;  // nothing to change
    return change;
  }

  const fs::path folder = fs::path(change.file).parent_path();
  std::error_code error;
  // Folders that exist already are no error; on a first use this makes the kt246 folder.
  fs::create_directories(folder, error);
  if (error) {
    change.error = failure("cannot make " + folder.string(), {kt246files::FileStatus::SystemError, error.value()});
    return change;
  }
  std::string newText;
  // Each line gets a newline, including a last one that had none.
  for (const std::string& line : result) newText += line + '\n';
  if (const auto written = kt246files::WriteFileAtomically(change.file, newText); !written.ok()) {
    change.error = failure("cannot write " + change.file, written);
    return change;
  }
  change.done = true;
  return change;
}

}  // namespace kt246
