// kt246 backup, restore and diff against the simulator: settings files
// carried from one board to another, bad files, failed transactions.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using kt246test::ProgramRun;
using kt246test::Simulator;
using kt246test::tool;
using Args = std::vector<std::string>;

// A temporary folder that is removed with everything in it when the object goes out of scope.
struct Folder {
  Folder() {
    char name[] = "/tmp/kt246-settings-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Folder() { fs::remove_all(path); }
  // Writes content under name and returns the full path. A file already there is overwritten,
  // which lets a loop of cases reuse one name.
  std::string file(const std::string& name, const std::string& content) const {
    const fs::path p = path / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  fs::path path;
};

// Reads in binary so that files compare byte for byte. A file that cannot be opened gives the same
// empty text as an empty one.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The command codes of the frames the simulator received, from the start'th.
std::vector<std::string> codes(const Simulator& sim, std::size_t start = 0) {
  std::vector<std::string> found;
  const auto frames = sim.frames();
  for (std::size_t i = start; i < frames.size(); ++i) found.push_back(frames[i].substr(3, 2));
  // The code is the two characters after the three-character prefix; substr would throw for a
  // frame shorter than that prefix.
  return found;
}

// The codes that read the 29 settings, in the order a backup sends them. Each stands at the same
// position as its write code in kWriteOrder: 50 reads what 1c writes, 43 what 2a writes. The two
// lists share no code, and writesIn() relies on that.
const std::vector<std::string> kReadOrder = {"50", "51", "52", "53", "59", "5a", "5b", "5c", "5d", "42",
                                             "55", "54", "44", "45", "41", "47", "57", "58", "56", "48",
                                             "43", "46", "4a", "4b", "49", "5e", "4d", "5f", "4e"};
// The codes that write the same settings, in the order restore sends them. EEPROM WRITE ENABLE
// (34) is left out because it goes out only with --eeprom, ahead of these.
const std::vector<std::string> kWriteOrder = {"1c", "1d", "1e", "1f", "25", "26", "27", "0c", "0d", "29",
                                              "21", "20", "2b", "2c", "28", "2e", "23", "24", "22", "2f",
                                              "2a", "2d", "31", "32", "30", "0e", "35", "0f", "36"};

// Carries one board's settings to a second board through a file: backup, diff, restore, diff
// again, and a second backup that must match the first.
TEST(SettingsCommands, BackupOnOneBoardRestoreOnAnotherThenNoDifferences) {
  Folder folder;
  const std::string file = (folder.path / "unit12.cfg").string();
  // Raw values, which the file and the table below show in their own form: 3075 as 30.75, 502 as
  // 10.04 (0.02 a step), 6 as THERMISTOR 7 100K and 0 as off.
  Simulator source({"--set", "50=3075", "--set", "51=502", "--set", "43=6", "--set", "4d=0", "--set", "49=12"});
  Simulator target;

  const ProgramRun backup = tool({"backup", file}, source);
  ASSERT_EQ(backup.exitCode, 0) << backup.err;
  EXPECT_EQ(backup.out, "29 settings read into " + file + "\n");
  const std::string saved = slurp(file);
  EXPECT_EQ(saved.substr(0, 17), "KT246 SETTINGS 1\n");
  EXPECT_NE(saved.find("\n1d = 10.04 "), std::string::npos) << saved;

  const ProgramRun before = tool({"diff", file}, target);
  // diff exits with 1 when it finds differences and with 0 when there are none, so 1 is no error
  // here.
  EXPECT_EQ(before.exitCode, 1) << before.err;
  EXPECT_EQ(before.out,
            "SETTING                     CODE  BOARD             FILE\n"
            "fixed-set-temp              1c    25.00             30.75\n"
            "proportional-bandwidth      1d    10.00             10.04\n"
            "sensor-type                 2a    THERMISTOR 2 15K  THERMISTOR 7 100K\n"
            "comm-address-of-controller  30    98                12\n"
            "continuous                  35    on                off\n");

  // The diff above has already sent frames to this board, so the restore's own are counted from
  // here.
  const std::size_t start = target.frames().size();
  const ProgramRun restore = tool({"restore", "--eeprom", file}, target);
  EXPECT_EQ(restore.exitCode, 0) << restore.err;
  EXPECT_EQ(restore.out, "29 settings written and read back\n");
  std::vector<std::string> expected = kReadOrder;  // the board's settings kept first
  expected.push_back("34");
  expected.insert(expected.end(), kWriteOrder.begin(), kWriteOrder.end());
  const std::vector<std::string> sent = codes(target, start);
  // In all 88 frames: 29 reads to keep the board's settings, one EEPROM WRITE ENABLE, 29 writes
  // and 29 reads back. The comparison below covers the first 59; the order of the read-back is not
  // checked here.
  ASSERT_EQ(sent.size(), 29u + 1u + 29u + 29u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 59), expected)
      << "the backup's reads, EEPROM, then write order";
  // Index 29 is the frame right after the 29 reads, the one with code 34; its eight hex digits
  // carry the value 1.
  EXPECT_EQ(target.frames()[start + 29].substr(5, 8), "00000001");

  const ProgramRun after = tool({"diff", file}, target);
  EXPECT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.out, "No differences: the board holds the file's 29 settings.\n");
  // The file already exists, but it is a settings file, so backup may replace it.
  ASSERT_EQ(tool({"backup", file}, target).exitCode, 0);
  EXPECT_EQ(slurp(file), saved) << "the second board holds the first one's settings, byte for byte";
}

