/*
 * Turns COM names and map lines into device paths, using buffers of fixed size and no exceptions.
 * resolveComPort asks the environment, then the user's file, then the system's file, and stops at
 * the first that maps the port; the built-in default comes last. Files are read through
 * MapLineReader, whose lines parseMapLine takes apart without copying. The resulting views
 * therefore hold only until the next line is read, and a device must be copied out before then.
 */
#include "port_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "network_address.h"

namespace kt246 {
namespace {

// Nothing here throws (the library builds this file without exceptions):
// string_view's substr would.
std::string_view head(std::string_view text, std::size_t length) {
  return std::string_view(text.data(), length < text.size() ? length : text.size());
}
// The limit matters: remove_prefix with more than the view holds is undefined.
std::string_view tail(std::string_view text, std::size_t from) {
  text.remove_prefix(from < text.size() ? from : text.size());
  return text;
}

// Counting '\r' as a blank lets files with "\r\n" line ends parse like the others.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A comment starts at "#" at the beginning of the line or after a blank, so
// that a "#" inside a path is kept.
std::string_view withoutComment(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && (i == 0 || isBlank(text[i - 1]))) return head(text, i);
  }
  return text;
}

// The line keeps only the pointer to problem, so the text must outlive it; the callers here pass
// literals.
MapLine bad(int com, const char* problem) { return MapLine{MapLine::Bad, com, {}, problem}; }

bool copyPath(std::string_view source, char* path, std::size_t capacity) {
  // The closing zero needs a byte, so the longest source is capacity - 1 characters. On false,
  // path is left untouched.
  if (source.empty() || source.size() >= capacity) return false;
  std::memcpy(path, source.data(), source.size());
  path[source.size()] = '\0';
  return true;
}

// DoesNotFit is kept apart from NotMapped so that a device too long for the buffer ends the search
// instead of falling through to the next source.
enum class Lookup { NotMapped, Mapped, DoesNotFit };

// The first sound line for com in the map file; a file that is missing, not
// a regular file or unreadable maps nothing.
Lookup lookUpMapFile(const char* file, int com, char* path, std::size_t capacity, int* lineNumber) {
  // Without blocking: a FIFO in the file's place must not hang the open.
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Lookup::NotMapped;
  struct stat info {};
  Lookup result = Lookup::NotMapped;
  // Checked on the open descriptor, so what is tested is the very file that is read.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    forEachMapLine(fd, [&](const MapLine& line, int number, std::string_view) {
      // Bad lines are passed over here even when they name the port, so a later sound line for it
      // can still win.
      if (line.kind != MapLine::Entry || line.com != com) return true;
      result = copyPath(line.device, path, capacity) ? Lookup::Mapped : Lookup::DoesNotFit;
      *lineNumber = number;
      return false;
    });
  }
  ::close(fd);
  return result;
}

}  // namespace

int comNumber(std::string_view name) {
  // Four to six characters cover COM1 to COM255, and with at most three digits the number below
  // cannot overflow.
  if (name.size() < 4 || name.size() > 6) return 0;
  for (int i = 0; i < 3; ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter.
    if ((name[i] | 0x20) != "com"[i]) return 0;
  }
  const std::string_view digits = tail(name, 3);
  // Refuses COM0 and also forms such as COM03.
  if (digits[0] == '0') return 0;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= kHighestComNumber ? number : 0;
}

MapLine parseMapLine(std::string_view text) {
  // The comment goes first, so that blanks before "#" are trimmed too: "COM3 = /dev/ttyUSB0 #
  // bench" leaves "COM3 = /dev/ttyUSB0".
  text = trimmed(withoutComment(text));
  if (text.empty()) return {};
  // The first "=" divides the line, so a device path may contain others.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    std::size_t wordEnd = 0;
    while (wordEnd < text.size() && !isBlank(text[wordEnd])) ++wordEnd;
    // The first word is still tried as a port name: "COM3 /dev/ttyUSB0" is Bad with com 3, which
    // lets changeUserMap replace that line.
    return bad(comNumber(head(text, wordEnd)), "no \"=\" between the port and the device");
  }
  const int com = comNumber(trimmed(head(text, equals)));
  if (com == 0) return bad(0, "no port name COM1 to COM255 before \"=\"");
  const std::string_view device = trimmed(tail(text, equals + 1));
  if (device.empty()) return bad(com, "no device after \"=\"");
  if (isNetworkName(device)) {
    NetworkAddress address;
    if (!parseNetworkAddress(device, address)) {
      return bad(com, "not a network address rfc2217://HOST:PORT or tcp://HOST:PORT (PORT 1 to 65535)");
    }
  } else if (device.front() != '/') {
    return bad(com, "the device is neither a path beginning with / nor rfc2217://HOST:PORT or tcp://HOST:PORT");
  }
  // The device is a view into the caller's text and lasts no longer than it.
  return MapLine{MapLine::Entry, com, device, nullptr};
}

