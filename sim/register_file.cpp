#include "register_file.h"

#include "register_table.h"

namespace kt246sim {
namespace {

constexpr std::string_view kFixedSetTemp = "50";
constexpr std::string_view kPropBand = "51";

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

}  // namespace

RegisterFile::RegisterFile(Clock::time_point start) : modelTime_(start) {
  for (const RegisterRow& row : registerTable()) settings_.emplace(row.readCode, row.factoryDefault);
}

void RegisterFile::advanceTo(Clock::time_point now) {
  if (now <= modelTime_) return;
  const double elapsed = std::chrono::duration<double>(now - modelTime_).count();
  model_.advance(elapsed, setting(kFixedSetTemp));
  modelTime_ = now;
}

std::int32_t RegisterFile::setting(std::string_view readCode) const { return settings_.find(readCode)->second; }

std::optional<std::int32_t> RegisterFile::read(std::string_view readCode, Clock::time_point now) {
  if (const auto found = settings_.find(readCode); found != settings_.end()) return found->second;
  advanceTo(now);
  if (readCode == kTemp) return heldTemperature_.value_or(model_.temperature());
  if (readCode == kOutput) return heldOutput_.value_or(model_.output(setting(kFixedSetTemp), setting(kPropBand)));
  if (readCode == kSetTemp) return setting(kFixedSetTemp);
  if (readCode == kStatus) return status_;
  if (readCode == kInput2Temp) return heldInput2_.value_or(kAmbientHundredths);
  if (readCode == kOverCurrentCount) return overCurrentCount_;
  return std::nullopt;
}

std::optional<std::int32_t> RegisterFile::write(std::string_view writeCode, std::int32_t value, Clock::time_point now) {
  // The model runs under the old set point up to the moment of the write.
  advanceTo(now);
  for (const RegisterRow& row : registerTable()) {
    if (row.writeCode == writeCode) {
      settings_.find(row.readCode)->second = value;
      return value;
    }
  }
  if (writeCode == kLatchClear) {
    overCurrentCount_ = 0;
    status_ = 0;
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
    settings_.find(kFixedSetTemp)->second = value;
  } else if (readCode == kTemp) {
    heldTemperature_ = value;
    model_.setTemperature(value);
  } else if (readCode == kOutput) {
    heldOutput_ = value;
  } else if (readCode == kInput2Temp) {
    heldInput2_ = value;
  } else if (readCode == kStatus) {
    status_ = value;
  } else if (readCode == kOverCurrentCount) {
    overCurrentCount_ = value;
  } else {
    return false;
  }
  return true;
}

}  // namespace kt246sim
