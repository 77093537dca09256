// The command line of kt246-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fault.h"

namespace kt246sim {

struct Preset {
  std::string readCode;
  std::int32_t value;
};

struct Options {
  std::string link;
  bool pace = false;
  std::string logPath;  // empty: no frame log
  std::vector<Preset> presets;
  Fault fault;
  int faultAfter = 0;
  bool help = false;  // print the usage and stop
  bool version = false;  // print the version and stop
};

inline constexpr const char* kUsage =
    "usage: kt246-sim [options] LINK\n"
    "  LINK              symbolic link to publish for the device (at most 25 characters for the library)\n"
    "  --pace            pace both directions at 9600 baud, 10 bits per character\n"
    "  --log FILE        append every received frame to FILE, one per line\n"
    "  --set CODE=VALUE  preset what read code CODE returns (decimal or 0x-hex, signed 32-bit)\n"
    "  --fault MODE      silent | short:N | xmarker | garbage | stale:N | delay:MS | vanish\n"
    "  --fault-after N   answer the first N frames normally, then apply the fault\n"
    "  --version         print the version and stop\n"
    "Every frame gets one 12-character reply: a read its register's value, a write the value\n"
    "written, a frame with a bad checksum the X marker, any other frame the value 0.\n";

// Parses the arguments after the program name; nothing, with a message in
// error, when they are not a valid command line.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// Decimal, or 0x-hex for the 32-bit pattern: "-5", "2500", "0xffffffff".
std::optional<std::int32_t> parseValue(const std::string& text);

}  // namespace kt246sim
