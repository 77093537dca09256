#include "port_map_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kt246 {
namespace {

namespace fs = std::filesystem;

std::string mapLineFor(int com, const std::string& device) { return comName(com) + " = " + device; }

// Adds the sound lines of a map file to map, and the others to its skipped
// lines; a second line for a port in one file is skipped too.
void readMapFile(const std::string& file, MapSource source, PortMap& map) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) map.unreadable.push_back(file + ": " + std::strerror(errno));
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    map.unreadable.push_back(file + ": not a regular file");
    ::close(fd);
    return;
  }
  int firstLine[kHighestComNumber + 1] = {};
  forEachMapLine(fd, [&](const MapLine& line, int number, std::string_view text) {
    if (line.kind == MapLine::Bad) {
      map.skipped.push_back({file, number, std::string(text), line.problem});
    } else if (line.kind == MapLine::Entry && firstLine[line.com] != 0) {
      map.skipped.push_back({file, number, std::string(text),
                             comName(line.com) + " is mapped already on line " + std::to_string(firstLine[line.com])});
    } else if (line.kind == MapLine::Entry) {
      firstLine[line.com] = number;
      map.entries.push_back({line.com, std::string(line.device), source, file, number});
    }
    return true;
  });
  ::close(fd);
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes text to a new file beside target, flushes it and renames it over
// target; empty on success, else why not.
std::string replaceFile(const fs::path& target, const std::string& text, mode_t mode) {
  std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return systemError("cannot make a file in " + target.parent_path().string());
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  std::string error;
  if (written != text.size()) {
    error = systemError("cannot write " + name);
  } else if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    error = systemError("cannot flush " + name);
  }
  if (::close(fd) != 0 && error.empty()) error = systemError("cannot write " + name);
  if (error.empty() && ::rename(name.c_str(), target.c_str()) != 0) error = systemError("cannot replace " + target.string());
  if (!error.empty()) {
    ::unlink(name.c_str());
    return error;
  }
  // The rename itself lasts once the folder is flushed.
  const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace

std::string comName(int com) { return "COM" + std::to_string(com); }

const MapEntry* PortMap::find(int com) const {
  for (const MapEntry& entry : entries) {
    if (entry.com == com) return &entry;
  }
  return nullptr;
}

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

MapChange changeUserMap(int com, const std::string& device) {
  MapChange change;
  char file[PATH_MAX];
  if (!userMapFile(file, sizeof file)) {
    change.error = "no user's map file: neither XDG_CONFIG_HOME nor HOME is set";
    return change;
  }
  change.file = file;
  if (com < 1 || com > kHighestComNumber) {
    change.error = "no port COM1 to COM255";
    return change;
  }
  const std::string newLine = mapLineFor(com, device);
  if (!device.empty()) {
    const MapLine parsed = parseMapLine(newLine);
    if (device.size() > kLongestMapLine / 2 || device.find('\n') != std::string::npos ||
        parsed.kind != MapLine::Entry || parsed.device != device) {
      change.error = "\"" + device + "\" cannot stand in a map line: a device is a path beginning with /, "
                     "without blanks at its ends or \" #\"";
      return change;
    }
  }

  // A map file that is a symbolic link (kept with other settings elsewhere)
  // stays one: the file it names is replaced.
  std::error_code error;
  fs::path target = file;
  if (fs::is_symlink(target, error) && fs::exists(target, error)) target = fs::canonical(target, error);
  mode_t mode = 0644;
  std::vector<std::string> lines;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
    std::ifstream in(target);
    if (!in) {
      change.error = systemError("cannot read " + target.string());
      return change;
    }
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (in.bad()) {
      change.error = systemError("cannot read " + target.string());
      return change;
    }
  } else if (errno != ENOENT) {
    change.error = systemError("cannot read " + target.string());
    return change;
  } else if (!device.empty()) {
    lines = {"# COM ports of the KT246 programs: COMn = device. Written by kt246 ports",
             "# and TECSET's Port Map; comments and other lines are kept."};
  }

  std::vector<std::string> result;
  bool placed = device.empty();
  for (std::string& line : lines) {
    const MapLine parsed = line.size() <= kLongestMapLine ? parseMapLine(line) : MapLine{};
    if (parsed.com != com) {
      result.push_back(std::move(line));
    } else if (!placed) {
      result.push_back(newLine);
      placed = true;
    }
  }
  if (!placed) result.push_back(newLine);
  if (result.size() == lines.size() && std::equal(result.begin(), result.end(), lines.begin())) {
    change.done = true;  // nothing to change
    return change;
  }

  fs::create_directories(target.parent_path(), error);
  if (error) {
    change.error = "cannot make " + target.parent_path().string() + ": " + error.message();
    return change;
  }
  std::ostringstream text;
  for (const std::string& line : result) text << line << '\n';
  change.error = replaceFile(target, text.str(), mode);
  change.done = change.error.empty();
  return change;
}

}  // namespace kt246
