/*
 * Answers register reads and writes by code, in raw integers, on top of a Board that runs on
 * scaled clock time. Settings live in a map keyed by read code, and each change to them is
 * converted and handed to the board as a whole. Live codes are computed from the board after it
 * has been run up to the moment of the request. Presets bypass the clock and can pin a live
 * reading.
 */
#include "register_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "control_settings.h"
#include "register_table.h"

namespace kt246sim {
namespace {

constexpr std::string_view kFixedSetTemp = "50";

// Live readings.
constexpr std::string_view kTemp = "01";
constexpr std::string_view kOutput = "02";
constexpr std::string_view kSetTemp = "03";
constexpr std::string_view kStatus = "05";
constexpr std::string_view kInput2Temp = "06";
constexpr std::string_view kOverCurrentCount = "07";

// Service writes without a read code of their own.
constexpr std::string_view kLatchClear = "33";
constexpr std::string_view kFrontPanelRange = "70";

// Raw output: -511 is full heating, 511 full cooling.
constexpr double kFullOutputRaw = 511.0;

// NaN becomes 0, and clamping before the conversion keeps infinities and huge values within 32
// bits.
std::int32_t rounded(double value) {
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::lround(std::clamp(value, lowest, highest)));
}

std::int32_t hundredths(double degrees) { return rounded(degrees * 100.0); }
// The sign flips because raw heating is negative: 50 % gives -255.5, which rounds away from zero
// to -256.
std::int32_t outputRaw(double percent) { return rounded(-percent * kFullOutputRaw / 100.0); }
double outputPercent(std::int32_t raw) { return -raw * 100.0 / kFullOutputRaw; }

}  // namespace

RegisterFile::RegisterFile(Clock::time_point start, const BoardSetup& setup)
    : start_(start), speed_(setup.speed), board_(setup.plant, setup.seed, setup.wiring) {
  for (const RegisterRow& row : registerTable()) settings_.emplace(row.readCode, row.factoryDefault);
  configureBoard();
}

// At speed 10, two seconds of clock time are twenty simulated ones. A moment at or before the
// start does nothing.
void RegisterFile::runTo(Clock::time_point now) {
  if (now <= start_) return;
  board_.advanceTo(std::chrono::duration<double>(now - start_).count() * speed_);
}

// The board keeps its own copy of the settings, so this must follow every change to settings_.
void RegisterFile::configureBoard() {
  board_.configure(controlSettings([this](std::string_view readCode) { return setting(readCode); }));
}

// Running up to the moment first leaves the earlier periods under the previous fault.
void RegisterFile::setPlantFault(PlantFault fault, Clock::time_point from) {
  runTo(from);
  board_.setFault(fault);
}

// The code must be one from the register table, since the lookup result is used without a check.
std::int32_t RegisterFile::setting(std::string_view readCode) const { return settings_.find(readCode)->second; }

std::optional<std::int32_t> RegisterFile::read(std::string_view readCode, Clock::time_point now) {
  // Stored settings do not depend on time, so they are answered without running the board.
  if (const auto found = settings_.find(readCode); found != settings_.end()) return found->second;
  runTo(now);
  if (readCode == kTemp) return heldTemperature_.value_or(hundredths(board_.temp()));
  if (readCode == kOutput) return heldOutput_.value_or(outputRaw(board_.output()));
  if (readCode == kSetTemp) return hundredths(board_.setPoint());
  if (readCode == kStatus) return board_.status();
  if (readCode == kInput2Temp) return heldInput2_.value_or(hundredths(board_.input2()));
  if (readCode == kOverCurrentCount) return board_.overCurrentCount();
  return std::nullopt;
}

std::optional<std::int32_t> RegisterFile::write(std::string_view writeCode, std::int32_t value, Clock::time_point now) {
  // Periods that ended before the write must still run under the old settings.
  runTo(now);
  for (const RegisterRow& row : registerTable()) {
    if (row.writeCode == writeCode) {
      // Rows are matched by write code, but the map is keyed by read code.
      settings_.find(row.readCode)->second = value;
      configureBoard();
      return value;
    }
  }
  if (writeCode == kLatchClear) {
    board_.clearLatch();
    return value;
  }
  // The front panel range command (4, then 6) changes nothing readable.
  if (writeCode == kFrontPanelRange) return value;
  return std::nullopt;
}

bool RegisterFile::preset(std::string_view readCode, std::int32_t value) {
  if (const auto found = settings_.find(readCode); found != settings_.end()) {
    found->second = value;
  } else if (readCode == kSetTemp) {
    // The set point in force is derived, so the preset goes to the fixed set point; a read may
    // still differ through the range limits or INPUT 2.
    settings_.find(kFixedSetTemp)->second = value;
  } else if (readCode == kTemp) {
    // The raw value is kept for exact read-back while the board gets degrees: 2512 becomes 25.12.
    heldTemperature_ = value;
    board_.holdTemp(value * 0.01);
  } else if (readCode == kOutput) {
    heldOutput_ = value;
    board_.holdOutput(outputPercent(value));
  } else if (readCode == kInput2Temp) {
    heldInput2_ = value;
    board_.holdInput2(value * 0.01);
  } else if (readCode == kStatus) {
    board_.presetStatus(value);
  } else if (readCode == kOverCurrentCount) {
    board_.presetOverCurrentCount(value);
  } else {
    return false;
  }
  configureBoard();
  return true;
}

}  // namespace kt246sim
