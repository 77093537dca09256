// The command line of kt246-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fault.h"
#include "register_file.h"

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
  BoardSetup board;                   // its seed is set only by --seed
  std::optional<std::uint64_t> seed;  // nothing: a fresh seed each run
  bool help = false;  // print the usage and stop
  bool version = false;  // print the version and stop
};

// The fastest simulated clock, in simulated seconds per second.
inline constexpr double kFastestSpeed = 1000.0;

inline constexpr const char* kUsage =
    "usage: kt246-sim [options] LINK\n"
    "  LINK              symbolic link to publish for the device (at most 25 characters for the library)\n"
    "  --pace            pace both directions at 9600 baud, 10 bits per character\n"
    "  --log FILE        append every received frame to FILE, one per line\n"
    "  --set CODE=VALUE  preset what read code CODE returns (decimal or 0x-hex, signed 32-bit)\n"
    "  --fault MODE      silent | short:N | xmarker | garbage | stale:N | delay:MS | vanish\n"
    "                    | overcurrent | lowvoltage\n"
    "  --fault-after N   answer the first N frames normally, then apply the fault\n"
    "  --plant NAME      the mount: bench (the default) | fast | lagged\n"
    "  --plant-set KEY=VALUE,...  change the mount's parameters: mass, loss, seebeck, resistance,\n"
    "                    conductance, current, sensor_lag, dead_time, noise, ambient\n"
    "  --ambient DEGC    the ambient and heat sink temperature (--plant-set ambient=DEGC)\n"
    "  --seed N          make the sensors' noise repeatable\n"
    "  --speed N         run the simulated clock N times faster than the wall clock (at most 1000)\n"
    "  --wiring reversed the module is wired the other way round (as-marked: as its terminals say)\n"
    "  --version         print the version and stop\n"
    "Every frame gets one 12-character reply: a read its register's value, a write the value\n"
    "written, a frame with a bad checksum the X marker, any other frame the value 0.\n"
    "The board runs its control loop on the mount; kt246-sim(1) gives the plant and the law.\n";

// Parses the arguments after the program name; nothing, with a message in
// error, when they are not a valid command line.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// Decimal, or 0x-hex for the 32-bit pattern: "-5", "2500", "0xffffffff".
std::optional<std::int32_t> parseValue(const std::string& text);

}  // namespace kt246sim
