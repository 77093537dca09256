// The register catalogue of the setup program: one table of every register
// the operations read or write (the settings of the three groups, the two
// service registers, the live readings), the two service commands, the item
// lists, and the orders of the read sequences. The operations walk these
// tables; adding a register is one row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "view_members.h"

namespace tecset {

// The rule between a raw value and a member; it fixes both directions.
enum class Kind {
  Hundredths,    // "%6.2f" of raw x 0.01  <->  parsedec(text, 100)
  Fiftieths,     // "%6.2f" of (2 x raw) x 0.01  <->  parsedec(text, 100) / 2
  WholeNumber,   // "%6d"  <->  parsedec(text, 1)
  ListIndex,     // index = raw, -1 for no selection
  Switch,        // 1 for raw > 0, else raw itself  <->  member
  EnableSwitch,  // 1 for raw != 0, else 0  <->  member
  PlainInteger,  // member = raw
  OutputScale,   // "%6.1f" of raw x (-100/511), never "-0.0"
  StatusBits,    // the lamps of register "05"
};

enum class Group { Tuning, Calibrate, Configure, Service, Live };

// What a row's numbers measure: a temperature or a span of temperature in the
// unit CHOOSE DEGC OR DEGF UNITS picks, OUTPUT's percent of full power, or a
// count of the over-current detector.
enum class Unit { None, Temperature, Percent, Counts };
// The groups that Send Box Values writes, in the order in which DOWNLOAD
// DEFAULTS and Send All write them.
inline constexpr Group kSettingGroups[] = {Group::Tuning, Group::Calibrate, Group::Configure};

// The view member a row fills: a text or a 32-bit number (index, switch,
// integer). A row with neither has no member (the status register).
struct MemberRef {
  std::string ViewMembers::*text = nullptr;
  std::int32_t ViewMembers::*number = nullptr;

  constexpr MemberRef() = default;
  constexpr MemberRef(std::string ViewMembers::*t) : text(t) {}
  constexpr MemberRef(std::int32_t ViewMembers::*n) : number(n) {}
};

// How VERIFY DEFAULTS judges a row: when the raw value read differs from
// expected, bit goes into the error mask. bit 0: not compared.
struct VerifyRule {
  std::int32_t expected = 0;
  std::uint32_t bit = 0;
};

struct Register {
  const char* caption;
  MemberRef member;
  int control;            // 0: no control of its own
  Group group;
  const char* readCode;   // nullptr: never read
  const char* writeCode;  // nullptr: never written
  Kind kind;
  bool hasDefault;
  std::int32_t defaultRaw;  // the raw value DOWNLOAD DEFAULTS writes
  VerifyRule verify;
  Unit unit = Unit::None;
};

// The one register table. Within each group the rows stand in the order in
// which the group is written; the live readings in the order of a pass.
extern const std::array<Register, 37> kRegisters;

// The rows of one group, in table order.
std::span<const Register> GroupRows(Group group);
// The row read with code; nullptr when none is.
const Register* FindByReadCode(const char* code);

// A read of a sequence, and whether the progress bar steps after it.
struct ReadStep {
  const char* readCode;
  bool stepAfter;
};

// INITIALIZE: 31 reads, six steps.
extern const std::array<ReadStep, 31> kInitializeReads;
// VERIFY DEFAULTS: 30 reads, "01" among them, six steps.
extern const std::array<ReadStep, 30> kVerifyReads;

// A service command: one write, or two (SEND SET RANGE TO FRONT PANEL).
struct ServiceCommand {
  const char* caption;
  int control;
  const char* writeCode;
  std::int32_t firstValue;
  std::int32_t secondValue;  // written after the pause; unused for one write
};
extern const ServiceCommand kLatchClear;
extern const ServiceCommand kSetRange;
// The EEPROM WRITE ENABLE register row ("4c"/"34") and GAIN ("60"/"10").
const Register& EepromWriteRow();
const Register& GainRow();
// TEMP ("01"): the reading that a check of the link makes.
const Register& LinkCheckRow();
// FIXED SET TEMP. ("50"/"1c") and the range the board keeps it in, SET TEMP
// LOW RANGE ("54"/"20") and SET TEMP HIGH RANGE ("55"/"21").
const Register& FixedSetTempRow();
const Register& SetLowRangeRow();
const Register& SetHighRangeRow();

// The bits of register "05" and the lamps they drive.
struct StatusLamp {
  const char* caption;
  int control;
  std::uint32_t bit;
};
extern const std::array<StatusLamp, 2> kStatusLamps;

// The ten lists whose index is a register value, with their items in index
// order. OUTPUT ON/OFF is sorted; sorting keeps its items in this order.
struct ItemList {
  const char* caption;
  std::int32_t ViewMembers::*member;
  int control;
  std::span<const char* const> items;
  bool sorted;
};
extern const std::array<ItemList, 10> kItemLists;

// What CHOOSE DEGC OR DEGF UNITS picks: the unit of every temperature, as the
// list names it and as a symbol.
struct TemperatureUnit {
  const char* item;    // "DEG F"
  const char* symbol;  // "°F", UTF-8
};
// The unit of the list's index; nullptr for no selection.
const TemperatureUnit* TemperatureUnitOf(std::int32_t unitsIndex);

}  // namespace tecset
