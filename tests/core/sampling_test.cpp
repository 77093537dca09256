// SAMPLE, the sampling pass, the data log and the pause of sampling.
#include <gtest/gtest.h>

#include <string>

#include "recording.h"

using coretest::Journal;
using coretest::LampEntry;
using coretest::Rig;
using tecset::kIdLowVoltageLamp;
using tecset::kIdOutput;
using tecset::kIdOverCurrentLamp;
using tecset::kIdSamplingIndicator;

namespace {

// Drives the form's sampling through a Rig, whose link serves preset register values and whose
// journal records reads, lamps, timer calls and refreshes in order; Take hands over the journal
// and empties it. OnSample switches sampling on or off, and OnTimer(1) plays one expiry of the
// timer, which is one pass: read the form, read the registers in the order listed here, set lamps,
// boxes and log, refresh. Hooks on the form's read stand in for the user's entries, so they must
// be set before the expiry they are to affect.
const Journal kPassReads = {"read 01", "read 02", "read 03", "read 06", "read 07", "read 05"};

TEST(Sampling, SampleSwitchesTheTimerAndTheIndicator) {
  Rig rig;
  rig.form.m_dSampleTime = 0.5;
  rig.form.OnSample();
  // 0.5 s gives a period of 500 ms for timer 1, started only after the form has been read.
  EXPECT_EQ(rig.Take(), (Journal{"readform", "refresh", LampEntry(kIdSamplingIndicator, true), "start 1 500"}));
  EXPECT_EQ(rig.form.m_bSampling, 1);
  // A second click within the period: stopped without any pass.
  rig.form.OnSample();
  EXPECT_EQ(rig.Take(), (Journal{"readform", "refresh", LampEntry(kIdSamplingIndicator, false), "stop 1"}));
  EXPECT_EQ(rig.form.m_bSampling, 0);
  EXPECT_TRUE(rig.form.timers.empty());
}

TEST(Sampling, APassReadsSixRegistersInOrderAndShowsThem) {
  Rig rig;
  rig.link.values = {{"01", 2450}, {"02", -511}, {"03", 2500}, {"06", -150}, {"07", 3}, {"05", 0x48}};
  rig.form.OnSample();
  rig.Take();
  rig.form.OnTimer(1);
  Journal expected = {LampEntry(kIdSamplingIndicator, false), "readform"};
  for (const std::string& read : kPassReads) expected.push_back(read);
  expected.insert(expected.end(),
                  {LampEntry(kIdLowVoltageLamp, true), LampEntry(kIdOverCurrentLamp, true), "progress 0", "refresh"});
  EXPECT_EQ(rig.Take(), expected);
  // The texts are padded on the left to six characters, the count included.
  EXPECT_EQ(rig.form.m_strTemp, " 24.50");
  EXPECT_EQ(rig.form.m_strOutput, " 100.0");
  EXPECT_EQ(rig.form.m_strSetTemp, " 25.00");
  EXPECT_EQ(rig.form.m_strInput2Temp, " -1.50");
  EXPECT_EQ(rig.form.m_strOverCurrentCount, "     3");
  // The indicator toggles at every pass.
  rig.form.OnTimer(1);
  EXPECT_TRUE(rig.form.lamps[kIdSamplingIndicator]);

  // Stopping leaves the status lamps and the readings as the last pass set them.
  rig.form.OnSample();
  EXPECT_FALSE(rig.form.lamps[kIdSamplingIndicator]);
  EXPECT_TRUE(rig.form.lamps[kIdLowVoltageLamp]);
  EXPECT_TRUE(rig.form.lamps[kIdOverCurrentLamp]);
  EXPECT_EQ(rig.form.m_strTemp, " 24.50");
}

// The link has neither values nor faults set, so the readings come as 0 and are shown; a reading
// with a fault would leave its box alone. The lamps start lit so that the pass can be seen to put
// them out.
TEST(Sampling, AFailedPassShowsTheZeroOfEachKind) {
  Rig rig;
  rig.form.lamps[kIdLowVoltageLamp] = true;
  rig.form.lamps[kIdOverCurrentLamp] = true;
  rig.form.OnTimer(1);
  EXPECT_EQ(rig.form.m_strTemp, "  0.00");
  EXPECT_EQ(rig.form.m_strOutput, "   0.0");
  EXPECT_EQ(rig.form.m_strSetTemp, "  0.00");
  EXPECT_EQ(rig.form.m_strInput2Temp, "  0.00");
  EXPECT_EQ(rig.form.m_strOverCurrentCount, "     0");
  EXPECT_FALSE(rig.form.lamps[kIdLowVoltageLamp]);
  EXPECT_FALSE(rig.form.lamps[kIdOverCurrentLamp]);
}

// One pass of a data-log script: the ticks the user has at the pass's read of
// the form, and what the log holds afterwards.
struct LogPass {
  int boxEnable, set, temp, output, input2;
  // The whole log after the pass, not just what the pass added.
  const char* logAfter;
};

// Runs all passes on one Rig, so that the log and a header still due carry over from one pass to
// the next.
void RunLogScript(const char* name, std::initializer_list<LogPass> passes) {
  Rig rig;
  rig.link.values = {{"01", 2450}, {"02", 0}, {"03", 2500}, {"06", 1999}};
  rig.form.OnSample();
  const LogPass* current = nullptr;
  // The ticks arrive during the pass's own read of the form and must count for that same pass.
  rig.form.onReadForm = [&] {
    if (!current) return;
    rig.form.m_bLogEnable = current->boxEnable;
    rig.form.m_bLogSetTemp = current->set;
    rig.form.m_bLogTemp = current->temp;
    rig.form.m_bLogOutput = current->output;
    rig.form.m_bLogInput2 = current->input2;
  };
  int n = 0;
  for (const LogPass& pass : passes) {
    current = &pass;
    rig.form.OnTimer(1);
    EXPECT_EQ(rig.form.m_strLog, pass.logAfter) << name << ", pass " << ++n;
  }
}

TEST(DataLog, RowsFollowTheTicks) {
  const std::string row4 = " 25.00\t 24.50\t   0.0\t 19.99\r\n";
  // The pass that writes the header writes no readings; rows begin with the next one. The
  // temporary string behind c_str() lives until the call has returned, as long as the script needs
  // it.
  RunLogScript("first pass only the header",
               {{1, 1, 1, 1, 1, "SET\tTEMP1\tPOWER\tTEMP2\r\n"},
                {1, 1, 1, 1, 1, ("SET\tTEMP1\tPOWER\tTEMP2\r\n" + row4).c_str()}});
  // Clearing BOX ENABLE stops the rows and makes a header due again, so the first pass after the
  // new tick adds only TEMP1.
  RunLogScript("BOX ENABLE cleared and ticked again",
               {{1, 0, 1, 0, 0, "TEMP1\r\n"},
                {1, 0, 1, 0, 0, "TEMP1\r\n 24.50\r\n"},
                {0, 0, 1, 0, 0, "TEMP1\r\n 24.50\r\n"},
                {1, 0, 1, 0, 0, "TEMP1\r\n 24.50\r\nTEMP1\r\n"},
                {1, 0, 1, 0, 0, "TEMP1\r\n 24.50\r\nTEMP1\r\n 24.50\r\n"}});
  // The first enabled pass spends the header although it has no column to name, so TEMP2 ticked
  // later gets its row without one.
  RunLogScript("no column ticked uses up the header",
               {{1, 0, 0, 0, 0, ""}, {1, 0, 0, 0, 0, ""}, {1, 0, 0, 0, 1, " 19.99\r\n"}});
  RunLogScript("columns change without a header",
               {{1, 1, 0, 0, 0, "SET\r\n"},
                {1, 1, 0, 0, 0, "SET\r\n 25.00\r\n"},
                {1, 0, 1, 1, 0, "SET\r\n 25.00\r\n 24.50\t   0.0\r\n"}});
  RunLogScript("only TEMP and OUTPUT", {{1, 0, 1, 1, 0, "TEMP1\tPOWER\r\n"},
                                        {1, 0, 1, 1, 0, "TEMP1\tPOWER\r\n 24.50\t   0.0\r\n"}});
}

TEST(DataLog, TheUsersEditsOfTheLogStay) {
  Rig rig;
  rig.link.values = {{"01", 2450}};
  rig.form.m_bLogEnable = 1;
  rig.form.m_bLogTemp = 1;
  rig.form.OnSample();
  rig.form.OnTimer(1);
  // Replaces the log as a user's typing would, header included. The pass appends straight to the
  // text it read, so the row joins the note without a line break.
  rig.form.onReadForm = [&] { rig.form.m_strLog = "my note"; };
  rig.form.OnTimer(1);
  EXPECT_EQ(rig.form.m_strLog, "my note 24.50\r\n");
}

TEST(DataLog, APauseAddsNoHeaderButARestartDoes) {
  Rig rig;
  rig.form.m_bLogEnable = 1;
  rig.form.m_bLogTemp = 1;
  rig.form.OnSample();
  rig.form.OnTimer(1);
  rig.form.OnInitialize();  // suspends and resumes sampling
  rig.form.OnTimer(1);
  // With no value on the link the reading is 0. The row follows the header directly, since the
  // resume makes no new header due.
  EXPECT_EQ(rig.form.m_strLog, "TEMP1\r\n  0.00\r\n");
  // Two clicks stop and start sampling; this start does make the header due, so the next pass
  // writes it in place of a row.
  rig.form.OnSample();
  rig.form.OnSample();
  rig.form.OnTimer(1);
  EXPECT_EQ(rig.form.m_strLog, "TEMP1\r\n  0.00\r\nTEMP1\r\n");
}

TEST(Sampling, PeriodFromTheSampleTime) {
  // Seconds times 1000, cut and not rounded: 1.005 is held as slightly less and gives 1004. The
  // period stays within 100 to 60000 ms, and 1e300 needs that limit applied before the conversion,
  // as no int can hold it.
  struct Case {
    double seconds;
    int ms;
  } const cases[] = {{0.1, 100}, {1.0, 1000}, {1.005, 1004}, {2.5, 2500}, {60.0, 60000},
                     // Values the form rejects can still stand in the member.
                     {0.05, 100}, {0.0, 100}, {-3.0, 100}, {60.0001, 60000}, {1e300, 60000}};
  for (const Case& c : cases) {
    Rig rig;
    rig.form.m_dSampleTime = c.seconds;
    EXPECT_EQ(rig.form.SamplingPeriodMs(), c.ms) << c.seconds;
  }
}

TEST(Sampling, SuspendAndResume) {
  Rig rig;
  rig.form.OnSample();
  rig.Take();
  rig.form.SuspendSampling();
  EXPECT_EQ(rig.Take(), (Journal{LampEntry(kIdSamplingIndicator, false), "stop 1"}));
  EXPECT_EQ(rig.form.m_bSampling, 0);
  // The sample time is taken again at the resume; twice leaves one timer.
  rig.form.m_dSampleTime = 3.0;
  rig.form.ResumeSampling();
  rig.form.ResumeSampling();
  EXPECT_EQ(rig.Take(), (Journal{LampEntry(kIdSamplingIndicator, true), "start 1 3000",
                                 LampEntry(kIdSamplingIndicator, true), "start 1 3000"}));
  EXPECT_EQ(rig.form.timers, (std::map<int, int>{{1, 3000}}));
  EXPECT_EQ(rig.form.m_bSampling, 1);

  // Sampling off: neither touches the timer.
  rig.form.OnSample();
  rig.Take();
  // Sampling that the user stopped must not be brought back by a suspend and resume, even though
  // the earlier pair did restart it.
  rig.form.SuspendSampling();
  rig.form.ResumeSampling();
  EXPECT_EQ(rig.Take(), Journal{});
  EXPECT_TRUE(rig.form.timers.empty());
}

TEST(Sampling, PassesNeverNest) {
  // A rejected sample time shows a message inside the pass's read of the
  // form; its modal loop delivers the next expiry.
  Rig rig;
  rig.form.OnSample();
  rig.Take();
  int expiriesInside = 0;
  rig.form.onReadForm = [&] {
    // Bounded at three, so that the test would end even if passes did nest.
    if (expiriesInside++ < 3) rig.form.OnTimer(1);
  };
  rig.form.OnTimer(1);
  Journal expected = {LampEntry(kIdSamplingIndicator, false), "readform"};
  for (const std::string& read : kPassReads) expected.push_back(read);
  expected.insert(expected.end(),
                  {LampEntry(kIdLowVoltageLamp, false), LampEntry(kIdOverCurrentLamp, false), "progress 0", "refresh"});
  EXPECT_EQ(rig.Take(), expected);
  // The guard ends with the pass: the next expiry makes a pass again.
  rig.form.onReadForm = nullptr;
  rig.form.OnTimer(1);
  // Only the length is compared: the indicator toggles, so this pass lights it where the last one
  // put it out.
  EXPECT_EQ(rig.Take().size(), expected.size());
}

}  // namespace

