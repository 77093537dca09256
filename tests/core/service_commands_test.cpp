// EEPROM WRITE ENABLE, SEND LATCH CLEAR, SEND SET RANGE TO FRONT PANEL and
// the OVER CURRENT CALIBRATE group.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "recording.h"

using coretest::FakeClocks;
using coretest::Journal;
using coretest::Rig;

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
  EXPECT_TRUE(rig.form.lamps[1053]);
}

TEST(ServiceCommands, SetRangeWaitsThreeWholeSecondsWithSamplingPaused) {
  Rig rig;
  rig.RecordClocks();
  StartSampling(rig);
  rig.form.m_dSampleTime = 4.0;  // last read from the form: used at the resume
  rig.form.OnSendSetRange();
  EXPECT_EQ(rig.Take(), (Journal{"lamp 1053 off", "stop 1", "write 70=4", "elapsed", "elapsed", "elapsed",
                                 "elapsed", "write 70=6", "lamp 1053 on", "start 1 4000"}));
}

// Over the real elapsed-time clock: the second write begins more than 2 and
// at most 3 seconds after the first has finished.
TEST(ServiceCommands, SetRangePauseOnTheElapsedClock) {
  using Clock = std::chrono::steady_clock;
  struct TimedLink : coretest::RecordingLink {
    using RecordingLink::RecordingLink;
    std::vector<Clock::time_point> done;
    std::int32_t setint(const char* code, std::int32_t value) override {
      const std::int32_t r = RecordingLink::setint(code, value);
      done.push_back(Clock::now());
      return r;
    }
  };
  Journal journal;
  TimedLink link(journal);
  tecset::CoreClocks clocks = tecset::ProgramClocks();
  clocks.timingWorkload = FakeClocks::Workload;
  coretest::RecordingForm form(journal, link, clocks);
  const Clock::time_point before = Clock::now();
  form.OnSendSetRange();
  ASSERT_EQ(link.done.size(), 2u);
  // The second write's own time is negligible against the pause.
  const auto pause = link.done[1] - link.done[0];
  EXPECT_GT(pause, std::chrono::seconds(2));
  EXPECT_LE(pause, std::chrono::milliseconds(3050));
  EXPECT_LE(Clock::now() - before, std::chrono::milliseconds(3100));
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
    const Journal unlocked = {"readform",       "refresh",        "readform",       "refresh",
                              "enable 1065 1", "enable 1061 1", "enable 1062 0", "repaint"};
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
    EXPECT_EQ(rig.Take(), (Journal{"lamp 1053 off", "stop 1", "readform", c.write, "refresh", "lamp 1053 on",
                                   "start 1 1000"}));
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
  EXPECT_EQ(rig.Take(), (Journal{"lamp 1053 off", "stop 1", "readform", "lamp 1053 on", "start 1 1000"}));
}

}  // namespace
