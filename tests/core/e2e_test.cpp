// The operations over the setup program's own link, through a real
// pseudo-terminal, against the simulated controller.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "recording.h"
#include "sim_fixture.h"
#include "timing_workload.h"

using coretest::Journal;

namespace {

// The program's link and clocks; only the timing workload is shortened.
class EndToEnd : public ::testing::Test {
 protected:
  // Each Open goes through OnSelchangeComPort, which also runs the timing test, so the full
  // workload would be paid once per simulator.
  EndToEnd() { clocks_.timingAdditions = 1000; }
  // The link is shared by the whole process and outlives the fixture. Closing it here keeps an
  // open port from reaching the next test; NoPortOpen relies on starting without one.
  ~EndToEnd() override { tecset::SetupProgramLink().closecom(); }

  // Picks the simulator's device in SELECT COMM PORT.
  void Open(const kt246test::Simulator& sim) {
    // The recording form's ReadForm copies nothing from controls, so the path set here is still in
    // the member when the handler uses it.
    form.m_strComPort = sim.devicePath();
    form.OnSelchangeComPort();
    // A fatal assertion in a helper returns from the helper only, so the calling test carries on
    // after a failure here.
    ASSERT_EQ(form.m_bPortOpen, 1);
  }

  // The command code of each frame the simulator received, from the start'th.
  static std::vector<std::string> Codes(const kt246test::Simulator& sim, std::size_t start = 0) {
    std::vector<std::string> codes;
    const std::vector<std::string> frames = sim.frames();
    // A frame starts with one mark and two address characters, and the code is the next two:
    // "*0010fffffffb" gives "10". A frame of fewer than three characters would make substr throw.
    for (std::size_t i = start; i < frames.size(); ++i) codes.push_back(frames[i].substr(3, 2));
    return codes;
  }

