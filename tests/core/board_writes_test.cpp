// The care around writes of many settings, on a recording form and link:
// the backup read before each, the questions with their counts, a board that
// already holds the settings, a set point outside the board's range, Undo,
// and Compare's two answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board_changes.h"
#include "recording.h"

using coretest::Defaults;
using coretest::Journal;
using coretest::Only;
using coretest::Rig;
using tecset::ViewCore;

namespace {

namespace fs = std::filesystem;

// Each test starts with no backups and leaves none.
struct NoBackups {
  // Removes the whole folder that BackupFolder() names, so the test run must have XDG_STATE_HOME
  // pointing at a scratch folder. A folder that does not exist is no error to remove_all.
  NoBackups() { fs::remove_all(tecset::BackupFolder()); }
  // Being a destructor, it also runs when a failed ASSERT returns from the test early.
  ~NoBackups() { fs::remove_all(tecset::BackupFolder()); }
};

// Counts every entry in the folder, whatever its name. The existence check is needed because a
// directory_iterator on a missing folder throws, and a test that wrote nothing may have no folder.
std::size_t BackupsKept() {
  const fs::path folder = tecset::BackupFolder();
  if (!fs::exists(folder)) return 0;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}


// Compare with Board, then Send Differences to Board.
void SendDifferences(ViewCore& view) {
  // The cast is unchecked: the view passed in has to be the rig's RecordingForm. The answer is set
  // first because OnCompareWithBoard asks for it while it runs. The signature matches
  // BulkWrite::run, so the table can hold this function directly.
  static_cast<coretest::RecordingForm&>(view).comparisonAnswer = tecset::ComparisonAnswer::SendDifferences;
  view.OnCompareWithBoard();
}

// One command that writes many settings, as a table row that several tests run. The members are
// plain function pointers, so the lambdas given for them cannot capture anything.
struct BulkWrite {
  const char* name;
  void (*run)(ViewCore& view);
  // What the board and the form hold before it, from the factory set.
  void (*prepare)(Rig& rig);
  std::string question;
  // Left empty where the exact list is not compared; the test then asks for at least two writes.
  Journal writes;  // once the user says Yes
};

// The count in each question is the number of settings prepare() makes differ. DOWNLOAD DEFAULTS
// differs on the board's side, 3000 against 2500 and 4 against 1; the other two differ on the
// form's side.
const BulkWrite kBulkWrites[] = {
    {"DOWNLOAD DEFAULTS", [](ViewCore& v) { v.OnDownloadDefaults(); },
     [](Rig& rig) {
       rig.link.values["50"] = 3000;
       rig.link.values["43"] = 4;
     },
     "DOWNLOAD DEFAULTS changes 2 of the board's 29 settings. The board's present settings are kept in BACKUP. "
     "Write them?",
     {}},
    {"Send All to Board", [](ViewCore& v) { v.OnSendAll(); },
     [](Rig& rig) { rig.form.m_strIntegralGain = "1.5"; },
     "Send All to Board changes 1 of the board's 29 settings. The board's present settings are kept in BACKUP. "
     "Write them?",
     {}},
    {"Send Differences to Board", SendDifferences,
     [](Rig& rig) {
       // The typed 1.5 goes out in hundredths as 1e=150 and the sensor's list index unchanged as
       // 2a=3. This command writes the differing settings alone, so its journal can be given in
       // full.
       rig.form.m_strIntegralGain = "1.5";
       rig.form.m_nSensorType = 3;
     },
     "Send Differences to Board changes 2 of the board's 29 settings. The board's present settings are kept in "
     "BACKUP. Write them?",
     {"1e=150", "2a=3"}},
};

// Runs each command twice on the same rig, first refused and then accepted. The second run meets
// the same differences because the first must have changed neither the board nor the form.
TEST(BulkWrites, EachAsksWithItsCountAndCancelWritesNothing) {
  for (const BulkWrite& w : kBulkWrites) {
    NoBackups none;
    Rig rig;
    Defaults(rig);
    w.prepare(rig);
    // One scripted answer, No, for the one question expected.
    rig.form.answers = {false};
    const std::string fixedSetTemp = rig.form.m_strFixedSetTemp;
    w.run(rig.form);
    const Journal journal = rig.Take();
    EXPECT_EQ(Only(journal, "ask "), Journal{w.question}) << w.name;
    // Checked in whole rounds of 29, because Send Differences reads the board for its comparison
    // as well as for the backup.
    EXPECT_EQ(Only(journal, "read ").size() % 29, 0u) << w.name << ": the 29 settings read";
    EXPECT_TRUE(Only(journal, "write ").empty()) << w.name;
    EXPECT_EQ(rig.form.m_strStatus, "") << w.name;
    // DOWNLOAD DEFAULTS would put 25.00 into this field, so a cancel has to leave the form alone
    // as well as the board.
    EXPECT_EQ(rig.form.m_strFixedSetTemp, fixedSetTemp) << w.name << ": the form as it was";
    EXPECT_EQ(BackupsKept(), 0u) << w.name << ": a write not made keeps no backup";
    EXPECT_FALSE(rig.form.CanUndoLastWrite()) << w.name;

    // Yes: the write goes out, and its backup stays for Undo.
    rig.form.answers = {};
    w.run(rig.form);
    const Journal writes = Only(rig.Take(), "write ");
    if (!w.writes.empty()) {
      EXPECT_EQ(writes, w.writes) << w.name;
    }
    EXPECT_GE(writes.size(), 2u) << w.name;
    // An ASSERT, since the next line uses the path of the backup that Undo would read.
    ASSERT_TRUE(rig.form.CanUndoLastWrite()) << w.name;
    EXPECT_TRUE(fs::exists(rig.form.LastBackup())) << w.name;
  }
}

// With board and form both at the factory set, the command must tell the user so, without a
// question, a write or a backup.
TEST(BulkWrites, ABoardThatHoldsTheSettingsAlreadyIsNotWritten) {
  for (const BulkWrite& w : kBulkWrites) {
    if (std::string(w.name) == "Send Differences to Board") continue;  // nothing differs: no button to press
    NoBackups none;
    Rig rig;
    Defaults(rig);
    w.run(rig.form);
    const Journal journal = rig.Take();
    EXPECT_TRUE(Only(journal, "ask ").empty()) << w.name;
    EXPECT_EQ(Only(journal, "tell "),
              Journal{"The board already holds the settings " + std::string(w.name) + " writes: nothing was written."});
    EXPECT_TRUE(Only(journal, "write ").empty()) << w.name;
    EXPECT_EQ(BackupsKept(), 0u) << w.name;
  }
}

// Covers a value the settings file cannot express. The sensor list has seven items, so 9 has no
// name to be saved under; the user is told, and the backup holds 28 of the 29 settings.
TEST(BulkWrites, TheBackupHoldsWhatTheBoardHeldAndUndoPutsItBack) {
  NoBackups none;
  Rig rig;
  Defaults(rig);
  rig.link.values["5d"] = 101;  // COOL SIDE MULTIPLIER
  rig.link.values["43"] = 9;    // SENSOR TYPE: no item, no settings file keeps it
  rig.form.OnDownloadDefaults();
  const Journal asked = Only(rig.Take(), "ask ");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "DOWNLOAD DEFAULTS changes 2 of the board's 29 settings. The board's present settings are "
                      "kept in BACKUP. SENSOR TYPE holds a value that no settings file can keep. Write them?");
  const tecset::SettingsFileRead backup = tecset::ReadSettingsFile(rig.form.LastBackup());
  ASSERT_TRUE(backup.settings.has_value()) << rig.form.LastBackup();
  EXPECT_EQ(backup.settings->size(), 28u);
  EXPECT_EQ(tecset::ValueIn(*backup.settings, *tecset::FindByReadCode("5d")), 101);
  // The setting is left out of the file altogether and not stored as some nearby value, so Undo
  // has nothing wrong to write for it.
  EXPECT_EQ(tecset::ValueIn(*backup.settings, *tecset::FindByReadCode("43")), std::nullopt);

