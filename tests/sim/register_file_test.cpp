// The register file: settings pairs, factory defaults, service commands and
// the live readings of the board on its simulated clock.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "register_file.h"
#include "register_table.h"

namespace kt246sim {
namespace {

const Clock::time_point kStart{};
const auto kOnePeriod = std::chrono::milliseconds(50);

// The bench plant without noise.
const BoardSetup kQuiet{.plant = [] {
  PlantParameters plant;
  plant.noise = 0.0;
  return plant;
}()};

TEST(RegisterFile, StartsFromTheFactoryDefaults) {
  struct Case {
    std::string readCode;
    std::int32_t raw;
  };
  // A sample across the groups; the table itself is checked for shape below.
  // The factory unit is DEG F: the ambient 22 degC reads 71.60.
  const Case cases[] = {
      {"50", 2500}, {"51", 500}, {"52", 0},   {"59", 100}, {"5c", 100}, {"5d", 100}, {"55", 10000},
      {"44", 1},    {"43", 1},   {"57", 10000}, {"56", 100}, {"49", 98}, {"5e", 14},   {"4d", 1},
      {"5f", 300},  {"4e", 0},   {"4c", 0},   {"60", 0},   {"03", 2500}, {"05", 0},  {"07", 0},
      {"06", 7160}, {"01", 7160}, {"02", 0},
  };
  RegisterFile registers(kStart, kQuiet);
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

TEST(RegisterFile, SettingsReachTheBoard) {
  RegisterFile registers(kStart, kQuiet);
  // The unit and the set point in force change at once; the output with the next control period.
  ASSERT_EQ(registers.write("32", 1, kStart), 1);  // DEG C
  EXPECT_EQ(registers.read("01", kStart), 2200);
  ASSERT_EQ(registers.write("2d", 1, kStart), 1);  // OUTPUT ON
  EXPECT_EQ(registers.read("02", kStart), 0);
  // 22.00 against 25.00 over a band of 10.00: 30 % heating.
  EXPECT_EQ(registers.read("02", kStart + kOnePeriod), -153);
  ASSERT_EQ(registers.write("1d", 150, kStart + kOnePeriod), 150);  // 3.00 degC
  EXPECT_EQ(registers.read("02", kStart + 2 * kOnePeriod), -511);
}

// Readings depend on the simulated time alone: not on how often the board is
// read, nor on how fast its clock runs; the seed fixes the noise.
TEST(RegisterFile, ReadingsFollowTheSimulatedClockAndTheSeed) {
  const auto heating = [](std::uint64_t seed, double speed) {
    BoardSetup setup;
    setup.seed = seed;
    setup.speed = speed;
    auto registers = std::make_unique<RegisterFile>(kStart, setup);
    for (auto [code, value] : {std::pair{"32", 1}, {"2d", 1}, {"1d", 100}, {"1e", 400}}) registers->write(code, value, kStart);
    return registers;
  };
  auto often = heating(7, 1.0);
  auto seldom = heating(7, 1.0);
  auto fast = heating(7, 50.0);
  auto otherSeed = heating(8, 1.0);
  int differences = 0;
  for (int ms = 0; ms <= 120'000; ms += 10) {
    const auto at = kStart + std::chrono::milliseconds(ms);
    const auto temp = often->read("01", at);
    if (ms % 7'300 != 0) continue;
    EXPECT_EQ(seldom->read("01", at), temp) << ms << " ms";
    EXPECT_EQ(seldom->read("02", at), often->read("02", at)) << ms << " ms";
    EXPECT_EQ(fast->read("01", kStart + std::chrono::microseconds(ms * 20)), temp) << ms << " ms";
    if (otherSeed->read("01", at) != temp) ++differences;
  }
  EXPECT_GT(differences, 5);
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