namespace {

TEST(Sampling, ARejectedEntryNeverStartsSampling) {
  Rig rig;
  rig.form.readFormResult = false;  // the form has shown its message once
  rig.form.OnSample();
  EXPECT_EQ(rig.Take(), (Journal{"readform", "refresh"}));
  EXPECT_EQ(rig.form.m_bSampling, 0);
  EXPECT_TRUE(rig.form.timers.empty());

  // Running sampling still stops at the click.
  rig.form.readFormResult = true;
  rig.form.OnSample();
  rig.form.readFormResult = false;
  // A rejected entry blocks only the start; the click must still be able to stop a running timer.
  rig.form.OnSample();
  EXPECT_EQ(rig.form.m_bSampling, 0);
  EXPECT_TRUE(rig.form.timers.empty());
}

TEST(Sampling, APassWhoseReadIsRejectedStopsSamplingWithoutATransaction) {
  Rig rig;
  rig.form.OnSample();
  rig.Take();
  rig.form.readFormResult = false;
  rig.form.OnTimer(1);
  // The pass has already toggled the indicator before its read. The refusal then ends it:
  // indicator out, timer stopped, no register read and no refresh.
  EXPECT_EQ(rig.Take(), (Journal{LampEntry(kIdSamplingIndicator, false), "readform",
                                 LampEntry(kIdSamplingIndicator, false), "stop 1"}));
  EXPECT_EQ(rig.form.m_bSampling, 0);
  EXPECT_TRUE(rig.form.timers.empty()) << "no further pass shows the message again";
  EXPECT_TRUE(rig.form.passes.empty());
}

TEST(Sampling, FailedReadingsKeepTheirBoxesLampsAndLeaveTheirFieldEmpty) {
  Rig rig;
  rig.link.values = {{"01", 2450}, {"02", -511}, {"03", 2500}, {"06", -150}, {"07", 3}, {"05", 0}};
  // Failed on 02 costs only that reading and the pass goes on to 03; NoReply on 07 ends the pass.
  rig.link.faults = {{"02", tecset::Outcome::Failed}, {"07", tecset::Outcome::NoReply}};
  rig.form.m_strOutput = "  50.0";
  rig.form.m_strOverCurrentCount = "     9";
  // A reading of 0 from 05 would put the lamps out, so their staying lit shows that it was not
  // taken.
  rig.form.lamps[kIdLowVoltageLamp] = rig.form.lamps[kIdOverCurrentLamp] = true;
  rig.form.m_bLogEnable = rig.form.m_bLogSetTemp = rig.form.m_bLogTemp = rig.form.m_bLogOutput =
      rig.form.m_bLogInput2 = 1;
  rig.form.OnSample();
  // With the header still due, this pass would write it and no row.
  rig.form.m_bLogHeaderDue = false;
  rig.Take();
  rig.form.OnTimer(1);
  // The pass stops at the read that received nothing: "05" is not read.
  EXPECT_EQ(rig.Take(), (Journal{LampEntry(kIdSamplingIndicator, false), "readform", "read 01", "read 02", "read 03",
                                 "read 06", "read 07", "progress 0", "refresh"}));
  EXPECT_EQ(rig.form.m_strTemp, " 24.50");
  EXPECT_EQ(rig.form.m_strOutput, "  50.0");
  EXPECT_EQ(rig.form.m_strInput2Temp, " -1.50");
  EXPECT_EQ(rig.form.m_strOverCurrentCount, "     9");
  EXPECT_TRUE(rig.form.lamps[kIdLowVoltageLamp] && rig.form.lamps[kIdOverCurrentLamp]);
  // The missing output stays as an empty field between two tabs, which keeps the next column in
  // its place.
  EXPECT_EQ(rig.form.m_strLog, " 25.00\t 24.50\t\t -1.50\r\n");
  EXPECT_EQ(rig.form.m_strStatus, "COMM ERROR!!!");
  ASSERT_EQ(rig.form.passes.size(), 1u);
  const tecset::PassReadings& pass = rig.form.passes[0];
  EXPECT_EQ(pass.Of("01"), 2450);
  EXPECT_EQ(pass.Of("02"), std::nullopt);
  EXPECT_EQ(pass.Of("06"), -150);
  EXPECT_EQ(pass.Of("07"), std::nullopt);
  // No fault is set for 05; it is missing because the pass ended at 07.
  EXPECT_EQ(pass.Of("05"), std::nullopt);
  // A sound pass later leaves the status as it stands.
  rig.link.faults.clear();
  rig.form.OnTimer(1);
  EXPECT_EQ(rig.form.m_strStatus, "COMM ERROR!!!");
  EXPECT_FALSE(rig.form.passes[1].anyMissing());
}

// A board that stops answering: the boxes whose read failed show stale with
// the time of their last sound read, and the status bar says what failed,
// until the next sound transaction.
TEST(Sampling, ALostBoardIsNamedAndItsReadingsShowStale) {
  Rig rig;
  rig.form.m_strComPort = "COM1";
  rig.form.m_bPortOpen = 1;
  rig.form.OnSample();
  // A sound pass first, so that the boxes have a last sound read to name. It posts no message, not
  // even an empty one.
  rig.form.OnTimer(1);
  EXPECT_TRUE(rig.form.staleReadings.empty());
  EXPECT_TRUE(rig.form.boardMessages.empty());

  rig.link.faults = {{"02", tecset::Outcome::Failed}};
  rig.form.OnTimer(1);
  EXPECT_EQ(rig.form.boardMessages, std::vector<std::string>{"Garbled replies from the board on COM1"});
  ASSERT_EQ(rig.form.staleReadings.size(), 1u);
  EXPECT_TRUE(rig.form.staleReadings[kIdOutput].starts_with("last read at ")) << rig.form.staleReadings[kIdOutput];
  // The time of day varies, so only its length is checked.
  EXPECT_EQ(rig.form.staleReadings[kIdOutput].size(), std::string("last read at 14:02:11").size());

  rig.link.faults = {{"01", tecset::Outcome::NoReply}};
  rig.form.OnTimer(1);
  ASSERT_EQ(rig.form.boardMessages.size(), 2u);
  const std::string& noReply = rig.form.boardMessages[1];
  EXPECT_TRUE(noReply.starts_with("No reply from the board on COM1 since ")) << noReply;
  EXPECT_TRUE(noReply.ends_with(": check the cable, the power and the board's address")) << noReply;
  // Five of the six registers fill a text box; 05 only drives the lamps.
  EXPECT_EQ(rig.form.staleReadings.size(), 5u) << "the readings after the dead line were not made either";

  rig.link.faults.clear();
  rig.form.OnTimer(1);
  EXPECT_EQ(rig.form.boardMessages.back(), "") << "cleared by the sound transaction";
  EXPECT_TRUE(rig.form.staleReadings.empty());

  // Without a port every transaction fails as one without a reply.
  rig.form.m_bPortOpen = 0;
  // The closed port takes precedence over the NoReply outcome: the message asks for a port, not
  // for a look at the cable.
  rig.link.faults = {{"50", tecset::Outcome::NoReply}};
  rig.form.OnInitialize();
  EXPECT_EQ(rig.form.boardMessages.back(), "No port is open: choose one in SELECT COMM PORT");
}

}  // namespace
