// INITIALIZE, the group writes, DOWNLOAD DEFAULTS and VERIFY DEFAULTS: the
// form services and transactions in their order, on a recording form and link.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "recording.h"

using coretest::Journal;
using coretest::LampEntry;
using coretest::Rig;
using tecset::kIdSamplingIndicator;

namespace {

// "read C" or "write C=V" for each code, "step" where a code is followed by "|".
Journal Reads(std::initializer_list<const char*> codes) {
  Journal j;
  for (const char* c : codes) {
    // The comparison goes through `std::string` because two `const char*` would compare addresses.
    // The bar stands for a step of the progress display and not for a transaction.
    if (std::string(c) == "|") {
      j.push_back("step");
    } else {
      j.push_back(std::string("read ") + c);
    }
  }
  return j;
}

// Joins the phases of an operation into one expected journal. An empty part adds nothing, which is
// how the tests leave out the pause and resume entries when sampling is off.
Journal Concat(std::initializer_list<Journal> parts) {
  Journal j;
  for (const Journal& p : parts) j.insert(j.end(), p.begin(), p.end());
  return j;
}

// 31 reads with six steps between them. 4c (EEPROM WRITE ENABLE) and 60 (GAIN) are read here
// although neither is among the 29 settings, so this list is longer than the backup's.
const Journal kInitializeReads = Reads({"50", "|", "51", "52", "53", "|", "59", "5a", "5b", "|", "5c", "5d", "42",
                                        "55", "54", "|", "44", "45", "41", "47", "57", "58", "56", "|", "48", "|",
                                        "43", "46", "4a", "4b", "4c", "49", "5e", "5f", "4d", "4e", "60"});

// Differs from INITIALIZE in what it reads: 01 (TEMP) is added, 4c and 60 are left out, which
// makes 31 - 2 + 1 = 30. The steps fall in other places too, the last one after 43 instead of
// before it.
const Journal kVerifyReads = Reads({"50", "|", "51", "52", "53", "|", "59", "5a", "5b", "|", "5c", "5d", "42", "55",
                                    "54", "|", "44", "45", "41", "47", "57", "58", "56", "|", "48", "43", "|", "01",
                                    "46", "4a", "4b", "49", "5e", "5f", "4d", "4e"});

// The lamp goes off before the timer stops, and on again before the timer starts. The tests
// compare entries in order, so swapping the two calls of a pair would fail them.
const Journal kSuspendWhileSampling = {LampEntry(kIdSamplingIndicator, false), "stop 1"};
// The last number is the timer's period in milliseconds, taken from the sample time: 1000 for the
// form's initial value, 2000 once a test sets `m_dSampleTime` to 2.0.
const Journal kResumeWhileSampling = {LampEntry(kIdSamplingIndicator, true), "start 1 1000"};

// The reads that keep the board's settings before a bulk write, in write order.
const Journal kBackupReads = Reads({"50", "51", "52", "53", "59", "5a", "5b", "5c", "5d", "42", "55", "54", "44", "45",
                                    "41", "47", "57", "58", "56", "48", "43", "46", "4a", "4b", "49", "5e", "4d", "5f",
                                    "4e"});

// Brings the form into sampling and drops the entries this makes, so that a test's journal begins
// with the operation it looks at.
void StartSampling(Rig& rig) {
  rig.form.OnSample();
  rig.Take();
}

TEST(Transfer, InitializeMakesItsThirtyOneReadsInOrderWithSixSteps) {
  for (bool sampling : {false, true}) {
    Rig rig;
    if (sampling) StartSampling(rig);
    rig.form.OnInitialize();
    // The wait message is repainted before the first transaction, so it is on the screen while the
    // reads run. Sampling is held for the whole series of reads and comes back before the progress
    // bar is reset and the form refreshed.
    const Journal expected = Concat({
        {"readform", "status Please Wait!!!", "repaint"},
        sampling ? kSuspendWhileSampling : Journal{},
        kInitializeReads,
        sampling ? kResumeWhileSampling : Journal{},
        {"progress 0", "repaint", "refresh"},
    });
    EXPECT_EQ(rig.Take(), expected) << "sampling " << sampling;
    // The message is cleared in the member without a status entry in the journal; the closing
    // refresh is what brings the empty text to the form.
    EXPECT_EQ(rig.form.m_strStatus, "");
    EXPECT_EQ(rig.form.progress, 0);
  }
}

TEST(Transfer, InitializeStoresEveryRegisterByItsConversion) {
  Rig rig;
  // Keyed by read code. A register that is not listed reads as 0, which is why INTEGRAL GAIN is
  // expected as 0.00 below.
  rig.link.values = {{"50", 2500}, {"51", 500}, {"59", 100}, {"5d", -150}, {"42", 3}, {"43", 7}, {"4c", -1},
                     {"49", 98},   {"4d", 5},   {"4e", -1},  {"60", -42}, {"5f", 300}};
  // The log and the sample time get values of their own so that an operation which reset the whole
  // form would be noticed.
  rig.form.m_strLog = "kept\r\n";
  rig.form.m_dSampleTime = 2.5;
  rig.form.OnInitialize();
  // Numbers become text right-aligned to six characters, so the leading blanks are part of the
  // expected value.
  EXPECT_EQ(rig.form.m_strFixedSetTemp, " 25.00");
  // Held in fiftieths: 500 doubles to 1000 hundredths, 10.00. CONTROL DEADBAND is the same, 100
  // giving 2.00, while COOL MULTIPLIER is in plain hundredths, -150 giving -1.50.
  EXPECT_EQ(rig.form.m_strPropBand, " 10.00");
  EXPECT_EQ(rig.form.m_strControlDeadband, "  2.00");
  EXPECT_EQ(rig.form.m_strCoolMultiplier, " -1.50");
  EXPECT_EQ(rig.form.m_strIntegralGain, "  0.00");
  EXPECT_EQ(rig.form.m_nSetTempType, 3);
  EXPECT_EQ(rig.form.m_nSensorType, 7);  // outside the list: the form shows no selection
  // The switches are not treated alike. Here raw -1 becomes 1, as 5 does for CONTINUOUS, but
  // DISPLAY ENABLE below keeps its -1 as read.
  EXPECT_EQ(rig.form.m_bEepromWrite, 1);
  EXPECT_EQ(rig.form.m_strCommAddress, "    98");
  EXPECT_EQ(rig.form.m_strRestartAttempts, "   300");
  EXPECT_EQ(rig.form.m_bContinuous, 1);
  EXPECT_EQ(rig.form.m_bDisplayEnable, -1);
  EXPECT_EQ(rig.form.m_nGain, -42);
  // The live readings are not read; members outside the catalogue keep their values.
  EXPECT_EQ(rig.form.m_strTemp, "");
  EXPECT_EQ(rig.form.m_strLog, "kept\r\n");
  EXPECT_EQ(rig.form.m_dSampleTime, 2.5);
}

TEST(Transfer, GroupWritesSendTheirMembersInOrder) {
  struct Case {
    const char* name;
    void (tecset::ViewCore::*handler)();
    // TUNING reads 55 and 54, SET TEMP HIGH and LOW RANGE, because FIXED SET TEMP. is held against
    // them before it is sent. The other two groups start writing at once.
    Journal reads;  // before the writes: the board's set range, not known yet
    Journal writes;
  };
  const Case cases[] = {
      {"TUNING", &tecset::ViewCore::OnSendTuning, {"read 55", "read 54"},
       {"write 1c=2500", "write 1d=500", "write 1e=0", "write 1f=-7", "write 25=100"}},
      {"CALIBRATE", &tecset::ViewCore::OnSendCalibrate, {}, {"write 26=0", "write 27=5", "write 0c=100", "write 0d=101"}},
      {"CONFIGURE", &tecset::ViewCore::OnSendConfigure, {},
       {"write 29=5", "write 21=10000", "write 20=-2000", "write 2b=1", "write 2c=1", "write 28=3", "write 2e=1",
        "write 23=9000", "write 24=0", "write 22=150", "write 2f=1", "write 2a=6", "write 2d=1", "write 31=1",
        "write 32=1", "write 30=98", "write 0e=14", "write 35=1", "write 0f=0", "write 36=0"}},
  };
  for (bool sampling : {false, true}) {
    for (const Case& c : cases) {
      Rig rig;
      rig.link.values = {{"55", 10000}, {"54", 0}};  // FIXED SET TEMP. 25.00 lies within
      if (sampling) StartSampling(rig);
      // The boxes of all three groups are filled in each case, so a handler that sent a member of
      // another group would show up in the journal. The entries vary in form on purpose: no
      // decimals, one decimal, padding, a bare point at the end.
      rig.form.m_strFixedSetTemp = "25";
      rig.form.m_strPropBand = "10.01";  // odd hundredths: truncated to 500
      rig.form.m_strIntegralGain = "0";
      // The minus must survive a whole part of 0: the write carries -7.
      rig.form.m_strDerivativeGain = "-0.07";
      rig.form.m_strControlDeadband = "  2.00";
      rig.form.m_strInput1Offset = "  0.00";
      rig.form.m_strInput2Offset = "0.05";
      rig.form.m_strHeatMultiplier = "1";
      rig.form.m_strCoolMultiplier = "1.01";
      rig.form.m_nSetTempType = 5;
      rig.form.m_strSetHighRange = "100.00";
      rig.form.m_strSetLowRange = "-20";
      rig.form.m_nControlType = 1;
      rig.form.m_nControlMode = 1;
      rig.form.m_nAlarmType = 3;
      rig.form.m_nAlarmShutdown = 1;
      // A point without digits after it is accepted and gives 9000. "-0" in the next box is plain
      // 0.
      rig.form.m_strHighAlarm = "90.";
      rig.form.m_strLowAlarm = "-0";
      rig.form.m_strAlarmDeadband = "1.5";
      rig.form.m_nAlarmLatch = 1;
      rig.form.m_nSensorType = 6;
      rig.form.m_nOutputOnOff = 1;
      rig.form.m_nAlarmSensor = 1;
      rig.form.m_nUnits = 1;
      rig.form.m_strCommAddress = "98";
      rig.form.m_strShutdownCounts = "    14";
      rig.form.m_bContinuous = 1;
      // A whole-number register accepts decimals that are zero, so this is sent as 0.
      rig.form.m_strRestartAttempts = "0.0";
      (rig.form.*c.handler)();
      // With sampling on, TUNING pauses twice: once around the two range reads and once around the
      // writes, with sampling resumed in between. A group without reads has the second pause only.
      const Journal expected = Concat({
          {"readform", "status Please Wait!!!", "repaint"},
          c.reads.empty() || !sampling ? Journal{} : kSuspendWhileSampling,
          c.reads,
          c.reads.empty() || !sampling ? Journal{} : kResumeWhileSampling,
          sampling ? kSuspendWhileSampling : Journal{},
          c.writes,
          sampling ? kResumeWhileSampling : Journal{},
          {"repaint", "refresh"},
      });
      EXPECT_EQ(rig.Take(), expected) << c.name << " sampling " << sampling;
      EXPECT_EQ(rig.form.m_strStatus, "") << c.name;
    }
  }
}

TEST(Transfer, DownloadDefaultsWritesThirtyFromTheDefaults) {
  Rig rig;
  StartSampling(rig);
  // GAIN, the sample time, the log and the port have no place in the defaults and must come
  // through unchanged. The 99 typed into FIXED SET TEMP. must be replaced.
  rig.form.m_nGain = 17;
  rig.form.m_dSampleTime = 2.0;
  rig.form.m_strLog = "log\r\n";
  rig.form.m_strComPort = "COM3";
  rig.form.m_strFixedSetTemp = "99";
  rig.link.values = {{"55", 10000}};  // the board's set range takes the default 25.00
  rig.form.OnDownloadDefaults();
  const Journal resumeAt2000 = {LampEntry(kIdSamplingIndicator, true), "start 1 2000"};
  // Thirty writes: 34 first, then 5, 4 and 20 for the groups, each group in a pause of its own. No
  // read of 55 and 54 comes before TUNING's writes, since the backup has just read both. The
  // question says 13 because this board holds 0 except for 55: of the 14 defaults that are not 0,
  // only SET TEMP HIGH RANGE already agrees.
  const Journal expected = Concat({
      {"readform", "status Please Wait!!!", "repaint", "readform"},
      // What the board holds is kept before the question.
      kSuspendWhileSampling,
      kBackupReads,
      resumeAt2000,
      {"ask DOWNLOAD DEFAULTS changes 13 of the board's 29 settings. The board's present settings are kept in "
       "BACKUP. Write them?",
       "step"},
      // "34" outside any pause: sampling still runs here.
      {"write 34=1", "repaint", "refresh", "step"},
      kSuspendWhileSampling,
      {"write 1c=2500", "write 1d=500", "write 1e=0", "write 1f=0", "write 25=100"},
      resumeAt2000,
      {"step"},
      kSuspendWhileSampling,
      {"write 26=0", "write 27=0", "write 0c=100", "write 0d=100"},
      resumeAt2000,
      {"step"},
      kSuspendWhileSampling,
      {"write 29=0", "write 21=10000", "write 20=0", "write 2b=1", "write 2c=0", "write 28=0", "write 2e=0",
       "write 23=10000", "write 24=0", "write 22=100", "write 2f=0", "write 2a=1", "write 2d=0", "write 31=0",
       "write 32=0", "write 30=98", "write 0e=14", "write 35=1", "write 0f=300", "write 36=0"},
      resumeAt2000,
      {"progress 0", "repaint", "refresh"},
  });
  EXPECT_EQ(rig.Take(), expected);
  EXPECT_EQ(rig.form.m_strFixedSetTemp, " 25.00");
  EXPECT_EQ(rig.form.m_bEepromWrite, 1);
  EXPECT_EQ(rig.form.m_nSensorType, 1);
  EXPECT_EQ(rig.form.m_nGain, 17);
  EXPECT_EQ(rig.form.m_dSampleTime, 2.0);
  EXPECT_EQ(rig.form.m_strLog, "log\r\n");
  EXPECT_EQ(rig.form.m_strComPort, "COM3");
  EXPECT_EQ(rig.form.m_strStatus, "");
  EXPECT_EQ(rig.form.progress, 0);
}

// The boxes of a few settings as the window holds them: every read of the
// form takes them into the members, every refresh puts the members back.
struct SomeBoxes {
  // The test fills these by position, as {"99", 4, 0, 17}, so the order of the fields matters.
  std::string fixedSetTemp;
  std::int32_t sensorType;
  std::int32_t eepromWrite;
  std::int32_t gain;