bool userMapFile(char* path, std::size_t capacity) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  int length = -1;
  // A relative XDG_CONFIG_HOME is not valid and counts as unset.
  if (config != nullptr && config[0] == '/') {
    length = std::snprintf(path, capacity, "%s/kt246/ports.conf", config);
  } else if (home != nullptr && home[0] != '\0') {
    length = std::snprintf(path, capacity, "%s/.config/kt246/ports.conf", home);
  }
  // snprintf returns the length the whole path needs, so a value of capacity or more means it was
  // cut. The -1 stands when neither variable is usable.
  return length > 0 && static_cast<std::size_t>(length) < capacity;
}

bool resolveComPort(int com, char* path, std::size_t capacity, ComMapping* mapping) {
  if (com < 1 || com > kHighestComNumber) return false;
  ComMapping found;
  char variable[16];
  std::snprintf(variable, sizeof variable, "KT246_COM%d", com);
  // An empty variable counts as unset.
  if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0') {
    found.source = MapSource::Environment;
    if (mapping != nullptr) *mapping = found;
    // The value is taken as it stands, without the checks made on map lines. One that does not fit
    // fails here; the files are not tried.
    return copyPath(value, path, capacity);
  }
  char file[PATH_MAX];
  const struct {
    MapSource source;
    bool known;
    const char* file;
  } files[] = {
      {MapSource::UserFile, userMapFile(file, sizeof file), file},
      {MapSource::SystemFile, true, kSystemMapFile},
  };
  for (const auto& map : files) {
    // Without a usable user's file the search goes straight on to the system's.
    if (!map.known) continue;
    const Lookup lookup = lookUpMapFile(map.file, com, path, capacity, &found.line);
    if (lookup == Lookup::NotMapped) continue;
    found.source = map.source;
    // Set before the result is known, so the caller learns which line maps the port even when its
    // device does not fit.
    if (mapping != nullptr) *mapping = found;
    return lookup == Lookup::Mapped;
  }
  if (mapping != nullptr) *mapping = found;
  char device[32];
  // COM1 is /dev/ttyS0, hence the minus one.
  std::snprintf(device, sizeof device, "/dev/ttyS%d", com - 1);
  return copyPath(device, path, capacity);
}

namespace detail {

// Hands out views into buffer_, valid until the next call. Unread bytes lie from start_ to end_; a
// line already there is returned without reading, otherwise the bytes are moved to the front and
// more are read behind them.
bool MapLineReader::next(std::string_view& line, bool& tooLong) {
  tooLong = false;
  for (;;) {
    char* begin = buffer_ + start_;
    const std::size_t held = end_ - start_;
    if (auto* newline = static_cast<char*>(std::memchr(begin, '\n', held))) {
      start_ += static_cast<std::size_t>(newline - begin) + 1;
      if (skipRest_) {
        // A line of 5000 characters is given once, cut to 4097; the other 903 are dropped up to
        // this newline. It so counts as one line, and later line numbers stay right.
        skipRest_ = false;  // the end of a line too long, already given
        continue;
      }
      line = std::string_view(begin, static_cast<std::size_t>(newline - begin));
      return true;
    }
    if (ended_) {
      start_ = end_;
      // The start of an overlong last line was already given, so its remainder is not returned as
      // a line of its own.
      if (skipRest_ || held == 0) return false;
      line = std::string_view(begin, held);  // the last line, without its end
      return true;
    }
    if (skipRest_) {
      start_ = end_ = 0;
    } else if (held == sizeof buffer_) {
      // Given cut short; the rest of it is skipped up to its end.
      line = std::string_view(begin, held);
      tooLong = true;
      skipRest_ = true;
      // Only the positions are reset; the bytes that line points at stay until the next read.
      start_ = end_ = 0;
      return true;
    } else {
      // Makes room behind the unfinished line. At least one byte is free afterwards, so a read of
      // 0 means the end of the file and not a full buffer.
      std::memmove(buffer_, begin, held);
      start_ = 0;
      end_ = held;
    }
    ssize_t got = 0;
    do {
      got = ::read(fd_, buffer_ + end_, sizeof buffer_ - end_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      ended_ = true;
    } else {
      end_ += static_cast<std::size_t>(got);
    }
  }
}

}  // namespace detail
}  // namespace kt246
