// The command line of kt246-sim.
#include <gtest/gtest.h>

#include "options.h"

namespace kt246sim {
namespace {

// The arguments come without the program's name. The one word that is neither an option nor an
// option's value, here the last, becomes the link.
TEST(Options, FullCommandLine) {
  std::string error;
  const auto options = parseOptions({"--pace", "--log", "/tmp/f.log", "--set", "50=3000", "--set", "05=0x48",
                                     "--set", "02=-511", "--fault", "short:10", "--fault-after", "3", "/tmp/k/tty"},
                                    error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->link, "/tmp/k/tty");
  EXPECT_TRUE(options->pace);
  EXPECT_EQ(options->logPath, "/tmp/f.log");
  // Stops the test on a wrong count, since the lines below index the presets. Each --set adds one,
  // in the order given.
  ASSERT_EQ(options->presets.size(), 3u);
  // The code stays text, so its leading zero survives, while the value after "=" becomes a number:
  // 0x48 is 72.
  EXPECT_EQ(options->presets[1].readCode, "05");
  EXPECT_EQ(options->presets[1].value, 0x48);
  EXPECT_EQ(options->presets[2].value, -511);
  // "short:10" is split at the colon into the mode and its count.
  EXPECT_EQ(options->fault.mode, Fault::Mode::Short);
  EXPECT_EQ(options->fault.count, 10);
  EXPECT_EQ(options->faultAfter, 3);
}

// The first parse gives only the link and so shows the defaults; the second changes them.
TEST(Options, ThePlantAndItsClock) {
  std::string error;
  auto options = parseOptions({"tty"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->board.plant.mass, plantPreset("bench")->mass);
  // Without --seed the option stays empty, which differs from every number a user could give, 0
  // included.
  EXPECT_EQ(options->seed, std::nullopt);
  EXPECT_EQ(options->board.speed, 1.0);
  EXPECT_EQ(options->board.wiring, Wiring::AsMarked);

  // --plant-set and --ambient change the preset, whatever their order.
  options = parseOptions({"--plant-set", "noise=0.02,dead_time=4", "--plant", "lagged", "--ambient", "-5.5", "--seed",
                          "18446744073709551615", "--speed", "50", "--wiring", "reversed", "tty"},
                         error);
  ASSERT_TRUE(options) << error;
  // --plant stands after --plant-set here. Changes applied as they were read would be lost when
  // the preset is loaded, and the noise and dead time below would be the preset's own.
  EXPECT_EQ(options->board.plant.mass, plantPreset("lagged")->mass);
  EXPECT_EQ(options->board.plant.noise, 0.02);
  EXPECT_EQ(options->board.plant.deadTime, 4.0);
  EXPECT_EQ(options->board.plant.ambient, -5.5);
  // 2^64 - 1, the largest seed; one more is among the refused command lines below.
  EXPECT_EQ(options->seed, UINT64_MAX);
  EXPECT_EQ(options->board.speed, 50.0);
  EXPECT_EQ(options->board.wiring, Wiring::Reversed);
  EXPECT_EQ(parseOptions({"--fault", "overcurrent", "tty"}, error)->fault.mode, Fault::Mode::OverCurrent);
  EXPECT_EQ(parseOptions({"--fault", "lowvoltage", "tty"}, error)->fault.mode, Fault::Mode::LowVoltage);
}

// Hex gives the 32-bit pattern, decimal the signed number: 0x80000000 is INT32_MIN, yet
// 2147483648, the same bits, is refused as too large. A minus goes with decimal only.
TEST(Options, ValuesAreSigned32Bit) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},           {"-5", -5},         {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"0xffffffff", -1}, {"0X1F", 31},       {"0x80000000", INT32_MIN}, {"2147483648", std::nullopt},
      {"0x100000000", std::nullopt},          {"", std::nullopt},        {"0x", std::nullopt},
      {"12a", std::nullopt}, {"+5", std::nullopt}, {" 5", std::nullopt}, {"-0x5", std::nullopt},
  };
  // Compares optionals, so a refused text matches only nullopt and never a value of 0.
  for (const Case& c : cases) EXPECT_EQ(parseValue(c.text), c.value) << c.text;
}

TEST(Options, RefusesBadCommandLines) {
  // The first three lack a link. Most others name "tty", so that the option under test, not a
  // missing link, is the reason for the refusal.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--pace"},
      {"--log"},
      {"tty", "--fault"},
      {"--fault", "loud", "tty"},
      {"--fault-after", "-1", "tty"},
      {"--fault-after", "x", "tty"},
      {"--set", "50", "tty"},
      {"--set", "=5", "tty"},
      {"--set", "50=big", "tty"},
      {"--speed", "tty"},
      {"one", "two"},
      {"--fault-after", "3", "tty"},  // counts frames before a fault that is not given
      {"--fault-after", "0", "tty"},
      {"--plant", "slow", "tty"},
      {"--plant-set", "mass", "tty"},
      {"--plant-set", "weight=3", "tty"},
      {"--plant-set", "mass=3,", "tty"},
      {"--plant-set", "mass=0", "tty"},           // out of its range
      {"--plant-set", "noise=nan", "tty"},
      {"--plant-set", "seebeck=0.3", "tty"},      // full heating would never settle
      {"--ambient", "hot", "tty"},
      {"--ambient", "200", "tty"},
      {"--seed", "-1", "tty"},
      {"--seed", "18446744073709551616", "tty"},
      {"--speed", "0", "tty"},
      {"--speed", "1001", "tty"},
      {"--speed", "inf", "tty"},
      {"--wiring", "crossed", "tty"},
  };
  for (const auto& args : cases) {
    // Fresh for each case, so a message left by an earlier refusal cannot satisfy the check that
    // this one explains itself.
    std::string error;
    EXPECT_FALSE(parseOptions(args, error)) << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty()) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace kt246sim