  // The callbacks keep the addresses of this object and of the form, so both must stay in place
  // while the form is used. A copy of the boxes is not bound to anything, which makes it a
  // snapshot.
  void Bind(coretest::RecordingForm& form) {
    form.onReadForm = [this, &form] {
      form.m_strFixedSetTemp = fixedSetTemp;
      form.m_nSensorType = sensorType;
      form.m_bEepromWrite = eepromWrite;
      form.m_nGain = gain;
    };
    form.onRefreshForm = [this, &form] {
      fixedSetTemp = form.m_strFixedSetTemp;
      sensorType = form.m_nSensorType;
      eepromWrite = form.m_bEepromWrite;
      gain = form.m_nGain;
    };
  }
};

TEST(Transfer, DownloadDefaultsShowsTheDefaultsBeforeTheFirstGroupWrite) {
  // Typed into the boxes before the click: both reads of the form take them
  // in, and only then do the defaults replace them.
  Rig rig;
  // Each value differs from its default, so a box the defaults did not reach is seen. The gain has
  // no default and has to stay 17.
  SomeBoxes boxes{"99", 4, 0, 17};
  boxes.Bind(rig.form);
  std::optional<SomeBoxes> shownBeforeWrites;
  // Runs inside the link's write, after the write has been entered in the journal. The earlier
  // write of 34 does not match, and the check for an empty snapshot keeps later writes from
  // replacing the first one.
  rig.link.onWrite = [&] {
    if (!shownBeforeWrites && rig.journal.back() == "write 1c=2500") shownBeforeWrites = boxes;
  };
  rig.form.OnDownloadDefaults();
  // Without this stop, a run in which the write never came would read an empty optional below.
  ASSERT_TRUE(shownBeforeWrites.has_value());
  EXPECT_EQ(shownBeforeWrites->fixedSetTemp, " 25.00");
  EXPECT_EQ(shownBeforeWrites->sensorType, 1);
  EXPECT_EQ(shownBeforeWrites->eepromWrite, 1);
  EXPECT_EQ(shownBeforeWrites->gain, 17);
  EXPECT_EQ(boxes.fixedSetTemp, " 25.00");
  EXPECT_EQ(boxes.gain, 17);
}

TEST(Transfer, VerifyDefaultsMakesItsThirtyReadsAndShowsTheMask) {
  for (bool sampling : {false, true}) {
    Rig rig;
    if (sampling) StartSampling(rig);
    rig.form.OnVerifyDefaults();
    // The pause comes before the wait message here, where INITIALIZE shows the message first. The
    // verdict is put up before sampling resumes, and it stays as the status instead of being
    // cleared. The board reads 0 throughout, so each judged setting with another default adds to
    // the mask, such as 80 for COOL MULTIPLIER.
    const Journal expected = Concat({
        {"readform"},
        sampling ? kSuspendWhileSampling : Journal{},
        {"status Please Wait!!!", "repaint"},
        kVerifyReads,
        {"progress 0", "repaint", "status ERRORS= d1493"},
        sampling ? kResumeWhileSampling : Journal{},
        {"repaint", "refresh"},
    });
    EXPECT_EQ(rig.Take(), expected) << "sampling " << sampling;
  }
}

TEST(Transfer, VerifyDefaultsVerdicts) {
  // A board holding the factory set, and boards that differ in one place.
  const std::map<std::string, std::int32_t> factory = {
      {"50", 2500}, {"51", 500}, {"59", 100},   {"5c", 100}, {"5d", 100}, {"55", 10000}, {"44", 1},
      {"57", 10000}, {"56", 100}, {"43", 1},    {"49", 98},  {"5e", 14},  {"5f", 300},   {"4d", 1}};
  struct Case {
    const char* code;
    std::int32_t raw;
    // The mask is in hexadecimal, padded to six places. COOL MULTIPLIER at 101 instead of 100 sets
    // 80 alone. Registers 48 and 56 both give 40000, so that bit does not tell which of the two
    // differs. A changed COMM ADDRESS (49) or TEMP (01) is read but not judged.
    const char* status;
  } const cases[] = {
      {nullptr, 0, "NO ERRORS!!!"},     {"5d", 101, "ERRORS=    80"},   {"48", 1, "ERRORS= 40000"},
      {"56", 99, "ERRORS= 40000"},      {"4b", 1, "ERRORS=400000"},     {"49", 7, "NO ERRORS!!!"},
      {"01", 1234, "NO ERRORS!!!"},
  };
  for (const Case& c : cases) {
    Rig rig;
    // Set anew for each case, so that a changed register does not carry over to the next.
    rig.link.values = factory;
    // The first case has no code and leaves the factory set as it is; a null pointer must not
    // reach the map's string key.
    if (c.code) rig.link.values[c.code] = c.raw;
    rig.form.m_nGain = 5;
    rig.form.m_bEepromWrite = 1;
    rig.form.OnVerifyDefaults();
    EXPECT_EQ(rig.form.m_strStatus, c.status) << (c.code ? c.code : "factory");
    // GAIN and EEPROM WRITE ENABLE are not read; TEMP is.
    EXPECT_EQ(rig.form.m_nGain, 5);
    EXPECT_EQ(rig.form.m_bEepromWrite, 1);
    // Starts out empty, so a 0.00 here proves that TEMP was read. Raw 1234 shows as 12.34.
    EXPECT_EQ(rig.form.m_strTemp, c.code && std::string(c.code) == "01" ? " 12.34" : "  0.00");
  }
}

}  // namespace

