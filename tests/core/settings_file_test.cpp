// Settings files: the text, the refusals, and the atomic write.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "register_text.h"
#include "settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using tecset::Settings;
using tecset::SettingsRefusal;

Settings Defaults() {
  Settings settings;
  for (const tecset::Register& row : tecset::SettingRows()) settings.push_back({&row, row.defaultRaw});
  return settings;
}

// "1c=2500 2a=1": the settings as write codes and raw values, for messages.
std::string Shown(const Settings& settings) {
  std::string text;
  for (const auto& s : settings) text += std::string(text.empty() ? "" : " ") + s.row->writeCode + "=" + std::to_string(s.raw);
  return text;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A folder of its own for one test.
struct Folder {
  Folder() {
    char name[] = "/tmp/settings-file-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Folder() { fs::remove_all(path); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
    return names;
  }
  fs::path path;
};

TEST(SettingsFile, HoldsTheTwentyNineGroupSettingsInWriteOrder) {
  const auto rows = tecset::SettingRows();
  ASSERT_EQ(rows.size(), 29u);
  EXPECT_STREQ(rows.front().writeCode, "1c");
  EXPECT_STREQ(rows[5].writeCode, "26");
  EXPECT_STREQ(rows.back().writeCode, "36");
}

TEST(SettingsFile, TextReadsLikeTheFormAndRoundTrips) {
  Settings settings = Defaults();
  settings[0].raw = -150;                 // FIXED SET TEMP.
  settings[1].raw = 501;                  // PROPORTIONAL BANDWIDTH, fiftieths: 10.02
  const std::string text = tecset::SettingsText(settings);
  EXPECT_TRUE(text.starts_with("KT246 SETTINGS 1\n")) << text;
  for (const char* line : {"\n# TUNING\n1c = -1.50                          # FIXED SET TEMP.\n",
                           "1d = 10.02                          # PROPORTIONAL BANDWIDTH\n",
                           "2e = NO SHUTDOWN IF ALARM           # POWER OUT SHUT DOWN IF ALARM\n",
                           "35 = on                             # CONTINUOUS\n",
                           "0e = 14                             # OUT SHUTDOWN CURRENT COUNTS (appx. 2.5A per count)\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }
  SettingsRefusal refusal;
  const auto read = tecset::ParseSettings(text, refusal);
  ASSERT_TRUE(read) << refusal.line << ": " << refusal.reason;
  EXPECT_EQ(Shown(*read), Shown(settings));
  EXPECT_EQ(tecset::SettingsText(*read), text) << "the same settings, the same bytes";
}

TEST(SettingsFile, APartialFileWithCommentsNamesOnlyItsSettings) {
  const std::string text =
      "\xEF\xBB\xBF"
      "KT246 SETTINGS 1\r\n"
      "# the spare unit\r\n"
      "\r\n"
      "  2A=thermistor-4-230k   # any case, or the name form\r\n"
      "1C = 25   \r\n"
      "\t35 = OFF\r\n"
      "2d = ON";  // no line end at the end
  SettingsRefusal refusal;
  const auto read = tecset::ParseSettings(text, refusal);
  ASSERT_TRUE(read) << refusal.line << ": " << refusal.reason;
  EXPECT_EQ(Shown(*read), "1c=2500 2a=3 2d=1 35=0") << "in write order";
}

TEST(SettingsFile, AnyFaultRefusesTheWholeFileWithItsLineAndReason) {
  const std::string head = "KT246 SETTINGS 1\n1c = 25.00\n";
  struct Case {
    std::string text;
    int line;
    std::string reason;
  } const cases[] = {
      {head + "1a = 3\n", 3, "no setting has the code \"1a\""},
      {head + "50 = 25\n", 3, "\"50\" is the read code of FIXED SET TEMP.; a settings file names it by its write code, 1c"},
      {head + "34 = on\n", 3, "\"34\" (EEPROM WRITE ENABLE) is no setting of a settings file"},
      {head + "1e = abc\n", 3, "integral-gain takes a signed 32-bit number with at most 2 decimals, not \"abc\""},
      {head + "1e = 1.234\n", 3, "integral-gain takes a signed 32-bit number with at most 2 decimals, not \"1.234\""},
      {head + "1d = 10.01\n", 3, "proportional-bandwidth moves in steps of 0.02: \"10.01\" is no step"},
      {head + "2a = THERMISTOR 9\n", 3, "sensor-type is one of"},
      {head + "35 = yes\n", 3, "continuous is on or off, not \"yes\""},
      {head + "\n1C = 30\n", 4, "1c (FIXED SET TEMP.) is set a second time; line 2 sets it already"},
      {head + "1e\n", 3, "\"1e\" is no setting: a setting reads CODE = VALUE"},
      {head + "1e =  # nothing\n", 3, "1e (INTEGRAL GAIN) has no value"},
      {head + "# \0\x01 binary\n1e = 1\n"s, 3, "the line holds bytes that are not text"},
      {head + "1e = 1 # caf\xC3\n", 3, "the line holds bytes that are not text"},
      {"KT246 SETTINGS 2\n1c = 25\n", 1, "this settings file is of version 2; this program reads version 1"},
      {"SET\tTEMP\tOUTPUT\r\n25.00\t24.98\t3.1\r\n", 1,
       "this is not a settings file: its first line is not \"KT246 SETTINGS 1\""},
      {"", 1, "this is not a settings file: its first line is not \"KT246 SETTINGS 1\""},
      {"# only\n# comments\n", 1, "this is not a settings file: its first line is not \"KT246 SETTINGS 1\""},
      {"KT246 SETTINGS 1\n# nothing set\n", 2, "the file ends without naming a setting"},
  };
  for (const Case& c : cases) {
    SettingsRefusal refusal;
    EXPECT_FALSE(tecset::ParseSettings(c.text, refusal)) << c.text;
    EXPECT_EQ(refusal.line, c.line) << c.text;
    EXPECT_TRUE(refusal.reason.starts_with(c.reason)) << c.text << "\n" << refusal.reason;
  }
}

TEST(SettingsFile, AValueOutsideItsListHasNoText) {
  const tecset::Register& sensor = *tecset::FindByCode("2a", tecset::CodeRole::Write);
  EXPECT_EQ(tecset::SettingValueText(sensor, 6), "THERMISTOR 7 100K");
  EXPECT_FALSE(tecset::SettingValueText(sensor, 7));
  EXPECT_FALSE(tecset::SettingValueText(sensor, -1));
  EXPECT_EQ(tecset::SettingValueText(*tecset::FindByCode("1c", tecset::CodeRole::Write), -1), "-0.01");
}

TEST(SettingsFile, ReadingTellsEmptyFilesFoldersAndLargeFilesApart) {
  Folder folder;
  Put(folder.path / "empty", "");
  Put(folder.path / "large", std::string(tecset::kSettingsFileLimit + 1, '#'));
  Put(folder.path / "good", tecset::SettingsText(Defaults()));
  EXPECT_TRUE(tecset::ReadSettingsFile(folder.path / "empty").empty);
  EXPECT_EQ(tecset::ReadSettingsFile(folder.path / "large").file.status, tecset::FileStatus::TooLarge);
  EXPECT_EQ(tecset::ReadSettingsFile(folder.path).file.status, tecset::FileStatus::Folder);
  EXPECT_EQ(tecset::ReadSettingsFile("/dev/zero").file.status, tecset::FileStatus::NotAFile);
  const auto missing = tecset::ReadSettingsFile(folder.path / "missing");
  EXPECT_EQ(missing.file.status, tecset::FileStatus::SystemError);
  EXPECT_EQ(missing.file.systemError, ENOENT);
  const auto good = tecset::ReadSettingsFile(folder.path / "good");
  ASSERT_TRUE(good.settings);
  EXPECT_EQ(good.settings->size(), 29u);
}

TEST(AtomicWrite, CreatesAndReplacesLeavingNothingBeside) {
  Folder folder;
  const fs::path file = folder.path / "unit.kt246";
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(tecset::WriteFileAtomically(file, "first\n").ok());
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644)) << "a new file as the umask says";
  fs::permissions(file, fs::perms(0600));
  ASSERT_TRUE(tecset::WriteFileAtomically(file, "second\n").ok());
  ::umask(mask);
  EXPECT_EQ(Slurp(file), "second\n");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600)) << "a replaced file keeps its permissions";
  // A link stays a link; its file is replaced.
  fs::create_symlink(file, folder.path / "link");
  ASSERT_TRUE(tecset::WriteFileAtomically(folder.path / "link", "third\n").ok());
  EXPECT_TRUE(fs::is_symlink(folder.path / "link"));
  EXPECT_EQ(Slurp(file), "third\n");
  EXPECT_EQ(folder.Names().size(), 2u) << "no temporary file stays";
}

