// EEPROM WRITE ENABLE, SEND LATCH CLEAR, SEND SET RANGE TO FRONT PANEL and
// the OVER CURRENT CALIBRATE group.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "recording.h"

using coretest::EnableEntry;
using coretest::FakeClocks;
using coretest::Journal;
using coretest::LampEntry;
using coretest::Rig;
using tecset::kIdEnableCalibration;
using tecset::kIdGain;
using tecset::kIdSamplingIndicator;
using tecset::kIdSendGain;

namespace {

void StartSampling(Rig& rig) {
  rig.form.OnSample();
  rig.Take();
}

TEST(ServiceCommands, EepromWriteEnableWritesTheBoxsNewState) {
  for (int ticked : {1, 0}) {
    Rig rig;
    StartSampling(rig);
    rig.form.onReadForm = [&] { rig.form.m_bEepromWrite = ticked; };
    rig.form.OnEepromWriteEnable();
    EXPECT_EQ(rig.Take(), (Journal{"readform", "refresh", "write 34=" + std::to_string(ticked)}));
  }
}

TEST(ServiceCommands, LatchClearIsOneWriteAndNothingElse) {
  Rig rig;
  StartSampling(rig);
  rig.form.OnSendLatchClear();
  EXPECT_EQ(rig.Take(), Journal{"write 33=1"});
  EXPECT_TRUE(rig.form.lamps[kIdSamplingIndicator]);
}

TEST(ServiceCommands, SetRangeWaitsWithSamplingPaused) {
  Rig rig;
  rig.RecordClocks();
  StartSampling(rig);
  rig.form.m_dSampleTime = 4.0;  // last read from the form: used at the resume
  FakeClocks::elapsed = 1000'500'000'000;
  rig.form.OnSendSetRange();
  EXPECT_EQ(rig.Take(),
            (Journal{LampEntry(kIdSamplingIndicator, false), "stop 1", "write 70=4", "elapsed", "wait 1003000000000",
                     "write 70=6", LampEntry(kIdSamplingIndicator, true), "start 1 4000"}));
}

// The clock read in whole seconds shows 3 more than at the start: more than
// 2 and at most 3 seconds, wherever in its second the pause begins.
TEST(ServiceCommands, SetRangePauseIsMoreThanTwoAndAtMostThreeSeconds) {
  constexpr std::int64_t s = tecset::kNanosecondsPerSecond;
  struct Case {
    std::int64_t start;
    std::int64_t end;
  } const cases[] = {
      {1000 * s, 1003 * s - 1'000'000},      // on the second: 1 ms short of 3 s, for a late wake-up
      {1000 * s + 1, 1003 * s - 999'999},
      {1000 * s + 999'000, 1003 * s - 1000},
      {1000 * s + 1'000'000, 1003 * s},      // from here on the whole-second instant
      {1000 * s + s / 2, 1003 * s},
      {1000 * s + s - 1, 1003 * s},          // just over 2 s
      {0, 3 * s - 1'000'000},
  };
  for (const Case& c : cases) {
    const std::int64_t end = tecset::SetRangePauseEnd(c.start);
    EXPECT_EQ(end, c.end) << c.start;
    EXPECT_GT(end - c.start, 2 * s) << c.start;
    EXPECT_LE(end - c.start, 3 * s) << c.start;
  }
}

// The program's clocks wait to the deadline itself, not a poll's step past it.
TEST(ServiceCommands, TheElapsedClockWaitsToTheDeadline) {
  const tecset::CoreClocks& clocks = tecset::ProgramClocks();
  const std::int64_t deadline = clocks.elapsedNanoseconds() + 20'000'000;
  clocks.waitUntilElapsed(deadline);
  const std::int64_t woke = clocks.elapsedNanoseconds();
  EXPECT_GE(woke, deadline);
  EXPECT_LT(woke - deadline, 200'000'000) << "generous: a loaded machine wakes late";
}

class UnlockCode : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("TECSET_UNLOCK_CODE");
    if (saved) saved_ = saved;
    unsetenv("TECSET_UNLOCK_CODE");
  }
  void TearDown() override {
    if (saved_) {
      setenv("TECSET_UNLOCK_CODE", saved_->c_str(), 1);
    } else {
      unsetenv("TECSET_UNLOCK_CODE");
    }
  }
  std::optional<std::string> saved_;
};

TEST_F(UnlockCode, OnlyTheExactCodeUnlocks) {
  struct Case {
    const char* setting;  // nullptr: not set
    const char* entry;
    bool unlocks;
  } const cases[] = {
      {nullptr, "lumo", true},    {nullptr, "Lumo", false},   {nullptr, "LUMO", false},
      {nullptr, " lumo", false},  {nullptr, "lumo ", false},  {nullptr, "", false},
      {nullptr, "lum", false},    {nullptr, "lumos", false},  {"S3cret x", "S3cret x", true},
      {"S3cret x", "lumo", false}, {"S3cret x", "S3cret", false},
      // An empty setting is no setting: the shipped code holds.
      {"", "", false},            {"", "lumo", true},
  };
  for (const Case& c : cases) {
    if (c.setting) {
      setenv("TECSET_UNLOCK_CODE", c.setting, 1);
    } else {
      unsetenv("TECSET_UNLOCK_CODE");
    }
    Rig rig;
    // The entry box: every read of the form takes its text, every refresh
    // puts the member back into it.
    std::string box = c.entry;
    rig.form.onReadForm = [&] { rig.form.m_strUnlockCode = box; };
    rig.form.onRefreshForm = [&] { box = rig.form.m_strUnlockCode; };
    rig.form.OnEnableCalibration();
    const Journal unlocked = {"readform", "refresh", "readform", "refresh", EnableEntry(kIdGain, true),
                              EnableEntry(kIdSendGain, true), EnableEntry(kIdEnableCalibration, false), "repaint"};
    const Journal kept = {"readform", "refresh"};
    const Journal journal = rig.Take();
    EXPECT_EQ(journal, c.unlocks ? unlocked : kept) << "entry \"" << c.entry << "\"";
    EXPECT_EQ(rig.form.m_strUnlockCode, c.unlocks ? "" : c.entry) << "entry \"" << c.entry << "\"";
    EXPECT_EQ(box, c.unlocks ? "" : c.entry) << "entry \"" << c.entry << "\"";
  }
}

TEST(ServiceCommands, SendGainWritesTheSignedValueWithSamplingPaused) {
  struct Case {
    std::optional<std::int32_t> typed;  // nothing typed: the initial value
    const char* write;
  } const cases[] = {{std::nullopt, "write 10=0"}, {-5, "write 10=-5"}, {2147483647, "write 10=2147483647"}};
  for (const Case& c : cases) {
    Rig rig;
    StartSampling(rig);
    rig.form.onReadForm = [&] {
      if (c.typed) rig.form.m_nGain = *c.typed;
    };
    rig.form.OnSendGain();
    EXPECT_EQ(rig.Take(), (Journal{LampEntry(kIdSamplingIndicator, false), "stop 1", "readform", c.write, "refresh",
                                   LampEntry(kIdSamplingIndicator, true), "start 1 1000"}));
  }
}

}  // namespace

