/*
 * Holds the constant tables that tie each controller register to its caption, form control, view
 * member, codes, number format and default, plus small lookups over them. Code elsewhere picks a
 * row by group or by read code and hands it to StoreRaw, RawOf, PutDefault or Judge, which act on
 * the row's fields alone. The read sequences name rows only by their read code, so a code there
 * must match one in kRegisters. Nothing here changes at run time, and the lookups return pointers,
 * references or spans into the tables themselves, which the caller must not free.
 */
#include "catalogue.h"

#include <algorithm>
#include <cstring>

#include "control_ids.h"

namespace tecset {
namespace {

using M = ViewMembers;
using enum Kind;
using enum Group;
using enum Unit;

// Builds a row that is both read and written and has a default. The one defaultRaw fills two
// fields, what PutDefault stores and what Judge expects, so the two cannot drift apart. Values are
// raw, not displayed: 2500 in a Hundredths row shows as 25.00, while 500 in a Fiftieths row shows
// as 10.00. A verifyBit of 0 keeps the row out of the comparison.
constexpr Register Setting(const char* caption, MemberRef member, int control, Group group, const char* read,
                           const char* write, Kind kind, std::int32_t defaultRaw, std::uint32_t verifyBit,
                           Unit unit = None) {
  // Where a row is compared, the expected value is the raw value its default writes.
  return {caption, member, control, group, read, write, kind, true, defaultRaw, {defaultRaw, verifyBit}, unit};
}

// Builds a read-only row of the Live group.
constexpr Register Reading(const char* caption, MemberRef member, int control, const char* read, Kind kind,
                           Unit unit = None) {
  // The empty verify rule has bit 0, so Judge returns 0 for any raw value, and hasDefault false
  // makes PutDefault leave the member alone.
  return {caption, member, control, Group::Live, read, nullptr, kind, false, 0, {}, unit};
}

}  // namespace

// The kind and the member of a row must agree: the text kinds (Hundredths, Fiftieths, WholeNumber,
// OutputScale) need a string member, the index, switch and integer kinds a number, because
// StoreRaw and RawOf dereference the one the kind implies without testing it. Rows of a group must
// stay adjacent for GroupRows. Change the array size along with the rows: too many rows fail to
// compile, but too few leave value-initialized rows at the end, which would carry null codes and
// count as Tuning.
const std::array<Register, 37> kRegisters{{
    // TUNING
    Setting("FIXED SET TEMP.", &M::m_strFixedSetTemp, kIdFixedSetTemp, Tuning, "50", "1c", Hundredths, 2500, 0x1, Temperature),
    Setting("PROPORTIONAL BANDWIDTH", &M::m_strPropBand, kIdPropBand, Tuning, "51", "1d", Fiftieths, 500, 0x2, Temperature),
    Setting("INTEGRAL GAIN", &M::m_strIntegralGain, kIdIntegralGain, Tuning, "52", "1e", Hundredths, 0, 0x4),
    Setting("DERIVATIVE GAIN", &M::m_strDerivativeGain, kIdDerivativeGain, Tuning, "53", "1f", Hundredths, 0, 0x8),
    Setting("CONTROL DEADBAND", &M::m_strControlDeadband, kIdControlDeadband, Tuning, "59", "25", Fiftieths, 100, 0x10, Temperature),
    // CALIBRATE
    Setting("INPUT1 OFFSET", &M::m_strInput1Offset, kIdInput1Offset, Calibrate, "5a", "26", Hundredths, 0, 0x20, Temperature),
    Setting("INPUT2 OFFSET", &M::m_strInput2Offset, kIdInput2Offset, Calibrate, "5b", "27", Hundredths, 0, 0x40, Temperature),
    Setting("HEAT SIDE MULTIPLIER", &M::m_strHeatMultiplier, kIdHeatMultiplier, Calibrate, "5c", "0c", Hundredths, 100, 0x80),
    // Shares the bit of HEAT SIDE MULTIPLIER; bit 0x100 is never set.
    Setting("COOL SIDE MULTIPLIER", &M::m_strCoolMultiplier, kIdCoolMultiplier, Calibrate, "5d", "0d", Hundredths, 100, 0x80),
    // CONFIGURE
    Setting("SET TEMP TYPE INPUT2", &M::m_nSetTempType, kIdSetTempType, Configure, "42", "29", ListIndex, 0, 0x200),
    Setting("SET TEMP HIGH RANGE", &M::m_strSetHighRange, kIdSetHighRange, Configure, "55", "21",
            Hundredths, 10000, 0x400, Temperature),
    Setting("SET TEMP LOW RANGE", &M::m_strSetLowRange, kIdSetLowRange, Configure, "54", "20", Hundredths, 0, 0x800, Temperature),
    Setting("CONTROL TYPE", &M::m_nControlType, kIdControlType, Configure, "44", "2b", ListIndex, 1, 0x1000),
    Setting("CONTROL MODE", &M::m_nControlMode, kIdControlMode, Configure, "45", "2c", ListIndex, 0, 0x2000),
    Setting("ALARM TYPE", &M::m_nAlarmType, kIdAlarmType, Configure, "41", "28", ListIndex, 0, 0x4000),
    Setting("POWER OUT SHUT DOWN IF ALARM", &M::m_nAlarmShutdown, kIdAlarmShutdown, Configure, "47", "2e", ListIndex, 0, 0x8000),
    Setting("HIGH ALARM SETTING", &M::m_strHighAlarm, kIdHighAlarm, Configure, "57", "23",
            Hundredths, 10000, 0x10000, Temperature),
    Setting("LOW ALARM SETTING", &M::m_strLowAlarm, kIdLowAlarm, Configure, "58", "24", Hundredths, 0, 0x20000, Temperature),
    Setting("ALARM DEADBAND", &M::m_strAlarmDeadband, kIdAlarmDeadband, Configure, "56", "22",
            Hundredths, 100, 0x40000, Temperature),
    // Shares the bit of ALARM DEADBAND; bit 0x80000 belongs to SENSOR TYPE.
    Setting("ALARM LATCH", &M::m_nAlarmLatch, kIdAlarmLatch, Configure, "48", "2f", ListIndex, 0, 0x40000),
    Setting("SENSOR TYPE", &M::m_nSensorType, kIdSensorType, Configure, "43", "2a", ListIndex, 1, 0x80000),
    Setting("OUTPUT ON/OFF", &M::m_nOutputOnOff, kIdOutputOnOff, Configure, "46", "2d", ListIndex, 0, 0x100000),
    Setting("CHOOSE SENSOR FOR ALARM", &M::m_nAlarmSensor, kIdAlarmSensor, Configure, "4a", "31", ListIndex, 0, 0x200000),
    Setting("CHOOSE DEGC OR DEGF UNITS", &M::m_nUnits, kIdUnits, Configure, "4b", "32", ListIndex, 0, 0x400000),
    Setting("COMM ADDRESS OF CONTROLLER", &M::m_strCommAddress, kIdCommAddress, Configure, "49", "30", WholeNumber, 98, 0),
    Setting("OUT SHUTDOWN CURRENT COUNTS (appx. 2.5A per count)", &M::m_strShutdownCounts, kIdShutdownCounts, Configure, "5e",
            "0e", WholeNumber, 14, 0, Counts),
    Setting("CONTINUOUS", &M::m_bContinuous, kIdContinuous, Configure, "4d", "35", Switch, 1, 0),
    Setting("OVER-CURRENT RESTART ATTEMPTS:", &M::m_strRestartAttempts, kIdRestartAttempts, Configure, "5f", "0f", WholeNumber, 300,
            0),
    Setting("DISPLAY FUNCTION ENABLE", &M::m_bDisplayEnable, kIdDisplayEnable, Configure, "4e", "36", Switch, 0, 0),
    // Service registers. Neither belongs to a group write: DOWNLOAD DEFAULTS
    // writes "34" with its default on its own, and GAIN has no default.
    {"EEPROM WRITE ENABLE", &M::m_bEepromWrite, kIdEepromWriteEnable, Service, "4c", "34", EnableSwitch, false, 1, {}},
    {"GAIN", &M::m_nGain, kIdGain, Service, "60", "10", PlainInteger, false, 0, {}},
    // Live readings, in the order of a sampling pass.
    Reading("TEMP", &M::m_strTemp, kIdTemp, "01", Hundredths, Temperature),
    Reading("OUTPUT", &M::m_strOutput, kIdOutput, "02", OutputScale, Percent),
    Reading("SET TEMP", &M::m_strSetTemp, kIdSetTemp, "03", Hundredths, Temperature),
    Reading("INPUT 2 AS TEMP.", &M::m_strInput2Temp, kIdInput2Temp, "06", Hundredths, Temperature),
    Reading("OVER CURRENT COUNT", &M::m_strOverCurrentCount, kIdOverCurrentCount, "07", WholeNumber, Counts),
    Reading("status", MemberRef{}, 0, "05", StatusBits),
}};

// Finds the first row of the group, then the first row after it of another group, and returns the
// run between them. For Calibrate that is indexes 5 up to but not including 9, four rows. A row
// placed apart from its group would be left out silently.
std::span<const Register> GroupRows(Group group) {
  const auto first = std::find_if(kRegisters.begin(), kRegisters.end(), [&](const Register& r) { return r.group == group; });
  // Starting at first also covers a group without rows: both iterators are then the table's end
  // and the span is empty.
  const auto last = std::find_if(first, kRegisters.end(), [&](const Register& r) { return r.group != group; });
  return {first, last};
}

// Scans the table from the top and compares the characters, not the pointers, so a code from any
// buffer works. The match is case-sensitive ("5a" is found, "5A" is not), and code itself must not
// be null.
const Register* FindByReadCode(const char* code) {
  for (const Register& row : kRegisters) {
    // The null test must come first, since strcmp may not be given a null pointer.
    if (row.readCode != nullptr && std::strcmp(row.readCode, code) == 0) return &row;
  }
  return nullptr;
}

// This and the five lookups below dereference the result without a test, so the rows with these
// read codes must stay in kRegisters.
const Register& EepromWriteRow() { return *FindByReadCode("4c"); }
const Register& GainRow() { return *FindByReadCode("60"); }
const Register& LinkCheckRow() { return *FindByReadCode("01"); }
const Register& FixedSetTempRow() { return *FindByReadCode("50"); }
const Register& SetLowRangeRow() { return *FindByReadCode("54"); }
const Register& SetHighRangeRow() { return *FindByReadCode("55"); }

// Covers the settings and both service registers, but none of the live readings. The steps are
// uneven: they follow reads 1, 4, 7, 12, 19 and 20, and the last eleven reads pass without one.
// Moving a flag keeps the reads intact, but adding or dropping one changes the number of steps.
const std::array<ReadStep, 31> kInitializeReads{{
    {"50", true},
    {"51", false}, {"52", false}, {"53", true},
    {"59", false}, {"5a", false}, {"5b", true},
    {"5c", false}, {"5d", false}, {"42", false}, {"55", false}, {"54", true},
    {"44", false}, {"45", false}, {"41", false}, {"47", false}, {"57", false}, {"58", false}, {"56", true},
    {"48", true},
    {"43", false}, {"46", false}, {"4a", false}, {"4b", false}, {"4c", false},
    {"49", false}, {"5e", false}, {"5f", false}, {"4d", false}, {"4e", false}, {"60", false},
}};

// Neither "4c" nor "60": EEPROM WRITE ENABLE and GAIN keep what the form held.
const std::array<ReadStep, 30> kVerifyReads{{
    {"50", true},
    {"51", false}, {"52", false}, {"53", true},
    {"59", false}, {"5a", false}, {"5b", true},
    {"5c", false}, {"5d", false}, {"42", false}, {"55", false}, {"54", true},
    {"44", false}, {"45", false}, {"41", false}, {"47", false}, {"57", false}, {"58", false}, {"56", true},
    {"48", false}, {"43", true},
    {"01", false},
    {"46", false}, {"4a", false}, {"4b", false},
    {"49", false}, {"5e", false}, {"5f", false}, {"4d", false}, {"4e", false},
}};

// The codes "33" and "70" belong to no row of kRegisters, so FindByReadCode does not find them and
// no view member stands behind these commands.
const ServiceCommand kLatchClear{"SEND LATCH CLEAR", kIdSendLatchClear, "33", 1, 0};
const ServiceCommand kSetRange{"SEND SET RANGE TO FRONT PANEL", kIdSendSetRange, "70", 4, 6};

// The last field is a mask, not a bit position: a status value of 0x48 contains both bits, 0x40
// and 0x08. StoreRaw does nothing for the status row, so the lamps have to be set from the raw
// value.
const std::array<StatusLamp, 2> kStatusLamps{{
    {"LOW VOLTAGE", kIdLowVoltageLamp, 0x40},
    {"OVER CURRENT", kIdOverCurrentLamp, 0x08},
}};

namespace {
// In this and the following lists the position of an item is the raw register value, so reordering
// or inserting items changes what is sent to the controller.
constexpr const char* kSetTempTypeItems[] = {"COMPUTER SET VALUE", "POTENTIOMETER SET", "0 TO 5vdc SET",
                                             "0 TO 20ma SET", "DIFF. SET=INP2+FIXED SET", "DISPLAY SET"};
// The default of CONTROL TYPE is raw 1, which is PID CONTROL here.
constexpr const char* kControlTypeItems[] = {"DEADBAND CONTROL", "PID CONTROL", "COMPUTER CONTROL"};
constexpr const char* kControlModeItems[] = {"HEAT WP1+ AND WP2-", "HEAT WP2+ AND WP1-"};
constexpr const char* kAlarmTypeItems[] = {"NO ALARMS PICKED", "SET TRACKING ALARMS", "FIXED VALUE ALARMS",
                                           "COMPUTER CONTROLLED"};
constexpr const char* kAlarmShutdownItems[] = {"NO SHUTDOWN IF ALARM", "MAIN OUT SHUTDOWN IF ALARM"};
constexpr const char* kAlarmLatchItems[] = {"ALARM LATCH OFF", "ALARM LATCH ON"};
// Raw 1, the default of SENSOR TYPE, selects the second entry, THERMISTOR 2 15K.
constexpr const char* kSensorTypeItems[] = {"THERMISTOR 1 5K",   "THERMISTOR 2 15K", "THERMISTOR 3 10K",
                                            "THERMISTOR 4 230K", "THERMISTOR 5 50K", "THERMISTOR 6",
                                            "THERMISTOR 7 100K"};
// This list is marked as sorted in kItemLists, so its items must also be in alphabetical order;
// otherwise sorting would separate positions from register values.
constexpr const char* kOutputOnOffItems[] = {"OFF", "ON"};
constexpr const char* kAlarmSensorItems[] = {"CONTROL SENSOR", "INPUT2 SENSOR"};
// The list's items in index order.
constexpr TemperatureUnit kTemperatureUnits[] = {{"DEG F", "\u00b0F"}, {"DEG C", "\u00b0C"}};
// Takes its texts from kTemperatureUnits, so the list and TemperatureUnitOf cannot disagree about
// an index.
constexpr const char* kUnitsItems[] = {kTemperatureUnits[0].item, kTemperatureUnits[1].item};
}  // namespace

// One entry for each ListIndex row of kRegisters. Caption, member and control are repeated from
// that row and must be changed together with it. The spans only refer to the arrays above, which
// live as long as the program.
const std::array<ItemList, 10> kItemLists{{
    {"SET TEMP TYPE INPUT2", &M::m_nSetTempType, kIdSetTempType, kSetTempTypeItems, false},
    {"CONTROL TYPE", &M::m_nControlType, kIdControlType, kControlTypeItems, false},
    {"CONTROL MODE", &M::m_nControlMode, kIdControlMode, kControlModeItems, false},
    {"ALARM TYPE", &M::m_nAlarmType, kIdAlarmType, kAlarmTypeItems, false},
    {"POWER OUT SHUT DOWN IF ALARM", &M::m_nAlarmShutdown, kIdAlarmShutdown, kAlarmShutdownItems, false},
    {"ALARM LATCH", &M::m_nAlarmLatch, kIdAlarmLatch, kAlarmLatchItems, false},
    {"SENSOR TYPE", &M::m_nSensorType, kIdSensorType, kSensorTypeItems, false},
    {"OUTPUT ON/OFF", &M::m_nOutputOnOff, kIdOutputOnOff, kOutputOnOffItems, true},
    {"CHOOSE SENSOR FOR ALARM", &M::m_nAlarmSensor, kIdAlarmSensor, kAlarmSensorItems, false},
    {"CHOOSE DEGC OR DEGF UNITS", &M::m_nUnits, kIdUnits, kUnitsItems, false},
}};

// The index may be any 32-bit value, because StoreRaw keeps the raw value of a ListIndex row
// unchecked. 0 gives DEG F and 1 gives DEG C; -1 or 2 gives nullptr, which callers must handle.
const TemperatureUnit* TemperatureUnitOf(std::int32_t unitsIndex) {
  if (unitsIndex < 0 || static_cast<std::size_t>(unitsIndex) >= std::size(kTemperatureUnits)) return nullptr;
  return &kTemperatureUnits[unitsIndex];
}

}  // namespace tecset
