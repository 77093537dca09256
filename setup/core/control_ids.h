// The ids of the form's controls, one name for each control of form
// template 101 that has an id, and the id of the sampling timer. Every
// table, call and test names a control by these.
#pragma once

namespace tecset {

// TUNING
inline constexpr int kIdFixedSetTemp = 1000;
inline constexpr int kIdInitialize = 1001;  // in PC COMMUNICATIONS
inline constexpr int kIdPropBand = 1002;
inline constexpr int kIdSendTuning = 1003;
inline constexpr int kIdIntegralGain = 1004;
inline constexpr int kIdDerivativeGain = 1005;
inline constexpr int kIdControlDeadband = 1006;
// CALIBRATE
inline constexpr int kIdInput1Offset = 1007;
inline constexpr int kIdInput2Offset = 1008;
inline constexpr int kIdHeatMultiplier = 1009;
inline constexpr int kIdSendCalibrate = 1010;
// CONFIGURE
inline constexpr int kIdSendConfigure = 1011;
inline constexpr int kIdSetTempType = 1013;
inline constexpr int kIdControlType = 1014;
inline constexpr int kIdControlMode = 1015;
inline constexpr int kIdSetHighRange = 1016;
inline constexpr int kIdSetLowRange = 1017;
inline constexpr int kIdAlarmType = 1018;
inline constexpr int kIdAlarmShutdown = 1019;
inline constexpr int kIdHighAlarm = 1020;
inline constexpr int kIdLowAlarm = 1021;
inline constexpr int kIdAlarmDeadband = 1022;
inline constexpr int kIdAlarmLatch = 1023;
inline constexpr int kIdCoolMultiplier = 1024;  // in CALIBRATE
// The rest in id order: PC COMMUNICATIONS, the live readings and their LOG
// ENABLE boxes, sampling, the remaining CONFIGURE settings, the service
// commands and OVER CURRENT CALIBRATE.
inline constexpr int kIdComPort = 1025;
inline constexpr int kIdTestSeconds = 1026;
inline constexpr int kIdSample = 1027;
inline constexpr int kIdOutputOnOff = 1028;
inline constexpr int kIdAlarmSensor = 1029;
inline constexpr int kIdUnits = 1030;
inline constexpr int kIdSensorType = 1031;
inline constexpr int kIdShutdownCounts = 1032;
inline constexpr int kIdCommCheck = 1033;
inline constexpr int kIdCommAddress = 1034;
inline constexpr int kIdSendLatchClear = 1035;
inline constexpr int kIdLogTemp = 1036;
inline constexpr int kIdLogSetTemp = 1037;
inline constexpr int kIdProgressBar = 1038;
inline constexpr int kIdLogBoxEnable = 1039;
inline constexpr int kIdEepromWriteEnable = 1040;
inline constexpr int kIdLogOutput = 1041;
inline constexpr int kIdLogInput2 = 1042;
inline constexpr int kIdStatusBox = 1043;
inline constexpr int kIdDownloadDefaults = 1044;
inline constexpr int kIdTemp = 1045;
inline constexpr int kIdOutput = 1046;
inline constexpr int kIdVerifyDefaults = 1047;
inline constexpr int kIdSetTemp = 1048;
inline constexpr int kIdLog = 1049;
inline constexpr int kIdSampleTime = 1050;
inline constexpr int kIdInput2Temp = 1051;
inline constexpr int kIdOverCurrentCount = 1052;
inline constexpr int kIdSamplingIndicator = 1053;
inline constexpr int kIdRestartAttempts = 1054;
inline constexpr int kIdLowVoltageLamp = 1055;
inline constexpr int kIdOverCurrentLamp = 1056;
inline constexpr int kIdContinuous = 1057;
inline constexpr int kIdDisplayEnable = 1058;
inline constexpr int kIdSendGain = 1061;
inline constexpr int kIdEnableCalibration = 1062;
inline constexpr int kIdUnlockCode = 1063;
inline constexpr int kIdSendSetRange = 1064;
inline constexpr int kIdGain = 1065;

// The view's only window timer.
inline constexpr int kSamplingTimerId = 1;

}  // namespace tecset
