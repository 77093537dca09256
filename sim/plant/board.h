// The simulated board on its mount. Every control period it reads its two
// sensors, judges the alarm, runs the control law and drives the module for
// the period that follows. Pure computation on a simulated clock; the live
// readings are in the unit the board is set to.
#pragma once

#include <cstdint>
#include <optional>

#include "control_law.h"
#include "plant.h"

namespace kt246sim {

// Which way round the module is wired: as its terminals are marked ("HEAT
// WP1+ AND WP2-" heats the plate), or the other way round.
enum class Wiring { AsMarked, Reversed };

enum class PlantFault {
  None,
  OverCurrent,  // the module draws too much whenever it is driven
  LowVoltage,   // the supply is low
};

// Bits of the status register.
inline constexpr std::int32_t kStatusAlarm = 0x01;
inline constexpr std::int32_t kStatusOverCurrent = 0x08;
inline constexpr std::int32_t kStatusLowVoltage = 0x40;

class Board {
 public:
  static constexpr double kControlPeriod = 0.05;   // s
  static constexpr double kRestartInterval = 1.0;  // s between over-current restarts

  Board(const PlantParameters& plant, std::uint64_t seed, Wiring wiring = Wiring::AsMarked);

  // New settings act from the next control period on; the readings' units,
  // offsets and the set point in force at once.
  void configure(const ControlSettings& settings) { settings_ = settings; }
  void setFault(PlantFault fault) { fault_ = fault; }
  // Readings held at a value, as a stuck sensor or output would be: the
  // controller acts on them as on its own. Line units; the output in percent.
  void holdTemp(double value) { heldTemp_ = value; }
  void holdInput2(double value) { heldInput2_ = value; }
  void holdOutput(double percent) { heldOutput_ = percent; }
  void presetStatus(std::int32_t bits) { statusBits_ = bits; }
  void presetOverCurrentCount(std::int32_t count) { overCurrentCount_ = count; }
  // SEND LATCH CLEAR: a latched alarm, the status bits and the over-current
  // count (a fault that lasts sets its bit again).
  void clearLatch();

  // Runs every control period that ends at or before `seconds` of simulated time.
  void advanceTo(double seconds);
  double time() const { return static_cast<double>(periods_) * kControlPeriod; }

  double temp() const;      // TEMP, with INPUT1 OFFSET
  double input2() const;    // INPUT 2, with INPUT2 OFFSET
  double setPoint() const;  // the set point in force
  double output() const { return output_; }  // percent, heating positive
  std::int32_t status() const { return statusBits_ | (alarm_ ? kStatusAlarm : 0); }
  std::int32_t overCurrentCount() const { return overCurrentCount_; }
  const Plant& plant() const { return plant_; }

 private:
  void runPeriod();
  double inLineUnits(double celsius) const;
  void tripOverCurrent();

  Plant plant_;
  Wiring wiring_;
  ControlSettings settings_;
  ControlLaw law_;
  Alarm alarmJudge_;
  PlantFault fault_ = PlantFault::None;
  long long periods_ = 0;
  double output_ = 0.0;
  bool alarm_ = false;
  std::int32_t statusBits_ = 0;
  std::int32_t overCurrentCount_ = 0;
  std::int32_t trips_ = 0;        // since the last latch clear
  long long nextTrip_ = 0;        // the control period of the next restart
  std::optional<double> heldTemp_;
  std::optional<double> heldInput2_;
  std::optional<double> heldOutput_;
};

}  // namespace kt246sim