namespace {

// A dead line stops the operation where it died; sampling comes back and the
// progress bar returns to 0 all the same, and only the failure shows.
TEST(Transfer, ADeadLineStopsTheOperation) {
  struct Case {
    const char* name;
    void (tecset::ViewCore::*handler)();
    // How many transactions are answered before the line dies. The one that gets no reply is still
    // in the journal: with 3, INITIALIZE ends at its fourth read, 53, and makes no step after it.
    // 29 + 7 covers the backup, the write of 34, five of TUNING and the first of CALIBRATE, so the
    // write of 27 is the one that fails.
    int deadAfter;
    Journal expected;
  };
  // Each expected journal holds a resume for each pause, including the pause in which the line
  // died. When the backup's first read fails, the user is told that nothing was written, no
  // question is asked, and no progress entry appears because no step was made.
  const Case cases[] = {
      {"INITIALIZE", &tecset::ViewCore::OnInitialize, 3,
       Concat({{"readform", "status Please Wait!!!", "repaint"}, kSuspendWhileSampling,
               Reads({"50", "|", "51", "52", "53"}), kResumeWhileSampling, {"progress 0", "repaint", "refresh"}})},
      {"VERIFY DEFAULTS", &tecset::ViewCore::OnVerifyDefaults, 0,
       Concat({{"readform"}, kSuspendWhileSampling, {"status Please Wait!!!", "repaint", "read 50", "progress 0",
                                                      "repaint", "status COMM ERROR!!!"},
               kResumeWhileSampling, {"repaint", "refresh"}})},
      // A board that does not answer the backup's reads is not written at all.
      {"DOWNLOAD DEFAULTS", &tecset::ViewCore::OnDownloadDefaults, 0,
       Concat({{"readform", "status Please Wait!!!", "repaint", "readform"}, kSuspendWhileSampling, {"read 50"},
               kResumeWhileSampling,
               {"tell DOWNLOAD DEFAULTS wrote nothing: the board's present settings could not be read to keep them "
                "(no reply to the read of FIXED SET TEMP.).",
                "repaint", "refresh"}})},
      {"DOWNLOAD DEFAULTS in CALIBRATE", &tecset::ViewCore::OnDownloadDefaults, 29 + 7,
       Concat({{"readform", "status Please Wait!!!", "repaint", "readform"}, kSuspendWhileSampling, kBackupReads,
               kResumeWhileSampling,
               {"ask DOWNLOAD DEFAULTS changes 13 of the board's 29 settings. The board's present settings are kept "
                "in BACKUP. Write them?",
                "step", "write 34=1", "repaint", "refresh", "step"},
               kSuspendWhileSampling,
               {"write 1c=2500", "write 1d=500", "write 1e=0", "write 1f=0", "write 25=100"},
               kResumeWhileSampling, {"step"}, kSuspendWhileSampling, {"write 26=0", "write 27=0"},
               kResumeWhileSampling, {"progress 0", "repaint", "refresh"}})},
  };
  for (const Case& c : cases) {
    Rig rig;
    StartSampling(rig);
    // Not a number, so it also shows that these operations do not check the boxes before they
    // start: two of them only read, and the third sends the defaults.
    rig.form.m_strCoolMultiplier = "kept";
    rig.link.values = {{"55", 10000}};
    rig.link.deadAfter = c.deadAfter;
    (rig.form.*c.handler)();
    EXPECT_EQ(rig.Take(), c.expected) << c.name;
    EXPECT_EQ(rig.form.m_strStatus, "COMM ERROR!!!") << c.name;
    EXPECT_EQ(rig.form.progress, 0) << c.name;
    // Exactly one timer: sampling has come back and was not started twice.
    EXPECT_EQ(rig.form.timers.size(), 1u) << c.name;
    // DOWNLOAD DEFAULTS once under way shows what was asked for; a read that
    // failed changes nothing.
    EXPECT_EQ(rig.form.m_strCoolMultiplier, std::string(c.name) == "DOWNLOAD DEFAULTS in CALIBRATE" ? "  1.00" : "kept")
        << c.name;
  }
}

TEST(Transfer, AFailedReadKeepsItsMemberAndTheOperationGoesOn) {
  Rig rig;
  rig.link.values = {{"50", 2500}, {"51", 500}, {"43", 1}};
  // A read that failed, unlike a line without reply, does not end the operation; the next register
  // is still asked.
  rig.link.faults = {{"51", tecset::Outcome::Failed}};
  rig.form.m_strPropBand = "kept";
  rig.form.OnInitialize();
  int reads = 0;
  // Adds 1 for each entry that begins with "read ". The blank matters, as it keeps "readform" out
  // of the count.
  for (const std::string& event : rig.Take()) reads += event.rfind("read ", 0) == 0;
  EXPECT_EQ(reads, 31);
  EXPECT_EQ(rig.form.m_strFixedSetTemp, " 25.00");
  EXPECT_EQ(rig.form.m_strPropBand, "kept");
  // Register 43 is read long after the failed 51, so its value shows that later answers are still
  // stored.
  EXPECT_EQ(rig.form.m_nSensorType, 1);
  // The reads that succeed after the failure do not clear the message.
  EXPECT_EQ(rig.form.m_strStatus, "COMM ERROR!!!");

  // VERIFY DEFAULTS gives no mask from a board that did not answer every read.
  rig.form.OnVerifyDefaults();
  // The fault on 51 is still set, and VERIFY DEFAULTS reads that register too. A mask made without
  // it could pass off an unread setting as correct.
  EXPECT_EQ(rig.form.m_strStatus, "COMM ERROR!!!");
}

}  // namespace
