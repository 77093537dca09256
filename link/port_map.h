// The COM port map: which device COMn stands for. First match wins: the
// environment variable KT246_COMn, the user's map file
// ($XDG_CONFIG_HOME/kt246/ports.conf, ~/.config/kt246/ports.conf by default),
// the system's /etc/kt246/ports.conf, else /dev/ttyS<n-1>. A map file holds
// lines "COM3 = /dev/serial/by-id/..." or, for a board on the network,
// "COM7 = rfc2217://HOST:PORT" or "COM8 = tcp://HOST:PORT" (network_address.h),
// comments from "#" and blank lines; a
// line that is not sound is skipped, and a second line for the same port in
// one file counts as not sound. A port mapped to a device that is missing
// stays mapped to it: nothing falls through to another source.
//
// resolveComPort reads the files with fixed buffers and allocates nothing,
// so that opencom can call it.
#pragma once

#include <cstddef>
#include <string_view>

namespace kt246 {

inline constexpr int kHighestComNumber = 255;
inline constexpr char kSystemMapFile[] = "/etc/kt246/ports.conf";
// Longer lines are not sound; a device path fits many times over.
inline constexpr std::size_t kLongestMapLine = 4096;

// The port number of "COMn" (n 1..255 without leading zeros, any case), 0
// when the text is no such name.
int comNumber(std::string_view name);

enum class MapSource {
  Environment,  // KT246_COMn
  UserFile,
  SystemFile,
  Default,      // /dev/ttyS<n-1>
};

// One line of a map file, taken apart.
struct MapLine {
  enum Kind { Blank, Entry, Bad } kind = Blank;
  int com = 0;              // Entry; for Bad, the port the line names when it names one
  std::string_view device;  // Entry: the device path or network address, a view into the line
  const char* problem = nullptr;  // Bad: why, in words
};
MapLine parseMapLine(std::string_view line);

// Calls visit(MapLine, line number, the line's text without its end) for
// each line of the open file fd, until visit returns false. A line longer
// than kLongestMapLine comes as Bad with its text cut short.
template <typename Visit>
void forEachMapLine(int fd, Visit visit);

// The user's map file: false when neither XDG_CONFIG_HOME (absolute) nor
// HOME gives one, or it does not fit.
bool userMapFile(char* path, std::size_t capacity);

// Where COMn leads. source is where the mapping came from; for the files,
// line is its line number.
struct ComMapping {
  MapSource source = MapSource::Default;
  int line = 0;
};

// Writes the device of COMn into path. False when com is no port number or
// the device does not fit into capacity (the port then opens nothing).
bool resolveComPort(int com, char* path, std::size_t capacity, ComMapping* mapping = nullptr);

// --- Implementation of the template. ---
namespace detail {
class MapLineReader {
 public:
  explicit MapLineReader(int fd) : fd_(fd) {}
  // The next line in line; false at the end of the file or on an error.
  bool next(std::string_view& line, bool& tooLong);

 private:
  int fd_;
  char buffer_[kLongestMapLine + 1];
  std::size_t start_ = 0, end_ = 0;
  bool ended_ = false;
  bool skipRest_ = false;  // within a line too long, after its start was given
};
}  // namespace detail

template <typename Visit>
void forEachMapLine(int fd, Visit visit) {
  detail::MapLineReader reader(fd);
  std::string_view text;
  bool tooLong = false;
  for (int number = 1; reader.next(text, tooLong); ++number) {
    MapLine line = tooLong ? MapLine{MapLine::Bad, 0, {}, "the line is too long"} : parseMapLine(text);
    if (!visit(line, number, text)) return;
  }
}

}  // namespace kt246