TEST(SettingsCommands, APartialFileRestoresAndComparesOnlyItsSettings) {
  Folder folder;
  const std::string file = folder.file("two.cfg", "KT246 SETTINGS 1\n# two settings\n2b = deadband control\n1c=20\n");
  Simulator sim;
  const ProgramRun restore = tool({"restore", file}, sim);
  EXPECT_EQ(restore.exitCode, 0) << restore.err;
  std::vector<std::string> expected = kReadOrder;
  // The file names 2b before 1c, yet the writes follow kWriteOrder. Then only these two are read
  // back, 50 for 1c and 44 for 2b. The 29 reads before them cover the whole board, however few
  // settings the file has.
  expected.insert(expected.end(), {"1c", "2b", "50", "44"});
  EXPECT_EQ(codes(sim), expected);
  const ProgramRun diff = tool({"diff", file}, sim);
  EXPECT_EQ(diff.exitCode, 0) << diff.out;
  EXPECT_EQ(diff.out, "No differences: the board holds the file's 2 settings.\n");
}

// Each bad file goes through both restore and diff, which must name the line at fault and leave
// the board alone.
TEST(SettingsCommands, ABadFileIsRefusedWithItsLineAndNothingIsSent) {
  Folder folder;
  const std::string head = "KT246 SETTINGS 1\n1c = 25.00\n";
  struct Case {
    std::string content;
    int line;  // 0: the file as a whole
    std::string message;
  } const cases[] = {
      {head + "1a = 3\n", 3, "no setting has the code \"1a\""},
      {head + "1e = 2,5\n", 3, "integral-gain takes a number from -21474836.48 to 21474836.47"},
      {head + "2a = THERMISTOR 9\n", 3, "sensor-type is one of"},
      {head + "1C = 26\n", 3, "1c (FIXED SET TEMP.) is set a second time; line 2 sets it already"},
      {"KT246 SETTINGS 7\n1c = 25\n", 1, "this settings file is of version 7"},
      {"SET\tTEMP\n25.00\t24.98\n", 1, "this is not a settings file"},
      {"", 0, " is empty: it names no setting"},
      {"# only\n# comments\n", 1, "this is not a settings file"},
  };
  // One simulator serves all the cases, so the check for an empty frame log at the end covers
  // every run before it.
  Simulator sim;
  for (const Case& c : cases) {
    const std::string file = folder.file("bad.cfg", c.content);
    const std::string expected =
        "kt246: " + file + (c.line > 0 ? ": line " + std::to_string(c.line) + ": " : "") + c.message;
    for (const char* command : {"restore", "diff"}) {
      const ProgramRun run = tool({command, file}, sim);
      EXPECT_EQ(run.exitCode, 2) << command << " " << c.content;
      // rfind from position 0 tests for a prefix: the message must start this way, and what
      // follows it is left open.
      EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
    }
  }
  const ProgramRun missing = tool({"diff", (folder.path / "missing.cfg").string()}, sim);
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("missing.cfg: the file or its folder does not exist"), std::string::npos);
  EXPECT_TRUE(sim.frames().empty()) << sim.frames().size() << " frames sent";
}

