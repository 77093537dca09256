/*
 * Builds a ControlSettings from raw integers by asking raw for one read code after another and
 * scaling the answer or comparing it with a list index; nothing is kept between calls.
 */
#include "control_settings.h"

namespace kt246sim {

ControlSettings controlSettings(const std::function<std::int32_t(std::string_view readCode)>& raw) {
  const auto hundredths = [&](std::string_view code) { return raw(code) * 0.01; };
  // These settings count in steps of 0.02, so a raw 250 means 5.0 here, where hundredths would
  // make it 2.5.
  const auto fiftieths = [&](std::string_view code) { return raw(code) * 0.02; };
  const auto item = [&](std::string_view code, std::int32_t index) { return raw(code) == index; };

  ControlSettings s;
  s.fixedSetPoint = hundredths("50");
  s.setPointFromInput2 = item("42", 4);  // DIFF. SET=INP2+FIXED SET; the other sources read as FIXED SET TEMP
  s.setLowRange = hundredths("54");
  s.setHighRange = hundredths("55");
  // Asks raw for the same code again when the first test fails, so raw has to answer alike
  // throughout one call.
  s.type = item("44", 0) ? ControlType::Deadband : item("44", 1) ? ControlType::Pid : ControlType::Computer;
  s.propBand = fiftieths("51");
  s.integralGain = hundredths("52");
  s.derivativeGain = hundredths("53");
  s.controlDeadband = fiftieths("59");
  s.heatMultiplier = hundredths("5c");
  s.coolMultiplier = hundredths("5d");
  s.reversedMode = item("45", 1);
  s.outputOn = item("46", 1);
  s.units = item("4b", 1) ? Units::DegC : Units::DegF;
  s.input1Offset = hundredths("5a");
  s.input2Offset = hundredths("5b");
  s.alarmType = item("41", 1) ? AlarmType::SetTracking : item("41", 2) ? AlarmType::FixedValue : AlarmType::None;
  s.alarmOnInput2 = item("4a", 1);
  s.highAlarm = hundredths("57");
  s.lowAlarm = hundredths("58");
  s.alarmDeadband = hundredths("56");
  s.alarmLatch = item("48", 1);
  s.shutdownOnAlarm = item("47", 1);
  // A plain count, passed on without scaling or a range check.
  s.restartAttempts = raw("5f");
  return s;
}

}  // namespace kt246sim
