// The controller's registers: the settings of the register table, the live
// readings of the board on its mount and the service commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "board.h"

namespace kt246sim {

using Clock = std::chrono::steady_clock;

// The mount the board drives and the simulated clock it runs on.
struct BoardSetup {
  PlantParameters plant;  // the bench preset
  std::uint64_t seed = 0;
  double speed = 1.0;  // simulated seconds per second
  Wiring wiring = Wiring::AsMarked;
};

class RegisterFile {
 public:
  explicit RegisterFile(Clock::time_point start, const BoardSetup& setup = {});

  // The value a read code returns, or nothing for a code the board lacks.
  // Live readings are brought up to now first.
  std::optional<std::int32_t> read(std::string_view readCode, Clock::time_point now);
  // Stores a write and returns the value the reply carries, or nothing for a
  // code the board lacks. The board runs under the old settings up to now.
  std::optional<std::int32_t> write(std::string_view writeCode, std::int32_t value, Clock::time_point now);
  // Gives a read code a starting value. A live reading ("01", "02", "06") is
  // held at it from then on, and the controller acts on the held value. False
  // for an unknown code.
  bool preset(std::string_view readCode, std::int32_t value);
  // A fault of the mount from `from` on (from the start when it lies before).
  void setPlantFault(PlantFault fault, Clock::time_point from);
  // Runs the board up to now; reads and writes do it too.
  void runTo(Clock::time_point now);

 private:
  std::int32_t setting(std::string_view readCode) const;
  void configureBoard();

  std::map<std::string, std::int32_t, std::less<>> settings_;  // by read code
  Clock::time_point start_;
  double speed_;
  Board board_;
  std::optional<std::int32_t> heldTemperature_;
  std::optional<std::int32_t> heldOutput_;
  std::optional<std::int32_t> heldInput2_;
};

}  // namespace kt246sim
