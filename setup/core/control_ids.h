// Ids of the form's controls that the core names in its calls of the form
// services, and the id of the sampling timer.
#pragma once

namespace tecset {

inline constexpr int kIdProgressBar = 1038;
inline constexpr int kIdStatusBox = 1043;
inline constexpr int kIdSamplingIndicator = 1053;
inline constexpr int kIdLowVoltageLamp = 1055;
inline constexpr int kIdOverCurrentLamp = 1056;
inline constexpr int kIdSendGain = 1061;
inline constexpr int kIdEnableCalibration = 1062;
inline constexpr int kIdUnlockCode = 1063;
inline constexpr int kIdGain = 1065;

// The view's only window timer.
inline constexpr int kSamplingTimerId = 1;

}  // namespace tecset