TEST(AtomicWrite, RefusesWhatIsNoFileOrReadOnly) {
  Folder folder;
  EXPECT_EQ(tecset::WriteFileAtomically(folder.path, "x").status, tecset::FileStatus::Folder);
  EXPECT_EQ(tecset::WriteFileAtomically("/dev/null", "x").status, tecset::FileStatus::NotAFile);
  const auto noFolder = tecset::WriteFileAtomically(folder.path / "no" / "file", "x");
  EXPECT_EQ(noFolder.systemError, ENOENT);
  // Read-only is the owner's word, also for a user whom permissions do not bind.
  const fs::path readOnly = folder.path / "reference.kt246";
  Put(readOnly, "kept\n");
  fs::permissions(readOnly, fs::perms(0444));
  EXPECT_EQ(tecset::WriteFileAtomically(readOnly, "x").status, tecset::FileStatus::ReadOnly);
  EXPECT_EQ(Slurp(readOnly), "kept\n");
  EXPECT_EQ(folder.Names().size(), 1u) << "no temporary file stays";
}

// A write that the file-size limit stops part way, in a child process: with
// SIGXFSZ ignored the write fails as on a full disk; with it at its default
// the process dies in the middle of the write, as in a crash.
int WriteUnderSizeLimit(const fs::path& file, bool crash) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = tecset::WriteFileAtomically(file, std::string(5000, 'n'));
    ::_exit(result.systemError == EFBIG ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(AtomicWrite, AWriteStoppedBeforeTheRenameLeavesTheOldFile) {
  Folder folder;
  const fs::path file = folder.path / "unit.kt246";
  Put(file, "old settings\n");
  const int failed = WriteUnderSizeLimit(file, false);
  EXPECT_TRUE(WIFEXITED(failed) && WEXITSTATUS(failed) == 0) << "the write reports the full disk";
  EXPECT_EQ(Slurp(file), "old settings\n");
  EXPECT_EQ(folder.Names().size(), 1u) << "the temporary file is removed";
  const int crashed = WriteUnderSizeLimit(file, true);
  EXPECT_TRUE(WIFSIGNALED(crashed) && WTERMSIG(crashed) == SIGXFSZ);
  EXPECT_EQ(Slurp(file), "old settings\n") << "a crash leaves the old file whole";
}

}  // namespace
