// The port map as a whole, for the programs that show and change it: every
// mapping of every source, the lines skipped and why, and changes to the
// user's map file. Resolution itself is port_map.h's.
#pragma once

#include <string>
#include <vector>

#include "port_map.h"

namespace kt246 {

struct MapEntry {
  int com = 0;
  std::string device;
  MapSource source = MapSource::Default;
  std::string origin;  // the variable's name, or the file's path
  int line = 0;        // in the file
};

struct SkippedLine {
  std::string file;
  int line = 0;
  std::string text;
  std::string problem;
};

struct PortMap {
  std::string userFile;            // empty when there is none
  std::vector<MapEntry> entries;   // in the order the sources are tried
  std::vector<SkippedLine> skipped;
  std::vector<std::string> unreadable;  // "FILE: reason" for a map file that exists but cannot be read
  // The mapping of com that wins; nullptr when com stands for /dev/ttyS<n-1>.
  const MapEntry* find(int com) const;
  // Where com leads: the winning mapping's device, or /dev/ttyS<n-1>.
  std::string deviceOf(int com) const;
};

// The map as resolveComPort sees it now.
PortMap readPortMap();

// "KT246_COM3", "/etc/kt246/ports.conf line 4", "default".
std::string originText(const MapEntry& entry);
// "COM3".
std::string comName(int com);

struct MapChange {
  bool done = false;
  std::string file;   // the user's map file
  std::string error;  // why it was not changed
};

// Maps com to device in the user's map file, in place of any line for com;
// with an empty device, removes every line for com. Other lines stay as
// they are. The file is replaced whole: a new file beside it, flushed, then
// renamed over it, so that a reader sees the old map or the new one.
MapChange changeUserMap(int com, const std::string& device);

}  // namespace kt246