  // The board now holds the defaults; Undo asks and writes the backup back.
  for (const tecset::Register& row : tecset::SettingRows()) rig.link.values[row.readCode] = row.defaultRaw;
  // Copied before Undo, which keeps a backup of its own and so changes what LastBackup() returns.
  const std::string undone = rig.form.LastBackup();
  rig.form.OnUndoLastWrite();
  const Journal journal = rig.Take();
  // The count is 1 although two settings differed at first: SENSOR TYPE is missing from the
  // backup, so COOL SIDE MULTIPLIER alone goes back, from 100 to 101.
  EXPECT_EQ(Only(journal, "ask "),
            Journal{"Undo Last Write to Board changes 1 of the board's 29 settings back to what it held before "
                    "DOWNLOAD DEFAULTS, kept in BACKUP. The board's present settings are kept in BACKUP. "
                    "Write them?"});
  const Journal writes = Only(journal, "write ");
  // All 28 settings in the backup are written, not just the one that differs.
  EXPECT_EQ(writes.size(), 28u);
  EXPECT_NE(std::find(writes.begin(), writes.end(), "0d=101"), writes.end());
  EXPECT_EQ(rig.form.m_strCoolMultiplier, "  1.01") << "the form shows what the board holds again";
  EXPECT_NE(rig.form.LastBackup(), undone) << "Undo again puts back what Undo replaced";
}

