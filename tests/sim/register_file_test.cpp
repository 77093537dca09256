// The register file: settings pairs, factory defaults, service commands and
// the live readings of the thermal model.
#include <gtest/gtest.h>

#include <set>

#include "register_file.h"
#include "register_table.h"

namespace kt246sim {
namespace {

const Clock::time_point kStart{};

TEST(RegisterFile, StartsFromTheFactoryDefaults) {
  struct Case {
    std::string readCode;
    std::int32_t raw;
  };
  // A sample across the groups; the table itself is checked for shape below.
  const Case cases[] = {
      {"50", 2500}, {"51", 500}, {"52", 0},   {"59", 100}, {"5c", 100}, {"5d", 100}, {"55", 10000},
      {"44", 1},    {"43", 1},   {"57", 10000}, {"56", 100}, {"49", 98}, {"5e", 14},   {"4d", 1},
      {"5f", 300},  {"4e", 0},   {"4c", 0},   {"60", 0},   {"03", 2500}, {"05", 0},  {"07", 0},
      {"06", 2200}, {"01", 2200},
  };
  RegisterFile registers(kStart);
  for (const Case& c : cases) EXPECT_EQ(registers.read(c.readCode, kStart), c.raw) << c.readCode;
}

TEST(RegisterFile, TableHasOneRowPerReadAndWriteCode) {
  std::set<std::string_view> reads, writes;
  for (const RegisterRow& row : registerTable()) {
    EXPECT_TRUE(reads.insert(row.readCode).second) << row.readCode;
    EXPECT_TRUE(writes.insert(row.writeCode).second) << row.writeCode;
    EXPECT_NE(row.readCode, row.writeCode);
  }
  // Read codes "41" to "60" without "4f".
  EXPECT_EQ(reads.size(), 31u);
  EXPECT_FALSE(reads.contains("4f"));
}

TEST(RegisterFile, EveryWriteCodeIsReadBackUnderItsReadCodeAlone) {
  RegisterFile registers(kStart);
  std::int32_t value = -7;
  for (const RegisterRow& row : registerTable()) {
    EXPECT_EQ(registers.write(row.writeCode, value, kStart), value) << row.writeCode;
    value -= 13;
  }
  value = -7;
  for (const RegisterRow& row : registerTable()) {
    EXPECT_EQ(registers.read(row.readCode, kStart), value) << row.name;
    value -= 13;
  }
}

TEST(RegisterFile, ServiceCommandsAndUnknownCodes) {
  RegisterFile registers(kStart);
  ASSERT_TRUE(registers.preset("05", kStatusLowVoltage | kStatusOverCurrent));
  ASSERT_TRUE(registers.preset("07", 3));
  EXPECT_EQ(registers.write("70", 4, kStart), 4);
  EXPECT_EQ(registers.write("70", 6, kStart), 6);
  EXPECT_EQ(registers.read("05", kStart), 0x48);  // the front panel command clears nothing

  EXPECT_EQ(registers.write("33", 1, kStart), 1);
  EXPECT_EQ(registers.read("05", kStart), 0);
  EXPECT_EQ(registers.read("07", kStart), 0);

  for (const char* code : {"04", "4f", "99", "1C", "", "500"}) {
    EXPECT_EQ(registers.read(code, kStart), std::nullopt) << code;
    EXPECT_EQ(registers.write(code, 1, kStart), std::nullopt) << code;
  }
  // A read code is not a write code, and the other way round.
  EXPECT_EQ(registers.write("50", 1, kStart), std::nullopt);
  EXPECT_EQ(registers.read("1c", kStart), std::nullopt);
  EXPECT_FALSE(registers.preset("1c", 1));
}

TEST(RegisterFile, TempFollowsSetTempWithTheLag) {
  RegisterFile registers(kStart);
  ASSERT_EQ(registers.write("1c", 3200, kStart), 3200);  // 10.00 degC above ambient
  // After one time constant 63 % of the step is done, after five nearly all.
  const auto after = [&](int seconds) { return *registers.read("01", kStart + std::chrono::seconds(seconds)); };
  EXPECT_NEAR(after(20), 2200 + 632, 2);
  EXPECT_NEAR(after(100), 3200, 7);
  EXPECT_EQ(registers.read("03", kStart), 3200);
  // Time never runs backwards for the model.
  EXPECT_NEAR(after(20), 3200, 7);
}

TEST(ThermalModel, OutputHeatsBelowSetAndStaysWithinFullScale) {
  struct Case {
    std::int32_t temp;  // hundredths
    std::int32_t band;  // fiftieths
    std::int32_t raw;
  };
  // Set point 25.00; band 500 fiftieths is 10.00 degC.
  const Case cases[] = {
      {2500, 500, 0},      {2000, 500, -256},  // 5 degC low: half of full heating
      {3000, 500, 256},    {1000, 500, -511},  // far below: full heating
      {4000, 500, 511},    {2499, 0, -511},    // no band: fully on
      {2501, 0, 511},      {2500, 0, 0},
      {2499, -5, -511},
  };
  for (const Case& c : cases) {
    ThermalModel model;
    model.setTemperature(c.temp);
    EXPECT_EQ(model.output(2500, c.band), c.raw) << c.temp << " band " << c.band;
  }
}

TEST(RegisterFile, OutputUsesThePropBandRegister) {
  RegisterFile registers(kStart);
  // 22.00 against 25.00 over a band of 10.00: 30 % heating.
  EXPECT_EQ(registers.read("02", kStart), -153);
  ASSERT_EQ(registers.write("1d", 150, kStart), 150);  // 3.00 degC
  EXPECT_EQ(registers.read("02", kStart), -511);
}

TEST(RegisterFile, PresetLiveReadingsAreHeld) {
  RegisterFile registers(kStart);
  ASSERT_TRUE(registers.preset("01", 3000));
  ASSERT_TRUE(registers.preset("02", -511));
  ASSERT_TRUE(registers.preset("06", -150));
  ASSERT_TRUE(registers.preset("03", 2700));
  const auto later = kStart + std::chrono::seconds(60);
  EXPECT_EQ(registers.read("01", later), 3000);
  EXPECT_EQ(registers.read("02", later), -511);
  EXPECT_EQ(registers.read("06", later), -150);
  EXPECT_EQ(registers.read("50", later), 2700);  // "03" shows FIXED SET TEMP
}

}  // namespace
}  // namespace kt246sim
