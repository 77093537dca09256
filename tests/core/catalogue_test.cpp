// The catalogue's conversions and rules, row by row and as a whole.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "catalogue.h"
#include "control_ids.h"
#include "conversions.h"

using namespace tecset;

namespace {

// For codes known to be in the catalogue. ASSERT_NE cannot be used in a function that returns a
// value, so an unknown code is reported here just before the null row is dereferenced.
const Register& Row(const char* readCode) {
  const Register* row = FindByReadCode(readCode);
  EXPECT_NE(row, nullptr) << readCode;
  return *row;
}

// The rows show three scales, padded to six characters. Code 50 counts hundredths, so 2500 is
// 25.00. Codes 51 and 59 count fiftieths, so 500 doubles to 1000 hundredths, 10.00. Code 02 maps
// 511 to -100.0 with the sign turned round, so raw 1 is -100/511, shown as -0.2. Longer numbers
// such as 1234567 widen the text and are not cut.
TEST(Conversions, RawValueToDisplayText) {
  struct Case {
    const char* readCode;
    std::int32_t raw;
    const char* text;
  } const cases[] = {
      {"50", 2500, " 25.00"},   {"50", -150, " -1.50"},  {"50", 10000, "100.00"}, {"50", 0, "  0.00"},
      {"50", -1, " -0.01"},     {"51", 500, " 10.00"},   {"59", 100, "  2.00"},   {"51", -3, " -0.06"},
      // Fiftieths double in 32-bit arithmetic: 0x40000000 doubles to INT_MIN.
      {"51", 0x40000000, "-21474836.48"},
      {"49", 98, "    98"},     {"5f", -7, "    -7"},   {"5e", 1234567, "1234567"},
      {"02", -511, " 100.0"},   {"02", 511, "-100.0"},  {"02", 0, "   0.0"},    {"02", 1, "  -0.2"},
      {"01", 2500, " 25.00"},   {"07", 3, "     3"},
  };
  for (const Case& c : cases) {
    // Fresh members for each case, so no text is left over from the one before.
    ViewMembers view;
    const Register& row = Row(c.readCode);
    StoreRaw(row, view, c.raw);
    EXPECT_EQ(view.*row.member.text, c.text) << "read " << c.readCode << " raw " << c.raw;
  }
}

// Fiftieths that do not come out even are cut toward zero: 10.01 would be 500.5 and gives 500,
// -10.01 gives -500, and 0.03 would be 1.5 and gives 1. Empty or blank text counts as 0.
TEST(Conversions, TypedTextToRawValue) {
  struct Case {
    const char* readCode;
    const char* text;
    std::int32_t raw;
  } const cases[] = {
      {"50", " 25.00", 2500}, {"50", "25", 2500},     {"50", "25.5", 2550}, {"50", " -1.50", -150},
      {"50", "", 0},          {"50", "   ", 0},       {"51", "10.00", 500}, {"51", "10.01", 500},
      {"51", "0.03", 1},      {"51", "-10.01", -500}, {"51", "", 0},        {"59", "  2.00", 100},
      {"49", "    98", 98},   {"49", "", 0},          {"5f", "300", 300},
  };
  for (const Case& c : cases) {
    ViewMembers view;
    const Register& row = Row(c.readCode);
    view.*row.member.text = c.text;
    EXPECT_EQ(RawOf(row, view), c.raw) << "read " << c.readCode << " text \"" << c.text << "\"";
  }
}

TEST(Conversions, EveryShownTextConvertsBackToItsRawValue) {
  for (const Register& row : kRegisters) {
    // Rows that cannot be written have no way back, and rows without a text member are covered by
    // the switches and lists test.
    if (row.writeCode == nullptr || row.member.text == nullptr) continue;
    for (std::int32_t raw : {0, 1, -1, 98, 2500, -150, 10000, 123456}) {
      ViewMembers view;
      StoreRaw(row, view, raw);
      // Fiftieths keep the raw value: the text shows it doubled.
      EXPECT_EQ(RawOf(row, view), raw) << row.caption << " raw " << raw;
    }
  }
}

TEST(Conversions, TypedTextIsTakenToNinetyNineCharacters) {
  ViewMembers view;
  const Register& row = Row("49");
  // 98 blanks and "12": only "1" lies within the first 99 characters.
  view.*row.member.text = std::string(98, ' ') + "12";
  // The "1" is the 99th character and the "2" the 100th, so the value read is 1; with one blank
  // fewer both digits fit and it is 12.
  EXPECT_EQ(RawOf(row, view), 1);
  view.*row.member.text = std::string(97, ' ') + "12";
  EXPECT_EQ(RawOf(row, view), 12);
}

// The two switches differ on negative input: 4d stores 5 as 1 but keeps -1, while 4c stores any of
// the nonzero cases, -1 included, as 1. List indexes and plain integers pass through unchanged,
// down to INT_MIN.
TEST(Conversions, SwitchesListsAndIntegers) {
  struct Case {
    const char* readCode;
    std::int32_t raw;
    std::int32_t member;  // what the read stores
    std::int32_t written; // what a later write of that member sends
  } const cases[] = {
      {"4d", 5, 1, 1},  {"4d", 0, 0, 0},   {"4d", 1, 1, 1},
      {"4d", -1, -1, -1},  // kept until the form's refresh clears it to 0
      {"4c", -1, 1, 1}, {"4c", 0, 0, 0},   {"4c", 7, 1, 1},
      {"43", 7, 7, 7},  {"43", 1, 1, 1},   {"60", -42, -42, -42}, {"60", INT_MIN, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    ViewMembers view;
    const Register& row = Row(c.readCode);
    StoreRaw(row, view, c.raw);
    EXPECT_EQ(view.*row.member.number, c.member) << "read " << c.readCode << " raw " << c.raw;
    // Converts from the member and not from c.raw, so a switch read as 5 or 7 is written back as
    // 1.
    EXPECT_EQ(RawOf(row, view), c.written) << "read " << c.readCode << " raw " << c.raw;
  }
}

// The lamps depend on bits 0x40 and 0x08. 0xb7 is the low byte with exactly those two cleared,
// which shows that no other bit there lights a lamp.
TEST(Catalogue, StatusBitsDriveTheTwoLamps) {
  struct Case {
    std::uint32_t raw;
    bool lowVoltage;
    bool overCurrent;
  } const cases[] = {{0x48, true, true}, {0x40, true, false}, {0x08, false, true}, {0xb7, false, false}};
  // The loop below picks lamps by position, so their order is settled first.
  ASSERT_EQ(kStatusLamps[0].control, kIdLowVoltageLamp);
  ASSERT_EQ(kStatusLamps[1].control, kIdOverCurrentLamp);
  for (const Case& c : cases) {
    EXPECT_EQ((c.raw & kStatusLamps[0].bit) != 0, c.lowVoltage) << std::hex << c.raw;
    EXPECT_EQ((c.raw & kStatusLamps[1].bit) != 0, c.overCurrent) << std::hex << c.raw;
  }
}

// insert().second is false for a code already in the set, so a duplicate is reported with its
// name.
TEST(Catalogue, CodesAreDistinctAndNeverShared) {
  std::set<std::string> reads;
  std::set<std::string> writes;
  for (const Register& row : kRegisters) {
    if (row.readCode) {
      EXPECT_TRUE(reads.insert(row.readCode).second) << "read " << row.readCode;
    }
    if (row.writeCode) {
      EXPECT_TRUE(writes.insert(row.writeCode).second) << "write " << row.writeCode;
    }
  }
  // A code found in both sets would mean a read and a write at once, and a frame log could not
  // tell them apart.
  for (const std::string& code : writes) EXPECT_EQ(reads.count(code), 0u) << code;
  EXPECT_EQ(reads.size(), 37u);
  EXPECT_EQ(writes.size(), 31u);
  // The three groups of settings make 5 + 4 + 20 = 29, the number quoted in the questions before a
  // bulk write.
  EXPECT_EQ(GroupRows(Group::Tuning).size(), 5u);
  EXPECT_EQ(GroupRows(Group::Calibrate).size(), 4u);
  EXPECT_EQ(GroupRows(Group::Configure).size(), 20u);
  EXPECT_EQ(GroupRows(Group::Live).size(), 6u);
}

// Defaults are stored raw and pass through each row's format: 500 fiftieths becomes " 10.00" in
// the bandwidth's field.
TEST(Catalogue, DefaultsShowInTheirRowsFormat) {
  ViewMembers view;
  for (Group group : {Group::Tuning, Group::Calibrate, Group::Configure}) {
    for (const Register& row : GroupRows(group)) PutDefault(row, view);
  }
  EXPECT_EQ(view.m_strFixedSetTemp, " 25.00");
  EXPECT_EQ(view.m_strPropBand, " 10.00");
  EXPECT_EQ(view.m_strIntegralGain, "  0.00");
  EXPECT_EQ(view.m_strControlDeadband, "  2.00");
  EXPECT_EQ(view.m_strHeatMultiplier, "  1.00");
  EXPECT_EQ(view.m_strCoolMultiplier, "  1.00");
  EXPECT_EQ(view.m_strSetHighRange, "100.00");
  EXPECT_EQ(view.m_strAlarmDeadband, "  1.00");
  EXPECT_EQ(view.m_strCommAddress, "    98");
  EXPECT_EQ(view.m_strShutdownCounts, "    14");
  EXPECT_EQ(view.m_strRestartAttempts, "   300");
  EXPECT_EQ(view.m_bContinuous, 1);
  EXPECT_EQ(view.m_bDisplayEnable, 0);
  EXPECT_EQ(view.m_nGain, 0);
  EXPECT_EQ(view.m_bEepromWrite, 0);  // DOWNLOAD DEFAULTS sets it apart from the rows

  // In the order of kItemLists, since the loop pairs the two by position; a list added or moved
  // there needs the same change here.
  const char* const defaultItems[] = {"COMPUTER SET VALUE", "PID CONTROL",      "HEAT WP1+ AND WP2-",
                                      "NO ALARMS PICKED",   "NO SHUTDOWN IF ALARM", "ALARM LATCH OFF",
                                      "THERMISTOR 2 15K",   "OFF",              "CONTROL SENSOR",
                                      "DEG F"};
  for (std::size_t i = 0; i < kItemLists.size(); ++i) {
    const ItemList& list = kItemLists[i];
    const std::int32_t index = view.*list.member;
    // ASSERT and not EXPECT, because the index is used to reach into the list two lines further
    // on.
    ASSERT_GE(index, 0) << list.caption;
    ASSERT_LT(static_cast<std::size_t>(index), list.items.size()) << list.caption;
    EXPECT_STREQ(list.items[static_cast<std::size_t>(index)], defaultItems[i]) << list.caption;
  }
}

// Goes through the displayed text and back before judging, so a default that its own format could
// not hold exactly would show up as a VERIFY error.
TEST(Catalogue, DefaultsPassTheirOwnVerifyRules) {
  for (const Register& row : kRegisters) {
    if (!row.hasDefault) continue;
    ViewMembers view;
    PutDefault(row, view);
    EXPECT_EQ(Judge(row, RawOf(row, view)), 0u) << row.caption;
  }
}

// A zero reply sets a bit for every judged row whose default is not zero: 50, 51, 59, 5c and 5d,
// 55, 44, 57, 56 and 43. Their bits 0x1, 0x2, 0x10, 0x80, 0x400, 0x1000, 0x10000, 0x40000 and
// 0x80000 make 0xd1493. Rows that default to zero add nothing, and a changed default changes this
// number.
TEST(Catalogue, ErrorMaskOfABoardThatAnswersZero) {
  std::uint32_t mask = 0;
  for (const ReadStep& step : kVerifyReads) mask |= Judge(*FindByReadCode(step.readCode), 0);
  EXPECT_EQ(mask, 0xd1493u);
}

// Two pairs share a bit, 5c with 5d and 56 with 48, so a mask does not always name one setting.
// The cases with bit 0 are rows whose difference VERIFY leaves out of the mask, such as the
// address in 49.
TEST(Catalogue, OneDifferingRowSetsItsBit) {
  struct Case {
    const char* readCode;
    std::int32_t raw;
    std::uint32_t bit;
  } const cases[] = {
      {"50", 2501, 0x1},      {"51", 499, 0x2},       {"52", 1, 0x4},          {"53", -1, 0x8},
      {"59", 0, 0x10},        {"5a", 5, 0x20},        {"5b", 5, 0x40},         {"5c", 101, 0x80},
      {"5d", 101, 0x80},      {"42", 1, 0x200},       {"55", 9999, 0x400},     {"54", 1, 0x800},
      {"44", 0, 0x1000},      {"45", 1, 0x2000},      {"41", 1, 0x4000},       {"47", 1, 0x8000},
      {"57", 1, 0x10000},     {"58", 1, 0x20000},     {"56", 1, 0x40000},      {"48", 1, 0x40000},
      {"43", 0, 0x80000},     {"46", 1, 0x100000},    {"4a", 1, 0x200000},     {"4b", 1, 0x400000},
      {"49", 0, 0},           {"5e", 0, 0},           {"5f", 0, 0},            {"4d", 0, 0},
      {"4e", 1, 0},           {"4c", 0, 0},           {"60", 9, 0},            {"01", 9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Judge(Row(c.readCode), c.raw), c.bit) << "read " << c.readCode;
}

TEST(Catalogue, ItemLists) {
  struct Case {
    int control;
    std::size_t count;
    const char* first;
    const char* last;
  } const cases[] = {
      {kIdSetTempType, 6, "COMPUTER SET VALUE", "DISPLAY SET"},
      {kIdControlType, 3, "DEADBAND CONTROL", "COMPUTER CONTROL"},
      {kIdControlMode, 2, "HEAT WP1+ AND WP2-", "HEAT WP2+ AND WP1-"},
      {kIdAlarmType, 4, "NO ALARMS PICKED", "COMPUTER CONTROLLED"},
      {kIdAlarmShutdown, 2, "NO SHUTDOWN IF ALARM", "MAIN OUT SHUTDOWN IF ALARM"},
      {kIdAlarmLatch, 2, "ALARM LATCH OFF", "ALARM LATCH ON"},
      {kIdSensorType, 7, "THERMISTOR 1 5K", "THERMISTOR 7 100K"},
      {kIdOutputOnOff, 2, "OFF", "ON"},
      {kIdAlarmSensor, 2, "CONTROL SENSOR", "INPUT2 SENSOR"},
      {kIdUnits, 2, "DEG F", "DEG C"},
  };
  // Stops the test if a list is added or removed, since the loop indexes cases by the list's
  // position.
  ASSERT_EQ(kItemLists.size(), std::size(cases));
  for (std::size_t i = 0; i < kItemLists.size(); ++i) {
    const ItemList& list = kItemLists[i];
    EXPECT_EQ(list.control, cases[i].control);
    ASSERT_EQ(list.items.size(), cases[i].count) << list.caption;
    EXPECT_STREQ(list.items.front(), cases[i].first) << list.caption;
    EXPECT_STREQ(list.items.back(), cases[i].last) << list.caption;
    // OFF sorts before ON, so sorting this list keeps the indexes 0 and 1 that its register uses.
    // In the other lists a sort could move items away from their raw values.
    EXPECT_EQ(list.sorted, list.control == kIdOutputOnOff) << list.caption;
    // Each list's member is the one its register row fills.
    bool bound = false;
    // The comparisons bind tighter than |=, so bound turns true once a single row matches both the
    // member and the control. Matching them on two different rows would not do: the list would
    // then show one register and write another.
    for (const Register& row : kRegisters) bound |= row.member.number == list.member && row.control == list.control;
    EXPECT_TRUE(bound) << list.caption;
  }
}

}  // namespace
