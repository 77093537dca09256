// SELECT COMM PORT with the timing test, and CommCheck.
#include <gtest/gtest.h>

#include "recording.h"

using coretest::FakeClocks;
using coretest::Journal;
using coretest::LampEntry;
using coretest::Rig;
using tecset::kIdSamplingIndicator;

namespace {

TEST(PortCheck, PortChoiceOpensReportsAndTimes) {
  for (int opened : {1, 0}) {
    Rig rig;
    rig.RecordClocks();
    // Must follow the rig's construction, since FakeClocks::Make replaces the readings and resets
    // the index. A third call of the wall clock would throw from at(), so exactly two are
    // available.
    FakeClocks::wallReadings = {100, 175};
    rig.link.openResult = opened;
    // Box kIdTestSeconds still shows the last test's seconds at every read of the form.
    rig.form.onReadForm = [&] {
      // Runs inside every read of the form, including the one after the workload. The measured
      // seconds must be stored after that last read, or the 42 would replace them.
      rig.form.m_strComPort = "COM3";
      rig.form.m_nTestSeconds = 42;
    };
    rig.form.OnSelchangeComPort();
    const std::string result = opened ? "OPEN OK" : "OPEN FAIL";
    const Journal expected = {
        "close", "readform", "open COM3", "status " + result, "repaint", "refresh",
        // the timing test
        "readform", "status TESTING PLEASE WAIT", "repaint", "refresh",
        // nothing between the two clock readings but the workload
        "wall", "workload 1000", "wall",
        "readform", "repaint", "repaint", "refresh"};
    EXPECT_EQ(rig.Take(), expected) << "opened " << opened;
    EXPECT_EQ(rig.form.m_bPortOpen, opened);
    // 175 - 100 = 75 seconds, and 75 % 60 = 15.
    EXPECT_EQ(rig.form.m_nTimingSeconds, 15);
    EXPECT_EQ(rig.form.m_nTestSeconds, 15);
    // A port that did not open ends saying so.
    EXPECT_EQ(rig.form.m_strStatus, opened ? "" : "OPEN FAIL");
  }
}

TEST(PortCheck, TheOpenResultShowsUntilTheTest) {
  for (int opened : {1, 0}) {
    Rig rig;
    rig.link.openResult = opened;
    std::string shownAtTestStart;
    int reads = 0;
    rig.form.onReadForm = [&] {
      // The first read belongs to the port choice and the second opens the timing test, so the
      // status is caught before TESTING PLEASE WAIT replaces it.
      if (++reads == 2) shownAtTestStart = rig.form.m_strStatus;
    };
    rig.form.OnSelchangeComPort();
    EXPECT_EQ(shownAtTestStart, opened ? "OPEN OK" : "OPEN FAIL");
  }
}

TEST(PortCheck, TimingSecondsAreTheRemainderModuloSixty) {
  // The remainder keeps the sign of the difference when the clock goes back: 0 - 100 = -100 gives
  // -40, and 820 - 1000 = -180 gives 0.
  struct Case {
    std::int64_t start, end;
    int seconds;
  } const cases[] = {{100, 100, 0}, {100, 101, 1}, {100, 159, 59}, {100, 160, 0},
                     {100, 175, 15}, {100, 95, -5}, {100, 0, -40}, {1000, 820, 0}};
  for (const Case& c : cases) {
    Rig rig;
    FakeClocks::wallReadings = {c.start, c.end};
    rig.form.RunSpeedTest();
    EXPECT_EQ(rig.form.m_nTestSeconds, c.seconds) << c.start << " to " << c.end;
  }
}

TEST(PortCheck, APortChangeLeavesSamplingOn) {
  Rig rig;
  rig.form.OnSample();
  rig.Take();
  rig.form.OnSelchangeComPort();
  for (const std::string& event : rig.Take()) {
    EXPECT_NE(event, "stop 1");
    // rfind returns 0 only when the entry begins with "start", so anything else, npos included,
    // passes. A restart of the running timer would be caught as well as a stop.
    EXPECT_NE(event.rfind("start", 0), 0u) << event;
  }
  EXPECT_EQ(rig.form.timers.size(), 1u);
}

TEST(PortCheck, CommCheckReportsTheTransaction) {
  struct Case {
    std::uint8_t ecode;
    const char* status;
  } const cases[] = {{0, "COMM OK      "}, {1, "COMM ERROR!!!"}};
  for (const Case& c : cases) {
    for (bool sampling : {false, true}) {
      Rig rig;
      rig.link.ecodeAfterRead = c.ecode;
      if (sampling) {
        rig.form.OnSample();
        rig.Take();
      }
      // The sample time read at the check's start is the restarted period.
      rig.form.onReadForm = [&] { rig.form.m_dSampleTime = 2.0; };
      rig.form.OnCommCheck();
      Journal expected = {"readform"};
      // Sampling is paused after the form is read and before the wait message, so no timer pass
      // can come between that message and the result.
      if (sampling) expected.insert(expected.end(), {LampEntry(kIdSamplingIndicator, false), "stop 1"});
      expected.insert(expected.end(), {"status Please Wait!!!", "repaint", "read 01", "repaint",
                                       std::string("status ") + c.status});
      // The restart uses the period read at the start of this check, 2.0 s as 2000 ms, and comes
      // after the result is shown. It happens after a failed transaction too.
      if (sampling) expected.insert(expected.end(), {LampEntry(kIdSamplingIndicator, true), "start 1 2000"});
      expected.insert(expected.end(), {"repaint", "refresh"});
      EXPECT_EQ(rig.Take(), expected) << c.status << " sampling " << sampling;
      EXPECT_EQ(rig.form.m_strStatus, c.status);
    }
  }
}

}  // namespace