namespace {

// A service command that failed says so in the status box; one that went
// through leaves it alone.
TEST(ServiceCommands, AFailedWriteShowsCommError) {
  struct Case {
    const char* name;
    void (tecset::ViewCore::*handler)();
    const char* code;
  } const cases[] = {
      {"EEPROM WRITE ENABLE", &tecset::ViewCore::OnEepromWriteEnable, "34"},
      {"SEND LATCH CLEAR", &tecset::ViewCore::OnSendLatchClear, "33"},
      {"SEND SET RANGE TO FRONT PANEL", &tecset::ViewCore::OnSendSetRange, "70"},
      {"OVER CURRENT CALIBRATE", &tecset::ViewCore::OnSendGain, "10"},
  };
  for (const Case& c : cases) {
    for (tecset::Outcome outcome : {tecset::Outcome::Sound, tecset::Outcome::Failed, tecset::Outcome::NoReply}) {
      Rig rig;
      rig.form.m_strStatus = "before";
      if (outcome != tecset::Outcome::Sound) rig.link.faults[c.code] = outcome;
      (rig.form.*c.handler)();
      EXPECT_EQ(rig.form.m_strStatus, outcome == tecset::Outcome::Sound ? "before" : "COMM ERROR!!!") << c.name;
    }
  }
}

TEST(ServiceCommands, AGainTheFormRefusedIsNotSent) {
  Rig rig;
  StartSampling(rig);
  rig.form.readFormResult = false;  // "Please enter an integer." has been shown
  rig.form.OnSendGain();
  EXPECT_EQ(rig.Take(), (Journal{LampEntry(kIdSamplingIndicator, false), "stop 1", "readform",
                                 LampEntry(kIdSamplingIndicator, true), "start 1 1000"}));
}

}  // namespace