  // Members are built in the order declared. The form takes references to the journal and is given
  // clocks_, so both must stay above it.
  Journal journal;
  tecset::CoreClocks clocks_ = tecset::ProgramClocks();
  coretest::RecordingForm form{journal, tecset::SetupProgramLink(), clocks_};
};

TEST_F(EndToEnd, DownloadThenVerifyFindsNoErrors) {
  // The 4 preset at 43, the sensor list, is not the default 1 checked at the end, so a download
  // that wrote nothing could not pass.
  kt246test::Simulator sim({"--set", "50=1234", "--set", "43=4"});
  Open(sim);
  // OPEN OK is already gone: the timing test that follows a successful open leaves the status
  // empty.
  EXPECT_EQ(form.m_strStatus, "");
  form.OnDownloadDefaults();
  // Despite the name this holds the whole download: 29 backup reads and then 30 writes, 59 codes.
  // Its size is later the index of the first frame sent by the verify.
  const std::vector<std::string> writes = Codes(sim);
  const std::vector<std::string> expectedWrites = {
      // The board's settings kept first.
      "50", "51", "52", "53", "59", "5a", "5b", "5c", "5d", "42", "55", "54", "44", "45", "41", "47", "57", "58",
      "56", "48", "43", "46", "4a", "4b", "49", "5e", "4d", "5f", "4e",
      // Then the writes.
      "34", "1c", "1d", "1e", "1f", "25", "26", "27", "0c", "0d", "29", "21", "20", "2b", "2c", "28", "2e", "23",
      "24", "22", "2f", "2a", "2d", "31", "32", "30", "0e", "35", "0f", "36"};
  EXPECT_EQ(writes, expectedWrites);
  form.OnVerifyDefaults();
  EXPECT_EQ(form.m_strStatus, "NO ERRORS!!!");
  // The verify does not repeat the backup's order. It also reads 01, after 43, and takes 5f before
  // 4d where the backup takes 4d first.
  const std::vector<std::string> expectedReads = {"50", "51", "52", "53", "59", "5a", "5b", "5c", "5d", "42",
                                                  "55", "54", "44", "45", "41", "47", "57", "58", "56", "48",
                                                  "43", "01", "46", "4a", "4b", "49", "5e", "5f", "4d", "4e"};
  EXPECT_EQ(Codes(sim, writes.size()), expectedReads);
  EXPECT_EQ(form.m_strFixedSetTemp, " 25.00");
  EXPECT_EQ(form.m_nSensorType, 1);
}

TEST_F(EndToEnd, VerifyNamesTheDifferingRow) {
  // The number is right-aligned in six columns. Rows 48 and 56 report under the same 40000, so the
  // status narrows a difference down to a flag, not always to one row.
  struct Case {
    const char* preset;
    const char* status;
  } const cases[] = {{"5d=101", "ERRORS=    80"}, {"48=1", "ERRORS= 40000"}, {"56=99", "ERRORS= 40000"}};
  for (const Case& c : cases) {
    // A new simulator for each case keeps one preset from adding its flag to the next. Open closes
    // the link's previous port before it opens the new one.
    kt246test::Simulator sim({"--set", c.preset});
    Open(sim);
    form.OnVerifyDefaults();
    EXPECT_EQ(form.m_strStatus, c.status) << c.preset;
  }
}

TEST_F(EndToEnd, GroupWritesReadBackThroughInitialize) {
  kt246test::Simulator sim;
  Open(sim);
  // The three group writes below need every box and list of their group to hold something
  // sendable. On a form never filled, OnSendConfigure is refused at its first list.
  form.OnInitialize();
  EXPECT_EQ(form.m_strPropBand, " 10.00");
  EXPECT_EQ(form.m_strCommAddress, "    98");
  form.m_strPropBand = "10.01";  // fiftieths keep even hundredths
  form.m_strFixedSetTemp = "-1.5";
  form.m_strCoolMultiplier = "1.01";
  form.m_nAlarmLatch = 1;
  form.m_bDisplayEnable = 1;
  form.OnSendTuning();
  form.OnSendCalibrate();
  form.OnSendConfigure();
  // Emptied so that the text checked next can only have come from the board, not from what was
  // typed.
  form.m_strPropBand.clear();
  form.OnInitialize();
  EXPECT_EQ(form.m_strPropBand, " 10.00");
  EXPECT_EQ(form.m_strFixedSetTemp, " -1.50");
  EXPECT_EQ(form.m_strCoolMultiplier, "  1.01");
  EXPECT_EQ(form.m_nAlarmLatch, 1);
  EXPECT_EQ(form.m_bDisplayEnable, 1);
  form.OnVerifyDefaults();
  // The flags of separate differences add up in one number: 40000 + 80 + 1.
  EXPECT_EQ(form.m_strStatus, "ERRORS= 40081");
}

// The simulator's 29 settings, read through the setup program's link.
std::vector<std::int32_t> BoardRegisters() {
  std::vector<std::int32_t> raw;
  const tecset::BoardReading board = tecset::ReadBoardSettings([](const tecset::Register& row) {
    // The read must come before ecode(), which reports on the latest transaction. The value alone
    // cannot show a failure, because 0 is also an ordinary setting.
    const std::int32_t value = tecset::SetupProgramLink().getcomval(row.readCode);
    return tecset::SetupProgramLink().ecode() == 0 ? std::optional<std::int32_t>(value) : std::nullopt;
  });
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded
  // and the caller still gets the settings that were read.
  EXPECT_TRUE(board.ok());
  for (const tecset::Setting& s : board.settings) raw.push_back(s.raw);
  return raw;
}

// Drops the row pointer each setting carries, so settings parsed from a file compare with
// BoardRegisters by value and order alone.
std::vector<std::int32_t> RawOf(const tecset::Settings& settings) {
  std::vector<std::int32_t> raw;
  for (const tecset::Setting& s : settings) raw.push_back(s.raw);
  return raw;
}

// Each bulk write keeps what the board held in a backup, and Undo puts it back.
TEST_F(EndToEnd, EveryBulkWriteKeepsTheBoardAndUndoPutsItBack) {
  struct Case {
    const char* name;
    void (*run)(coretest::RecordingForm& form);
  } const cases[] = {
      {"DOWNLOAD DEFAULTS", [](coretest::RecordingForm& form) { form.OnDownloadDefaults(); }},
      {"Send All to Board",
       [](coretest::RecordingForm& form) {
         // Fills the form from the board first, so the integral gain is the one entry that was
         // changed by hand.
         form.OnInitialize();
         form.m_strIntegralGain = "1.25";
         form.OnSendAll();
       }},
      {"Send Differences to Board",
       [](coretest::RecordingForm& form) {
         form.OnInitialize();
         form.m_strIntegralGain = "1.25";
         form.m_nUnits = 0;
         // RecordingForm answers a comparison with Close unless told otherwise, and this case
         // needs the answer that sends.
         form.comparisonAnswer = tecset::ComparisonAnswer::SendDifferences;
         form.OnCompareWithBoard();
       }},
  };
  for (const Case& c : cases) {
    // The presets must differ from the defaults, or DOWNLOAD DEFAULTS would leave the board as it
    // was and the check for a change would fail. The 6 at 43, for instance, becomes 1.
    kt246test::Simulator sim({"--set", "50=3075", "--set", "43=6", "--set", "5d=101", "--set", "4b=1"});
    Open(sim);
    const std::vector<std::int32_t> before = BoardRegisters();
    c.run(form);
    ASSERT_TRUE(form.CanUndoLastWrite()) << c.name;
    const tecset::SettingsFileRead backup = tecset::ReadSettingsFile(form.LastBackup());
    ASSERT_TRUE(backup.settings.has_value()) << c.name << ": " << form.LastBackup();
    EXPECT_EQ(RawOf(*backup.settings), before) << c.name << ": the backup holds what the board held";
    // Without this check, a handler that kept a backup but wrote nothing would pass the Undo
    // comparison below.
    EXPECT_NE(BoardRegisters(), before) << c.name;

    // The answers list is empty, so the recording form says Yes to any question asked on the way.
    form.OnUndoLastWrite();
    EXPECT_EQ(BoardRegisters(), before) << c.name << ": Undo puts it back";
    EXPECT_EQ(form.m_strStatus, "") << c.name;
  }
}

TEST_F(EndToEnd, GainTravelsAsSigned32Bit) {
  kt246test::Simulator sim;
  Open(sim);
  form.m_nGain = -5;
  form.OnSendGain();
  const std::vector<std::string> frames = sim.frames();
  ASSERT_EQ(frames.size(), 1u);
  // -5 travels as its two's complement in eight hex digits, 4294967296 - 5 = fffffffb. The first
  // 13 characters cover mark, address, code and value; what follows them is not compared.
  EXPECT_EQ(frames[0].substr(0, 13), "*0010fffffffb");
  // Cleared so that -5 has to come back from the board, with its sign restored from the 32 bits.
  form.m_nGain = 0;
  form.OnInitialize();
  EXPECT_EQ(form.m_nGain, -5);
}

TEST_F(EndToEnd, CommCheckAndASamplingPass) {
  kt246test::Simulator sim;
  Open(sim);
  form.OnCommCheck();
  EXPECT_EQ(form.m_strStatus, "COMM OK      ");
  form.m_bLogEnable = 1;
  form.m_bLogSetTemp = 1;
  form.OnSample();
  // The recording form's timers never fire, so the test makes the ticks itself. Two are needed:
  // the first pass writes the header SET, the second the data row.
  form.OnTimer(1);
  form.OnTimer(1);
  EXPECT_EQ(form.m_strSetTemp, " 25.00");
  EXPECT_EQ(form.m_strLog, "SET\r\n 25.00\r\n");
  EXPECT_EQ(form.m_strTemp.size(), 6u);
  // Starting at 1 skips the single frame of CommCheck. Each pass makes the same six reads although
  // only the set temperature is logged, so the log choices do not reduce the reads.
  EXPECT_EQ(Codes(sim, 1), (std::vector<std::string>{"01", "02", "03", "06", "07", "05", "01", "02", "03", "06",
                                                      "07", "05"}));
}

// Without a port every transaction receives nothing, at once: each operation
// stops at its first one, changes no member and reports the failure.
TEST_F(EndToEnd, NoPortOpen) {
  form.OnCommCheck();
  EXPECT_EQ(form.m_strStatus, "COMM ERROR!!!");

  // Marker values: a handler that stored the result of a failed read would overwrite them.
  form.m_strFixedSetTemp = "kept";
  form.m_nSensorType = 4;
  form.m_nGain = 9;
  for (void (tecset::ViewCore::*handler)() : {&tecset::ViewCore::OnVerifyDefaults, &tecset::ViewCore::OnInitialize}) {
    // Both handlers report the same text, so without clearing it the second could pass on the
    // first one's status.
    form.m_strStatus.clear();
    (form.*handler)();
    EXPECT_EQ(form.m_strStatus, "COMM ERROR!!!");
    EXPECT_EQ(form.m_strFixedSetTemp, "kept");
    EXPECT_EQ(form.m_nSensorType, 4);
    EXPECT_EQ(form.m_nGain, 9);
    EXPECT_EQ(form.progress, 0);
  }
}

TEST_F(EndToEnd, AMissingPortFailsToOpen) {
  form.m_strComPort = "COM200";
  form.OnSelchangeComPort();
  EXPECT_EQ(form.m_bPortOpen, 0);
  // A failed open keeps its message through the timing test, whereas a successful one ends with an
  // empty status.
  EXPECT_EQ(form.m_strStatus, "OPEN FAIL");
}

}  // namespace