TEST(SettingsCommands, BackupReplacesOnlyASettingsFileOrAnEmptyOne) {
  Folder folder;
  const std::string log = folder.file("data.log", "SET\tTEMP\n25.00\t24.98\n");
  // 9 is a sensor type outside the list. It matters only to the second backup, as the first is
  // refused before the board is read.
  Simulator sim({"--set", "43=9"});
  const ProgramRun refused = tool({"backup", log}, sim);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("data.log is not replaced"), std::string::npos) << refused.err;
  EXPECT_EQ(slurp(log), "SET\tTEMP\n25.00\t24.98\n");
  EXPECT_TRUE(sim.frames().empty());
  // SENSOR TYPE at 9 has no item: the file would not read back, so none is written.
  const std::string empty = folder.file("empty.cfg", "");
  // An empty file may be replaced, so this run gets as far as reading the board. It ends with 1,
  // for a value that cannot be saved, where a refused file gives 2.
  const ProgramRun noItem = tool({"backup", empty}, sim);
  EXPECT_EQ(noItem.exitCode, 1);
  EXPECT_NE(noItem.err.find("sensor-type (43): the board holds 9, which is no item of its list"), std::string::npos)
      << noItem.err;
  EXPECT_EQ(slurp(empty), "");

  // What no settings file may replace is refused before any frame, with the
  // reason TECSET's Save gives too.
  const std::string readOnly = folder.file("reference.cfg", "KT246 SETTINGS 1\n1c = 25\n");
  fs::permissions(readOnly, fs::perms(0444));
  const std::string fifo = (folder.path / "fifo").string();
  // Nothing reads from this pipe, so a plain open for writing would block and hang the test; the
  // refusal has to come before that.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const struct {
    std::string path;
    std::string reason;
  } places[] = {
      {folder.path.string(), "it is a folder, not a file"},
      {"/dev/null", "it is a device, not a file"},
      {fifo, "it is a pipe (FIFO), not a file"},
      {readOnly, "the file is read-only"},
  };
  // The backup to empty.cfg has already read from the board, so the check is for an unchanged
  // count and not for an empty log.
  const std::size_t sent = sim.frames().size();
  for (const auto& place : places) {
    const ProgramRun run = tool({"backup", place.path}, sim);
    EXPECT_EQ(run.exitCode, 2) << place.path;
    // The whole of standard error is compared, so the refusal must be this one line and nothing
    // more.
    EXPECT_EQ(run.err, "kt246: " + place.path + " is not replaced: " + place.reason + "\n");
  }
  EXPECT_EQ(sim.frames().size(), sent) << "nothing sent";
  EXPECT_EQ(slurp(readOnly), "KT246 SETTINGS 1\n1c = 25\n");
}