// One failed read among the 29 is enough to stop the command, and it must stop before the
// question: a write with no full backup could not be undone.
TEST(BulkWrites, AFailedReadOfTheBackupWritesNothing) {
  for (const tecset::Outcome outcome : {tecset::Outcome::Failed, tecset::Outcome::NoReply}) {
    NoBackups none;
    Rig rig;
    Defaults(rig);
    rig.form.m_strIntegralGain = "1.5";
    // The two outcomes reach the user in different words, "no reply" for NoReply and "a garbled
    // reply" for Failed, but leave the same COMM ERROR!!! status.
    rig.link.faults["57"] = outcome;  // HIGH ALARM SETTING
    rig.form.OnSendAll();
    const Journal journal = rig.Take();
    EXPECT_TRUE(Only(journal, "write ").empty());
    EXPECT_TRUE(Only(journal, "ask ").empty());
    EXPECT_EQ(Only(journal, "tell "),
              Journal{std::string("Send All to Board wrote nothing: the board's present settings could not be read "
                                  "to keep them (") +
                      (outcome == tecset::Outcome::NoReply ? "no reply" : "a garbled reply") +
                      " to the read of HIGH ALARM SETTING)."});
    EXPECT_EQ(rig.form.m_strStatus, "COMM ERROR!!!");
    EXPECT_EQ(BackupsKept(), 0u);
  }
}

