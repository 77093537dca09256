#include "member_table.h"

#include <array>

namespace tecset {

namespace {

using M = ViewMembers;

constexpr MemberBinding text(const char* name, int id, std::string M::*m) {
  return {name, id, Exchange::Text, m, nullptr, nullptr};
}
constexpr MemberBinding index(const char* name, int id, std::int32_t M::*m) {
  return {name, id, Exchange::ItemIndex, nullptr, m, nullptr};
}
constexpr MemberBinding check(const char* name, int id, std::int32_t M::*m) {
  return {name, id, Exchange::Check, nullptr, m, nullptr};
}
constexpr MemberBinding whole(const char* name, int id, std::int32_t M::*m) {
  return {name, id, Exchange::WholeNumber, nullptr, m, nullptr};
}

// DoDataExchange, in member order.
constexpr std::array kBindings = {
    MemberBinding{"m_progress", 1038, Exchange::Control},
    MemberBinding{"m_strComPort", 1025, Exchange::ItemText, &M::m_strComPort},
    text("m_strStatus", 1043, &M::m_strStatus),
    text("m_strTemp", 1045, &M::m_strTemp),
    text("m_strOutput", 1046, &M::m_strOutput),
    text("m_strFixedSetTemp", 1000, &M::m_strFixedSetTemp),
    text("m_strPropBand", 1002, &M::m_strPropBand),
    text("m_strIntegralGain", 1004, &M::m_strIntegralGain),
    text("m_strDerivativeGain", 1005, &M::m_strDerivativeGain),
    text("m_strControlDeadband", 1006, &M::m_strControlDeadband),
    text("m_strInput1Offset", 1007, &M::m_strInput1Offset),
    text("m_strInput2Offset", 1008, &M::m_strInput2Offset),
    text("m_strHeatMultiplier", 1009, &M::m_strHeatMultiplier),
    text("m_strSetHighRange", 1016, &M::m_strSetHighRange),
    text("m_strSetLowRange", 1017, &M::m_strSetLowRange),
    text("m_strHighAlarm", 1020, &M::m_strHighAlarm),
    text("m_strLowAlarm", 1021, &M::m_strLowAlarm),
    text("m_strAlarmDeadband", 1022, &M::m_strAlarmDeadband),
    text("m_strLog", 1049, &M::m_strLog),
    MemberBinding{"m_dSampleTime", 1050, Exchange::Number, nullptr, nullptr, &M::m_dSampleTime, 0.1, 60.0},
    text("m_strSetTemp", 1048, &M::m_strSetTemp),
    index("m_nAlarmSensor", 1029, &M::m_nAlarmSensor),
    index("m_nUnits", 1030, &M::m_nUnits),
    index("m_nSetTempType", 1013, &M::m_nSetTempType),
    index("m_nControlType", 1014, &M::m_nControlType),
    index("m_nControlMode", 1015, &M::m_nControlMode),
    index("m_nAlarmType", 1018, &M::m_nAlarmType),
    index("m_nAlarmShutdown", 1019, &M::m_nAlarmShutdown),
    index("m_nAlarmLatch", 1023, &M::m_nAlarmLatch),
    index("m_nOutputOnOff", 1028, &M::m_nOutputOnOff),
    check("m_bLogEnable", 1039, &M::m_bLogEnable),
    index("m_nSensorType", 1031, &M::m_nSensorType),
    whole("m_nTestSeconds", 1026, &M::m_nTestSeconds),
    check("m_bEepromWrite", 1040, &M::m_bEepromWrite),
    check("m_bLogTemp", 1036, &M::m_bLogTemp),
    check("m_bLogSetTemp", 1037, &M::m_bLogSetTemp),
    check("m_bLogOutput", 1041, &M::m_bLogOutput),
    check("m_bLogInput2", 1042, &M::m_bLogInput2),
    text("m_strInput2Temp", 1051, &M::m_strInput2Temp),
    text("m_strCoolMultiplier", 1024, &M::m_strCoolMultiplier),
    text("m_strShutdownCounts", 1032, &M::m_strShutdownCounts),
    text("m_strCommAddress", 1034, &M::m_strCommAddress),
    text("m_strOverCurrentCount", 1052, &M::m_strOverCurrentCount),
    check("m_bContinuous", 1057, &M::m_bContinuous),
    text("m_strRestartAttempts", 1054, &M::m_strRestartAttempts),
    check("m_bDisplayEnable", 1058, &M::m_bDisplayEnable),
    whole("m_nGain", 1065, &M::m_nGain),
    text("m_strUnlockCode", 1063, &M::m_strUnlockCode),
};

}  // namespace

std::span<const MemberBinding> memberTable() { return kBindings; }

const MemberBinding* findBinding(int control) {
  for (const auto& b : kBindings) {
    if (b.control == control) return &b;
  }
  return nullptr;
}

}  // namespace tecset
