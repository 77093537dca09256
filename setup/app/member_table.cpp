/*
 * Ties each control of the form to the ViewMembers field that holds its value, in one constant
 * table. A row carries a pointer to member in the slot for the field's type: text, number or real.
 * Small helpers build the common rows; the progress bar, the port list and the sample time are
 * written out because their kinds have no helper. memberTable hands out the table in order and
 * findBinding picks one row by control id. Both refer to the same constant storage, so nothing has
 * to be set up first or freed.
 */
#include "member_table.h"

#include <array>

#include "control_ids.h"

namespace tecset {

namespace {

using M = ViewMembers;

// The six values fill the struct in declaration order up to real, so a field inserted earlier in
// MemberBinding would shift them. minimum and maximum keep their 0.0 defaults.
constexpr MemberBinding text(const char* name, int id, std::string M::*m) {
  return {name, id, Exchange::Text, m, nullptr, nullptr};
}
// Item indexes, tick boxes and whole numbers share the number slot, since all three are 32-bit
// integers. Only kind tells them apart, so it has to be looked at before the number is
// interpreted.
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
    MemberBinding{"m_progress", kIdProgressBar, Exchange::Control},
    MemberBinding{"m_strComPort", kIdComPort, Exchange::ItemText, &M::m_strComPort},
    text("m_strStatus", kIdStatusBox, &M::m_strStatus),
    text("m_strTemp", kIdTemp, &M::m_strTemp),
    text("m_strOutput", kIdOutput, &M::m_strOutput),
    text("m_strFixedSetTemp", kIdFixedSetTemp, &M::m_strFixedSetTemp),
    text("m_strPropBand", kIdPropBand, &M::m_strPropBand),
    text("m_strIntegralGain", kIdIntegralGain, &M::m_strIntegralGain),
    text("m_strDerivativeGain", kIdDerivativeGain, &M::m_strDerivativeGain),
    text("m_strControlDeadband", kIdControlDeadband, &M::m_strControlDeadband),
    text("m_strInput1Offset", kIdInput1Offset, &M::m_strInput1Offset),
    text("m_strInput2Offset", kIdInput2Offset, &M::m_strInput2Offset),
    text("m_strHeatMultiplier", kIdHeatMultiplier, &M::m_strHeatMultiplier),
    text("m_strSetHighRange", kIdSetHighRange, &M::m_strSetHighRange),
    text("m_strSetLowRange", kIdSetLowRange, &M::m_strSetLowRange),
    text("m_strHighAlarm", kIdHighAlarm, &M::m_strHighAlarm),
    text("m_strLowAlarm", kIdLowAlarm, &M::m_strLowAlarm),
    text("m_strAlarmDeadband", kIdAlarmDeadband, &M::m_strAlarmDeadband),
    text("m_strLog", kIdLog, &M::m_strLog),
    MemberBinding{"m_dSampleTime", kIdSampleTime, Exchange::Number, nullptr, nullptr, &M::m_dSampleTime, 0.1, 60.0},
    text("m_strSetTemp", kIdSetTemp, &M::m_strSetTemp),
    index("m_nAlarmSensor", kIdAlarmSensor, &M::m_nAlarmSensor),
    index("m_nUnits", kIdUnits, &M::m_nUnits),
    index("m_nSetTempType", kIdSetTempType, &M::m_nSetTempType),
    index("m_nControlType", kIdControlType, &M::m_nControlType),
    index("m_nControlMode", kIdControlMode, &M::m_nControlMode),
    index("m_nAlarmType", kIdAlarmType, &M::m_nAlarmType),
    index("m_nAlarmShutdown", kIdAlarmShutdown, &M::m_nAlarmShutdown),
    index("m_nAlarmLatch", kIdAlarmLatch, &M::m_nAlarmLatch),
    index("m_nOutputOnOff", kIdOutputOnOff, &M::m_nOutputOnOff),
    check("m_bLogEnable", kIdLogBoxEnable, &M::m_bLogEnable),
    index("m_nSensorType", kIdSensorType, &M::m_nSensorType),
    whole("m_nTestSeconds", kIdTestSeconds, &M::m_nTestSeconds),
    check("m_bEepromWrite", kIdEepromWriteEnable, &M::m_bEepromWrite),
    check("m_bLogTemp", kIdLogTemp, &M::m_bLogTemp),
    check("m_bLogSetTemp", kIdLogSetTemp, &M::m_bLogSetTemp),
    check("m_bLogOutput", kIdLogOutput, &M::m_bLogOutput),
    check("m_bLogInput2", kIdLogInput2, &M::m_bLogInput2),
    text("m_strInput2Temp", kIdInput2Temp, &M::m_strInput2Temp),
    text("m_strCoolMultiplier", kIdCoolMultiplier, &M::m_strCoolMultiplier),
    text("m_strShutdownCounts", kIdShutdownCounts, &M::m_strShutdownCounts),
    text("m_strCommAddress", kIdCommAddress, &M::m_strCommAddress),
    text("m_strOverCurrentCount", kIdOverCurrentCount, &M::m_strOverCurrentCount),
    check("m_bContinuous", kIdContinuous, &M::m_bContinuous),
    text("m_strRestartAttempts", kIdRestartAttempts, &M::m_strRestartAttempts),
    check("m_bDisplayEnable", kIdDisplayEnable, &M::m_bDisplayEnable),
    whole("m_nGain", kIdGain, &M::m_nGain),
    text("m_strUnlockCode", kIdUnlockCode, &M::m_strUnlockCode),
};

}  // namespace

std::span<const MemberBinding> memberTable() { return kBindings; }

// Walks the table from the top and returns the first row with the id: for kIdTemp it passes three
// rows and stops at the fourth. An id bound twice would hide the later row.
const MemberBinding* findBinding(int control) {
  for (const auto& b : kBindings) {
    // b refers to the table's own element, so its address stays valid for the whole run; the
    // address of a copy would dangle.
    if (b.control == control) return &b;
  }
  return nullptr;
}

}  // namespace tecset
