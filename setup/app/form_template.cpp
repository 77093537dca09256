/*
 * Holds the form's layout as one constant table of 104 rows, and hands it out whole through
 * formTemplate or one row at a time through findControl. Both refer to the same static rows and
 * copy nothing, so neither needs another call before it. Given the span, buildForm makes one
 * widget per row: it turns the four numbers from dialog units into pixels, applies the style, and
 * fills a list with items passed in by control id, since the table holds none. The member and
 * handler columns are plain strings, so the compiler does not check them against the names they
 * give.
 */
#include "form_template.h"

#include <array>

namespace tecset {

namespace {

using K = ControlKind;
namespace S = style;

// DIALOG 101, in template order.
//  id, kind, text, x, y, w, h, bound member, handler of its notification, style, accessible name
constexpr std::array<ControlTemplate, 104> kForm = {{
    {kIdFixedSetTemp, K::Edit, nullptr, 24, 18, 40, 14, "m_strFixedSetTemp", nullptr, S::Plain, "FIXED SET TEMP."},
    {kIdInitialize, K::Button, "INITIALIZE ", 21, 253, 48, 14, nullptr, "OnInitialize", S::Plain, nullptr},
    {-1, K::Label, "FIXED SET TEMP.", 70, 22, 62, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdPropBand, K::Edit, nullptr, 24, 37, 40, 14, "m_strPropBand", nullptr, S::Plain, "PROPORTIONAL BANDWIDTH"},
    {-1, K::Label, "PROPORTIONAL BANDWIDTH", 70, 41, 104, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdIntegralGain, K::Edit, nullptr, 24, 56, 40, 14, "m_strIntegralGain", nullptr, S::Plain, "INTEGRAL GAIN"},
    {-1, K::Label, "INTEGRAL GAIN", 70, 60, 56, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdDerivativeGain, K::Edit, nullptr, 24, 75, 40, 14, "m_strDerivativeGain", nullptr, S::Plain, "DERIVATIVE GAIN"},
    {-1, K::Label, "DERIVATIVE GAIN", 70, 79, 63, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdControlDeadband, K::Edit, nullptr, 24, 94, 40, 14, "m_strControlDeadband", nullptr, S::Plain, "CONTROL DEADBAND"},
    {-1, K::Label, "CONTROL DEADBAND", 70, 98, 78, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Group, "TUNING", 16, 0, 196, 115, nullptr, nullptr, S::Plain, nullptr},
    {kIdSendTuning, K::Button, "Send Box Values", 141, 58, 64, 14, nullptr, "OnSendTuning", S::Plain, nullptr},
    {kIdInput1Offset, K::Edit, nullptr, 23, 132, 40, 14, "m_strInput1Offset", nullptr, S::Plain, "INPUT1 OFFSET"},
    {kIdInput2Offset, K::Edit, nullptr, 23, 153, 40, 14, "m_strInput2Offset", nullptr, S::Plain, "INPUT2 OFFSET"},
    {kIdHeatMultiplier, K::Edit, nullptr, 23, 174, 40, 14, "m_strHeatMultiplier", nullptr, S::Plain, "HEAT SIDE MULTIPLIER"},
    {-1, K::Label, "INPUT1 OFFSET", 71, 135, 56, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Label, "INPUT2 OFFSET", 71, 156, 56, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Label, "HEAT SIDE MULTIPLIER", 71, 177, 84, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Group, "CALIBRATE", 15, 121, 201, 93, nullptr, nullptr, S::Plain, nullptr},
    {kIdSendCalibrate, K::Button, "Send Box Values", 145, 153, 64, 14, nullptr, "OnSendCalibrate", S::Plain, nullptr},
    {kIdSetTempType, K::List, nullptr, 233, 18, 101, 51, "m_nSetTempType", nullptr, S::Plain, "SET TEMP TYPE INPUT2"},
    {kIdControlType, K::List, nullptr, 233, 76, 101, 51, "m_nControlType", nullptr, S::Plain, "CONTROL TYPE"},
    {kIdControlMode, K::List, nullptr, 233, 94, 101, 51, "m_nControlMode", nullptr, S::Plain, "CONTROL MODE"},
    {-1, K::Label, "SET TEMP TYPE INPUT2", 345, 22, 86, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Label, "CONTROL TYPE", 345, 78, 56, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Label, "CONTROL MODE", 345, 96, 59, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdSendConfigure, K::Button, "Send Box Values", 419, 70, 64, 14, nullptr, "OnSendConfigure", S::Plain, nullptr},
    {-1, K::Group, "CONFIGURE", 224, 0, 289, 366, nullptr, nullptr, S::Plain, nullptr},
    {kIdSetHighRange, K::Edit, nullptr, 234, 36, 40, 14, "m_strSetHighRange", nullptr, S::Plain, "SET TEMP HIGH RANGE"},
    {kIdSetLowRange, K::Edit, nullptr, 234, 57, 40, 14, "m_strSetLowRange", nullptr, S::Plain, "SET TEMP LOW RANGE"},
    {-1, K::Label, "SET TEMP HIGH RANGE", 283, 41, 84, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Label, "SET TEMP LOW RANGE", 283, 60, 83, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdAlarmType, K::List, nullptr, 233, 113, 101, 51, "m_nAlarmType", nullptr, S::Plain, "ALARM TYPE"},
    {-1, K::Label, "ALARM TYPE", 345, 116, 46, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdAlarmShutdown, K::List, nullptr, 233, 131, 112, 51, "m_nAlarmShutdown", nullptr, S::Plain, "POWER OUT SHUT DOWN IF ALARM"},
    {-1, K::Label, "POWER OUT SHUT DOWN IF ALARM", 350, 134, 128, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdHighAlarm, K::Edit, nullptr, 232, 150, 40, 14, "m_strHighAlarm", nullptr, S::Plain, "HIGH ALARM SETTING"},
    {kIdLowAlarm, K::Edit, nullptr, 232, 172, 40, 14, "m_strLowAlarm", nullptr, S::Plain, "LOW ALARM SETTING"},
    {-1, K::Label, "HIGH ALARM SETTING", 278, 153, 79, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Label, "LOW ALARM SETTING", 278, 175, 78, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdAlarmDeadband, K::Edit, nullptr, 231, 194, 40, 14, "m_strAlarmDeadband", nullptr, S::Plain, "ALARM DEADBAND"},
    {-1, K::Label, "ALARM DEADBAND", 280, 196, 68, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdAlarmLatch, K::List, nullptr, 231, 212, 101, 51, "m_nAlarmLatch", nullptr, S::Plain, "ALARM LATCH"},
    {-1, K::Label, "ALARM LATCH", 339, 215, 51, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Label, "SENSOR TYPE", 340, 234, 52, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdComPort, K::List, nullptr, 21, 232, 58, 51, "m_strComPort", "OnSelchangeComPort", S::Plain, "SELECT COMM PORT"},
    {-1, K::Label, "SELECT COMM PORT", 81, 234, 74, 8, nullptr, nullptr, S::Plain, nullptr},
    {-1, K::Label, "TEMP", 35, 299, 21, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdSample, K::Button, "SAMPLE", 21, 411, 39, 14, nullptr, "OnSample", S::Plain, nullptr},
    {kIdProgressBar, K::Progress, nullptr, 73, 253, 67, 14, "m_progress", nullptr, S::Plain, nullptr},
    {-1, K::Group, "PC COMMUNICATIONS", 13, 219, 197, 75, nullptr, nullptr, S::Plain, nullptr},
    {kIdOutputOnOff, K::List, nullptr, 410, 163, 58, 51, "m_nOutputOnOff", nullptr, S::Sorted, "OUTPUT ON/OFF"},
    {-1, K::Label, "OUTPUT ON/OFF", 408, 152, 60, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdAlarmSensor, K::List, nullptr, 231, 254, 101, 51, "m_nAlarmSensor", nullptr, S::Plain, "CHOOSE SENSOR FOR ALARM"},
    {-1, K::Label, "CHOOSE SENSOR FOR ALARM", 337, 255, 106, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdUnits, K::List, nullptr, 231, 274, 101, 51, "m_nUnits", nullptr, S::Plain, "CHOOSE DEGC OR DEGF UNITS"},
    {-1, K::Label, "CHOOSE DEGC OR DEGF UNITS", 338, 276, 111, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdTemp, K::Edit, nullptr, 61, 297, 40, 14, "m_strTemp", nullptr, S::Plain, "TEMP"},
    {kIdStatusBox, K::Edit, nullptr, 19, 270, 183, 14, "m_strStatus", nullptr, S::Borderless, "STATUS"},
    {kIdDownloadDefaults, K::Button, "DOWNLOAD DEFAULTS", 396, 510, 96, 14, nullptr, "OnDownloadDefaults", S::Plain, nullptr},
    {kIdVerifyDefaults, K::Button, "VERIFY DEFAULTS", 501, 509, 75, 14, nullptr, "OnVerifyDefaults", S::Plain, nullptr},
    {kIdOutput, K::Edit, nullptr, 61, 338, 40, 14, "m_strOutput", nullptr, S::Plain, "OUTPUT"},
    {-1, K::Label, "OUTPUT", 27, 342, 31, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdSetTemp, K::Edit, nullptr, 61, 316, 40, 14, "m_strSetTemp", nullptr, S::Plain, "SET TEMP"},
    {-1, K::Label, "SET TEMP", 21, 321, 37, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdSamplingIndicator, K::Lamp, "SAMPLING INDICATOR", 67, 414, 94, 10, nullptr, nullptr, S::Plain, nullptr},
    {kIdLog, K::Edit, nullptr, 175, 399, 166, 90, "m_strLog", nullptr, S::LogBox, "DATA LOG BOX"},
    {-1, K::Label, "DATA LOG BOX", 177, 387, 54, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdLogBoxEnable, K::Check, "BOX ENABLE", 175, 495, 61, 10, "m_bLogEnable", nullptr, S::Plain, nullptr},
    {kIdSampleTime, K::Edit, nullptr, 21, 391, 40, 14, "m_dSampleTime", nullptr, S::Plain, "SAMPLE TIME IN SECONDS"},
    {-1, K::Label, "SAMPLE TIME IN SECONDS", 65, 395, 95, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdSensorType, K::List, nullptr, 231, 234, 101, 51, "m_nSensorType", nullptr, S::Plain, "SENSOR TYPE"},
    {kIdTestSeconds, K::Edit, nullptr, 541, 535, 40, 14, "m_nTestSeconds", nullptr, S::Plain, "TIMING TEST SECONDS"},
    {kIdEepromWriteEnable, K::Check, "EEPROM WRITE ENABLE", 407, 372, 103, 10, "m_bEepromWrite", "OnEepromWriteEnable", S::Plain, nullptr},
    {kIdSendLatchClear, K::Button, "SEND LATCH CLEAR", 411, 209, 76, 14, nullptr, "OnSendLatchClear", S::Plain, nullptr},
    {kIdCommCheck, K::Button, "CommCheck", 151, 249, 50, 14, nullptr, "OnCommCheck", S::Plain, nullptr},
    {kIdLogTemp, K::Check, "LOG ENABLE", 111, 300, 61, 10, "m_bLogTemp", nullptr, S::Plain, "LOG ENABLE TEMP"},
    {kIdLogSetTemp, K::Check, "LOG ENABLE", 111, 320, 61, 10, "m_bLogSetTemp", nullptr, S::Plain, "LOG ENABLE SET TEMP"},
    {kIdLogOutput, K::Check, "LOG ENABLE", 111, 340, 61, 10, "m_bLogOutput", nullptr, S::Plain, "LOG ENABLE OUTPUT"},
    {kIdInput2Temp, K::Edit, nullptr, 79, 357, 40, 14, "m_strInput2Temp", nullptr, S::Plain, "INPUT 2 AS TEMP."},
    {-1, K::Label, "INPUT 2 AS TEMP.", 13, 362, 64, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdLogInput2, K::Check, "LOG ENABLE", 125, 360, 61, 10, "m_bLogInput2", nullptr, S::Plain, "LOG ENABLE INPUT 2"},
    {kIdLowVoltageLamp, K::Lamp, "LOW VOLTAGE", 67, 444, 68, 10, nullptr, nullptr, S::Plain, nullptr},
    {kIdCoolMultiplier, K::Edit, nullptr, 23, 193, 40, 14, "m_strCoolMultiplier", nullptr, S::Plain, "COOL SIDE MULTIPLIER"},
    {-1, K::Label, "COOL SIDE MULTIPLIER", 71, 196, 84, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdShutdownCounts, K::Edit, nullptr, 231, 294, 40, 14, "m_strShutdownCounts", nullptr, S::Plain, "OUT SHUTDOWN CURRENT COUNTS (appx. 2.5A per count)"},
    {-1, K::Label, "OUT SHUTDOWN CURRENT COUNTS (appx. 2.5A per count)", 280, 297, 203, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdCommAddress, K::Edit, nullptr, 231, 346, 40, 14, "m_strCommAddress", nullptr, S::Plain, "COMM ADDRESS OF CONTROLLER"},
    {-1, K::Label, "COMM ADDRESS OF CONTROLLER", 281, 348, 122, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdOverCurrentLamp, K::Lamp, "OVER CURRENT", 68, 461, 73, 10, nullptr, nullptr, S::Plain, nullptr},
    {kIdOverCurrentCount, K::Edit, nullptr, 472, 535, 40, 14, "m_strOverCurrentCount", nullptr, S::Plain, "OVER CURRENT COUNT"},
    {-1, K::Label, "OVER CURRENT COUNT", 378, 540, 86, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdRestartAttempts, K::Edit, nullptr, 382, 318, 40, 14, "m_strRestartAttempts", nullptr, S::Plain, "OVER-CURRENT RESTART ATTEMPTS:"},
    {kIdContinuous, K::Check, "CONTINUOUS", 429, 321, 64, 10, "m_bContinuous", nullptr, S::Plain, nullptr},
    {-1, K::Label, "OVER-CURRENT RESTART ATTEMPTS:", 232, 323, 141, 8, nullptr, nullptr, S::Plain, nullptr},
    {kIdDisplayEnable, K::Check, "DISPLAY FUNCTION ENABLE", 380, 43, 115, 10, "m_bDisplayEnable", nullptr, S::Plain, nullptr},
    {kIdSendSetRange, K::Button, "SEND SET RANGE TO FRONT PANEL", 427, 391, 144, 14, nullptr, "OnSendSetRange", S::Plain, nullptr},
    {-1, K::Group, "OVER CURRENT CALIBRATE", 410, 411, 112, 55, nullptr, nullptr, S::Plain, nullptr},
    {kIdSendGain, K::Button, "Send Box Values", 419, 446, 64, 14, nullptr, "OnSendGain", S::Disabled, nullptr},
    {kIdEnableCalibration, K::Button, "ENABLE CALIBRATION", 389, 475, 89, 14, nullptr, "OnEnableCalibration", S::Plain, nullptr},
    {kIdUnlockCode, K::Edit, nullptr, 487, 475, 45, 14, "m_strUnlockCode", nullptr, S::Password, "CALIBRATION UNLOCK CODE"},
    {kIdGain, K::Edit, nullptr, 418, 425, 40, 14, "m_nGain", nullptr, S::Disabled, "GAIN"},
    {-1, K::Label, "GAIN", 466, 428, 18, 8, nullptr, nullptr, S::Plain, nullptr},
}};

}  // namespace

// The order of the rows is part of the layout, because buildForm links the tab stops in that
// order, wherever they stand on the form. The SENSOR TYPE list, for example, is linked after
// SAMPLE TIME IN SECONDS, far from the other lists of its group box. The position also names the
// widgets without an id: the first label is row 3 and becomes "item3", so a row put in before it
// would make it "item4". The array's size must change with the number of rows: too small does not
// compile, too large leaves blank rows at the end.
std::span<const ControlTemplate> formTemplate() { return kForm; }

// Gives a pointer into the table itself, so it stays valid for the whole run, must not be deleted,
// and is the same each time for the same id. Its distance from formTemplate().data() is the row's
// index, which is also the widget's index in BuiltForm::inTemplateOrder if the form was built from
// the whole span. Ids must differ from row to row: of two rows with one id this finds the first,
// while the controls hash of buildForm keeps the widget of the last, so row and widget would no
// longer belong together.
const ControlTemplate* findControl(int id) {
  // The rows stand in template order, with the -1 of labels and group boxes in between, so they
  // are not sorted by id and a binary search would fail. The scan stops at the first match:
  // INITIALIZE is the second row, while the GAIN edit box is row 103, near the end. The loop
  // variable has to stay a reference, because its address is returned; with a copy per turn the
  // pointer would dangle as soon as the function ends.
  for (const auto& c : kForm) {
    // Labels and group boxes share the id -1, which means that they have none. Without the second
    // test, findControl(-1) would return row 3, the label "FIXED SET TEMP.", as if it were the one
    // meant. buildForm draws the same line at zero: it enters a widget in its controls hash only
    // for an id of 0 or more, so the two lookups agree on which controls can be found. A control
    // that is to be reached by id therefore needs a number that is not negative.
    if (c.id == id && id >= 0) return &c;
  }
  // Reached for an id that no row has and for a negative one, so a caller must test the pointer
  // before reading the row. A disabled control is still found, as the GAIN edit box is: the style
  // tells how a control starts, not whether its widget is enabled at the moment.
  return nullptr;
}

}  // namespace tecset