// Lets a set number of frames succeed before the simulator marks its replies with X, so that each
// command fails at a known step.
TEST(SettingsCommands, AFailedTransactionStopsWithItsReasonAndExitsWithThree) {
  Folder folder;
  const std::string good = folder.file("good.cfg", "KT246 SETTINGS 1\n1c = 20\n1d = 12\n1e = 1\n");
  struct Case {
    Args args;
    const char* faultAfter;
    std::string reason;
  } const cases[] = {
      {{"backup", good}, "2", "nothing was written to " + good},
      {{"restore", good}, "2", "nothing was written: the board's settings could not be read to keep them"},
      {{"restore", good}, "31", "the restore stopped: 2 of 3 settings were written"},  // 29 kept, 2 written
      {{"diff", good}, "2", "reading integral-gain (52): the controller marked its reply with X"},
  };
  for (const Case& c : cases) {
    // The backup case aims at this same file, so the comparison at the end also shows that a
    // failed backup leaves an existing file as it was.
    const std::string before = slurp(good);
    // A new simulator for each case, since the count of good frames runs from its start.
    Simulator sim({"--fault", "xmarker", "--fault-after", c.faultAfter});
    const ProgramRun run = tool(c.args, sim);
    EXPECT_EQ(run.exitCode, 3) << c.args[0];
    EXPECT_NE(run.err.find("the controller marked its reply with X"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "nothing reported as done";
    EXPECT_EQ(slurp(good), before);
  }
}

// PROPORTIONAL BANDWIDTH at raw 2^30 shows as -21474836.48, the text of
// -2^30: no settings file holds it, it differs from every file value, and a
// value beyond what the form shows is refused before anything is sent.
TEST(SettingsCommands, AValueThatDoesNotReadBackIsNeverWrittenOrComparedAsIfItDid) {
  Folder folder;
  // One raw step is 0.02, so the form shows twice the raw value in hundredths. 2^30 doubled is
  // 2^31, one more than a signed 32-bit number holds, and wraps to -2147483648.
  Simulator sim({"--set", "51=1073741824"});
  const std::string backupFile = (folder.path / "board.cfg").string();
  const ProgramRun backup = tool({"backup", backupFile}, sim);
  // Status 1 and not 3: the read itself succeeded, but the value has no text that would read back
  // as the same number.
  EXPECT_EQ(backup.exitCode, 1);
  EXPECT_EQ(backup.out, "");
  EXPECT_EQ(backup.err,
            "kt246: proportional-bandwidth (51): the board holds 1073741824, which lies beyond what the form can show "
            "(-21474836.48 to 21474836.46); a settings file cannot hold it, and nothing was written to " +
                backupFile + "\n");
  EXPECT_FALSE(fs::exists(backupFile));

  const std::string shown = folder.file("shown.cfg", "KT246 SETTINGS 1\n1d = -21474836.48\n");
  // Compared as text the two would look equal, as both show as -21474836.48. The difference must
  // still be found, and the board's side is given as raw so that the table shows it.
  const ProgramRun diff = tool({"diff", shown}, sim);
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  EXPECT_EQ(diff.out,
            "SETTING                 CODE  BOARD           FILE\n"
            "proportional-bandwidth  1d    raw 1073741824  -21474836.48\n");

  const std::size_t sent = sim.frames().size();
  const std::string beyond = folder.file("beyond.cfg", "KT246 SETTINGS 1\n1c = 20\n1d = 21474836.48\n");
  const std::string range =
      "proportional-bandwidth takes a number from -21474836.48 to 21474836.46 in steps of 0.02, not \"21474836.48\"";
  const ProgramRun restore = tool({"restore", beyond}, sim);
  EXPECT_EQ(restore.exitCode, 2);
  EXPECT_EQ(restore.err, "kt246: " + beyond + ": line 3: " + range + "\n");
  const ProgramRun set = tool({"set", "proportional-bandwidth", "21474836.48"}, sim);
  EXPECT_EQ(set.exitCode, 2);
  EXPECT_EQ(set.err.rfind("kt246: " + range + "\n", 0), 0u) << set.err;
  EXPECT_EQ(sim.frames().size(), sent) << "nothing sent";

  // The lowest value the form shows is a value of its own, and reads back.
  const ProgramRun lowest = tool({"restore", shown}, sim);
  EXPECT_EQ(lowest.exitCode, 0) << lowest.err;
  // -21474836.48 divided by 0.02 is -1073741824, so the write has replaced the 2^30 the board held
  // at the start.
  EXPECT_EQ(tool({"get", "--raw", "51"}, sim).out, "-1073741824\n");
}

// The backup that restore and set name on standard error.
std::string backupNamed(const std::string& err) {
  const std::string said = "kt246: the board's settings are kept in ";
  const std::size_t at = err.find(said);
  // Empty when no backup was named, which the dry run below expects.
  if (at == std::string::npos) return {};
  const std::size_t end = err.find('\n', at);
  // Takes the path up to the end of the line. Without a newline, end is npos and the count exceeds
  // what is left, so substr returns the rest of the text.
  return err.substr(at + said.size(), end - at - said.size());
}

// A settings file's setting lines, without its comments.
std::string settingLines(const std::string& text) {
  std::istringstream in(text);
  std::string lines;
  for (std::string line; std::getline(in, line);) {
    // Drops only empty lines and lines that start with #. The heading line stays, and so does
    // anything that follows a value on its line.
    if (!line.empty() && line[0] != '#') lines += line + "\n";
  }
  return lines;
}

// Counts the frames whose code is not in kReadOrder. EEPROM WRITE ENABLE therefore counts as a
// write, and so would a read of something that is not one of the 29 settings.
std::size_t writesIn(const Simulator& sim) {
  std::size_t writes = 0;
  for (const std::string& code : codes(sim)) {
    // The comparison adds 1 for a code that was not found and 0 otherwise.
    writes += std::find(kReadOrder.begin(), kReadOrder.end(), code) == kReadOrder.end();
  }
  return writes;
}

// Runs restore four times on one board: dry, for real, again with nothing left to change, and dry
// once more.
TEST(SettingsCommands, RestoreKeepsTheBoardFirstAndADryRunWritesNothing) {
  Folder folder;
  const std::string file =
      folder.file("unit.tecset", "KT246 SETTINGS 1\n1c = 30.75\n2a = THERMISTOR 7 100K\n35 = on\n");
  // 5d is not among the settings of the file to restore. Its value must still appear in the kept
  // backup, which covers the whole board.
  Simulator sim({"--set", "43=4", "--set", "5d=101"});
  const std::string before = (folder.path / "before.tecset").string();
  ASSERT_EQ(tool({"backup", before}, sim).exitCode, 0);

  const std::size_t start = sim.frames().size();
  const ProgramRun dry = tool({"restore", "--dry-run", file}, sim);
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "SETTING         CODE  BOARD             FILE\n"
            "fixed-set-temp  1c    25.00             30.75\n"
            "sensor-type     2a    THERMISTOR 5 50K  THERMISTOR 7 100K\n"
            "2 of the file's 3 settings would change; nothing was written.\n");
  // A dry run reads all 29 settings, although the file names only three.
  EXPECT_EQ(codes(sim, start), kReadOrder) << "reads only";
  EXPECT_EQ(backupNamed(dry.err), "");

  const ProgramRun restore = tool({"restore", file}, sim);
  EXPECT_EQ(restore.exitCode, 0) << restore.err;
  const std::string backup = backupNamed(restore.err);
  ASSERT_FALSE(backup.empty()) << restore.err;
  // XDG_STATE_HOME must be set in the test's own environment, since getenv returns null otherwise
  // and a std::string cannot be made from that.
  EXPECT_EQ(backup.rfind(std::string(std::getenv("XDG_STATE_HOME")) + "/kt246/backups/", 0), 0u) << backup;
  // Only the setting lines are compared, so the comments of the two files may differ. Equal lines
  // show that the board was read before the first write.
  EXPECT_EQ(settingLines(slurp(backup)), settingLines(slurp(before))) << "the board's settings before the restore";

  const std::size_t again = sim.frames().size();
  const ProgramRun twice = tool({"restore", "--eeprom", file}, sim);
  EXPECT_EQ(twice.exitCode, 0) << twice.err;
  // The restore before has made the board match the file, so this one stops after its reads.
  EXPECT_EQ(twice.out, "The board already holds the 3 settings of " + file + "; nothing was written.\n");
  EXPECT_EQ(codes(sim, again), kReadOrder) << "no write, not even EEPROM WRITE ENABLE";
  const ProgramRun dryAgain = tool({"restore", "--dry-run", file}, sim);
  EXPECT_EQ(dryAgain.out, "No changes: the board holds the file's 3 settings.\n");
}

// FIXED SET TEMP. against the SET TEMP LOW and HIGH RANGE the board holds.
TEST(SettingsCommands, ASetPointOutsideTheBoardsRangeIsRefusedUnlessForced) {
  Folder folder;
  const std::string file = folder.file("hot.tecset", "KT246 SETTINGS 1\n1c = 50.00\n1d = 12.00\n");
  // The range comes from the raw values given to each simulator below: 1000 in 54 is the low limit
  // 10.00, and 4000 in 55 is the high limit 40.00.
  const std::string said = "fixed-set-temp 50.00 lies outside the board's set range 10.00 to 40.00";
  struct Case {
    Args args;
    int refused;  // the exit status without --force
    std::string what;
  } const cases[] = {
      {{"set", "fixed-set-temp", "50"}, 2, "kt246: " + said},
      {{"set", "--raw", "1c", "5000"}, 2, "kt246: " + said},
      {{"restore", file}, 2, "kt246: fixed-set-temp in " + file + " 50.00 lies outside"},
  };
  for (const Case& c : cases) {
    Simulator sim({"--set", "54=1000", "--set", "55=4000"});
    const ProgramRun refused = tool(c.args, sim);
    EXPECT_EQ(refused.exitCode, c.refused) << refused.err;
    EXPECT_EQ(refused.err.rfind(c.what, 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find("nothing was written: --force writes it anyway"), std::string::npos) << refused.err;
    // Checked before the forced run, which uses the same simulator: a write found afterwards can
    // only come from --force.
    EXPECT_EQ(writesIn(sim), 0u) << ::testing::PrintToString(c.args);

    Args forced = c.args;
    // Goes in right after the command's name, ahead of its other arguments.
    forced.insert(forced.begin() + 1, "--force");
    const ProgramRun sent = tool(forced, sim);
    // Rules out only the status of a refusal; whether the value was sent is looked up in the
    // frames below.
    EXPECT_NE(sent.exitCode, 2) << sent.err;
    EXPECT_FALSE(backupNamed(sent.err).empty()) << sent.err;
    const std::vector<std::string> frames = sim.frames();
    // The ten characters after the prefix are the code and the value: 5000 is 1388 in hex, padded
    // to eight digits.
    EXPECT_NE(std::find_if(frames.begin(), frames.end(),
                           [](const std::string& f) { return f.substr(3, 10) == "1c00001388"; }),
              frames.end())
        << "50.00 written with --force";
  }
  // Within the range nothing is asked of the user.
  Simulator sim({"--set", "54=1000", "--set", "55=4000"});
  // 40.00 is the high limit itself, so the limits belong to the range.
  const ProgramRun within = tool({"set", "fixed-set-temp", "40"}, sim);
  EXPECT_EQ(within.exitCode, 0) << within.err;
  EXPECT_EQ(within.out, "40.00\n");
}

}  // namespace