// FIXED SET TEMP. against SET TEMP LOW and HIGH RANGE as the board holds them.
TEST(SetPoint, OutsideTheBoardsRangeItIsQuestioned) {
  const std::string question =
      "FIXED SET TEMP 999999.00 lies outside the board's set range 0.00 to 100.00; the board will hold the nearer "
      "limit. Send anyway?";
  struct Case {
    const char* name;
    bool initialized;  // the range known from INITIALIZE
    std::vector<bool> answers;
    // The limits are read from the board, high (55) then low (54), when the form does not know
    // them yet; after INITIALIZE no read is needed.
    Journal reads;  // made by the send
    Journal asked;
    bool written;
  } const cases[] = {
      {"known, cancelled", true, {false}, {}, {question}, false},
      {"known, sent anyway", true, {true}, {}, {question}, true},
      {"not known: read first", false, {false}, {"55", "54"}, {question}, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    Defaults(rig);
    if (c.initialized) rig.form.OnInitialize();
    rig.form.m_strFixedSetTemp = "999999";
    rig.form.answers = c.answers;
    // Discards what Defaults and INITIALIZE put in the journal, so that the reads counted below
    // are the send's own.
    rig.Take();
    rig.form.OnSendTuning();
    const Journal journal = rig.Take();
    EXPECT_EQ(Only(journal, "read "), c.reads) << c.name;
    EXPECT_EQ(Only(journal, "ask "), c.asked) << c.name;
    // TUNING has five registers. After a No none of them goes out, not even the four that have
    // nothing to do with the range.
    EXPECT_EQ(Only(journal, "write ").size(), c.written ? 5u : 0u) << c.name;
  }

  // Within the range nothing is asked; a range the board was sent is known.
  Rig rig;
  Defaults(rig);
  // Raises the high limit above 999999 and sends it. The form must then judge by the limit it
  // sent, with no read and no question.
  rig.form.m_strSetHighRange = "1000000";
  rig.form.OnSendConfigure();
  rig.form.m_strFixedSetTemp = "999999";
  rig.Take();
  rig.form.OnSendTuning();
  const Journal journal = rig.Take();
  EXPECT_TRUE(Only(journal, "read ").empty());
  EXPECT_TRUE(Only(journal, "ask ").empty());
  EXPECT_EQ(Only(journal, "write ").size(), 5u);
}

// Answers Yes to the count and No to the range. The second answer must still stop everything,
// including the backup that the first had allowed.
TEST(SetPoint, SendAllAsksAgainAfterItsCount) {
  NoBackups none;
  Rig rig;
  Defaults(rig);
  rig.form.m_strFixedSetTemp = "-5";
  rig.form.answers = {true, false};
  rig.form.OnSendAll();
  const Journal journal = rig.Take();
  EXPECT_EQ(Only(journal, "ask ").size(), 2u);
  EXPECT_EQ(Only(journal, "ask ").back(),
            "FIXED SET TEMP -5.00 lies outside the board's set range 0.00 to 100.00; the board will hold the nearer "
            "limit. Send anyway?");
  EXPECT_TRUE(Only(journal, "write ").empty());
  EXPECT_EQ(BackupsKept(), 0u);
}

// The other answer to the comparison: values travel from the board to the form, so 3075 appears as
// 30.75 and nothing is written. The refresh has to come last, after the members are filled, or the
// window would show the old text.
TEST(Compare, ReadBoardValuesIntoTheForm) {
  Rig rig;
  Defaults(rig);
  rig.link.values["50"] = 3075;
  rig.form.comparisonAnswer = tecset::ComparisonAnswer::ReadBoardValues;
  rig.form.OnCompareWithBoard();
  const Journal journal = rig.Take();
  EXPECT_TRUE(Only(journal, "write ").empty());
  EXPECT_EQ(journal.back(), "refresh");
  EXPECT_EQ(rig.form.m_strFixedSetTemp, " 30.75");
}

// The entry is checked after the comparison and before the backup is read, which is why the reads
// stop at 29.
TEST(Compare, SendDifferencesRefusesAnEntryThatCannotBeSent) {
  Rig rig;
  Defaults(rig);
  rig.form.m_strIntegralGain = "abc";
  SendDifferences(rig.form);
  const Journal journal = rig.Take();
  EXPECT_EQ(Only(journal, "refuse ").size(), 1u);
  EXPECT_EQ(Only(journal, "read ").size(), 29u) << "the comparison's reads only";
  EXPECT_TRUE(Only(journal, "write ").empty());
}

// The number is a hexadecimal mask: 0x80 for COOL SIDE MULTIPLIER plus 0x40000 for ALARM LATCH
// gives 40080. Both bits are shared with another setting, 0x80 with read code 5c and 0x40000 with
// 56, so the captions say what the mask alone cannot.
TEST(Verify, TheSettingsThatDifferAreListedByCaption) {
  Rig rig;
  Defaults(rig);
  rig.link.values["5d"] = 101;
  rig.link.values["48"] = 1;
  rig.form.OnVerifyDefaults();
  EXPECT_EQ(rig.form.m_strStatus, "ERRORS= 40080");
  EXPECT_EQ(rig.form.defaultsDifferences, "Settings that differ from the defaults: COOL SIDE MULTIPLIER, ALARM LATCH");
  rig.link.values["5d"] = 100;
  rig.link.values["48"] = 0;
  rig.form.OnVerifyDefaults();
  EXPECT_EQ(rig.form.m_strStatus, "NO ERRORS!!!");
  EXPECT_EQ(rig.form.defaultsDifferences, "");
}

TEST(BoardBackups, NamedByTimeAndPortTheLastFiftyKept) {
  NoBackups none;
  tecset::Settings board;
  for (const tecset::Register& row : tecset::SettingRows()) board.push_back({&row, row.defaultRaw});
  // A fixed start with steps of one second gives every backup its own time without waiting, and
  // makes paths.front() the oldest.
  const auto start = std::chrono::system_clock::now();
  std::vector<std::string> paths;
  for (int i = 0; i < 51; ++i) {
    const tecset::Backup backup = tecset::KeepBackup(board, "/dev/serial/by-id/usb-X", start + std::chrono::seconds(i));
    ASSERT_TRUE(backup.file.ok()) << kt246files::FileReason(backup.file);
    paths.push_back(backup.path);
  }
  EXPECT_EQ(BackupsKept(), 50u);
  EXPECT_FALSE(fs::exists(paths.front())) << "the 51st removes the oldest";
  EXPECT_TRUE(fs::exists(paths[1]));
  const std::string name = fs::path(paths.back()).filename();
  // In the file name the port's leading slash is dropped and the other slashes become hyphens, so
  // the path stays a single name.
  EXPECT_TRUE(name.ends_with("_dev-serial-by-id-usb-X.tecset")) << name;
  // Checks the separators alone, since the digits depend on the clock: hyphens at 4 and 7, an
  // underscore at 10 and a point at 19.
  EXPECT_EQ(name.substr(4, 1) + name.substr(7, 1) + name.substr(10, 1) + name.substr(19, 1), "--_.") << name;

  // Two within the same millisecond keep both; files of other names stay.
  fs::remove_all(tecset::BackupFolder());
  fs::create_directories(tecset::BackupFolder());
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // backups are made.
  std::ofstream(fs::path(tecset::BackupFolder()) / "notes.txt") << "mine";
  const tecset::Backup first = tecset::KeepBackup(board, "COM1", start);
  // Same time and same port as the first, so a name built from these two alone would overwrite the
  // earlier backup.
  const tecset::Backup second = tecset::KeepBackup(board, "COM1", start);
  EXPECT_NE(first.path, second.path);
  EXPECT_TRUE(fs::exists(first.path));
  EXPECT_TRUE(fs::exists(fs::path(tecset::BackupFolder()) / "notes.txt"));
  const tecset::SettingsFileRead read = tecset::ReadSettingsFile(second.path);
  ASSERT_TRUE(read.settings.has_value());
  EXPECT_EQ(read.settings->size(), 29u);
}

// Changes the environment of the whole process and puts it back at the end; otherwise NoBackups in
// a later test would clear a different folder.
TEST(BoardBackups, TheFolderFollowsXdgStateHome) {
  // XDG_STATE_HOME must be set for the test run: a std::string cannot be made from the null that
  // getenv returns for an unset variable.
  const std::string state = std::getenv("XDG_STATE_HOME");
  EXPECT_EQ(tecset::BackupFolder(), state + "/kt246/backups");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
  if (!home.empty()) {
    EXPECT_EQ(tecset::BackupFolder(), home + "/.local/state/kt246/backups");
  }
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
}

}  // namespace
