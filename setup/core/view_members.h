// The working state of the setup form: every member of the view, with its
// type and the value the view's constructor gives it, in the order of the
// form's data exchange. The window binds these to its controls; the core
// works on them between a read and a refresh of the form.
#pragma once

#include <cstdint>
#include <string>

namespace tecset {

// A signed 32-bit truth value, 0 for off. It is not a bool because a switch
// may hold what the controller sent (a negative raw value stays as it is until
// the next refresh of the form clears it).
using BOOL = std::int32_t;

struct ViewMembers {
  // `m_progress` (control kIdProgressBar) is the form's own progress bar object; the
  // core reaches it only through StepProgress and SetProgressPos.
  std::string m_strComPort;
  std::string m_strStatus;
  std::string m_strTemp;
  std::string m_strOutput;
  std::string m_strFixedSetTemp;
  std::string m_strPropBand;
  std::string m_strIntegralGain;
  std::string m_strDerivativeGain;
  std::string m_strControlDeadband;
  std::string m_strInput1Offset;
  std::string m_strInput2Offset;
  std::string m_strHeatMultiplier;
  std::string m_strSetHighRange;
  std::string m_strSetLowRange;
  std::string m_strHighAlarm;
  std::string m_strLowAlarm;
  std::string m_strAlarmDeadband;
  std::string m_strLog;
  double m_dSampleTime = 1.0;  // seconds
  std::string m_strSetTemp;
  std::int32_t m_nAlarmSensor = -1;  // list index members: -1 is "no item selected"
  std::int32_t m_nUnits = -1;
  std::int32_t m_nSetTempType = -1;
  std::int32_t m_nControlType = -1;
  std::int32_t m_nControlMode = -1;
  std::int32_t m_nAlarmType = -1;
  std::int32_t m_nAlarmShutdown = -1;
  std::int32_t m_nAlarmLatch = -1;
  std::int32_t m_nOutputOnOff = -1;
  BOOL m_bLogEnable = 0;
  std::int32_t m_nSensorType = -1;
  std::int32_t m_nTestSeconds = 0;  // a long: signed 32-bit
  BOOL m_bEepromWrite = 0;
  BOOL m_bLogTemp = 0;
  BOOL m_bLogSetTemp = 0;
  BOOL m_bLogOutput = 0;
  BOOL m_bLogInput2 = 0;
  std::string m_strInput2Temp;
  std::string m_strCoolMultiplier;
  std::string m_strShutdownCounts;
  std::string m_strCommAddress;
  std::string m_strOverCurrentCount;
  BOOL m_bContinuous = 0;
  std::string m_strRestartAttempts;
  BOOL m_bDisplayEnable = 0;
  std::int32_t m_nGain = 0;
  std::string m_strUnlockCode;
  BOOL m_bPortOpen = 0;
  BOOL m_bSampling = 0;
  BOOL m_bWasSampling = 0;
  std::int32_t m_nTimingSeconds = 0;
};

}  // namespace tecset
