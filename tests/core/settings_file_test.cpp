// Settings files: the text, the refusals, and what a settings file may replace.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "register_text.h"
#include "settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using tecset::Settings;
using tecset::SettingsRefusal;

// Builds one entry for each catalogue row, in the order `SettingRows` gives them, which is the
// order the text and the parser are checked against below. An entry points at its row and does not
// copy it, so the rows must outlive the settings.
Settings Defaults() {
  Settings settings;
  for (const tecset::Register& row : tecset::SettingRows()) settings.push_back({&row, row.defaultRaw});
  return settings;
}

// "1c=2500 2a=1": the settings as write codes and raw values, for messages.
std::string Shown(const Settings& settings) {
  // Tests compare this string rather than the entries themselves, so a difference in order counts
  // as much as one in value, and a failure prints codes and numbers instead of pointers.
  std::string text;
  for (const auto& s : settings) text += std::string(text.empty() ? "" : " ") + s.row->writeCode + "=" + std::to_string(s.raw);
  return text;
}

// Binary mode keeps line ends and odd bytes exactly as given. The stream is a temporary: it is
// flushed and closed at the end of the statement, so the next line of a test can read the whole
// file.
void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A folder of its own for one test.
struct Folder {
  Folder() {
    // An array and not a pointer to a literal, because `mkdtemp` writes the unique name over the
    // X's in place. `path` then takes a copy, which outlives the array.
    char name[] = "/tmp/settings-file-XXXXXX";
    path = ::mkdtemp(name);
  }
  // Removes a symbolic link itself and does not follow it, so the dangling link of the last test
  // goes with the folder.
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
  // Stops the test here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(rows.size(), 29u);
  EXPECT_STREQ(rows.front().writeCode, "1c");
  // TUNING fills rows 0 to 4 (1c, 1d, 1e, 1f, 25), so row 5 is the first of CALIBRATE. With its
  // four rows and the twenty of CONFIGURE the sum is 29.
  EXPECT_STREQ(rows[5].writeCode, "26");
  EXPECT_STREQ(rows.back().writeCode, "36");
}

// Goes from settings to text, back to settings and to text again. The two changed values show the
// units: -150 hundredths is -1.50, while 501 fiftieths doubles to 1002 hundredths, 10.02.
TEST(SettingsFile, TextReadsLikeTheFormAndRoundTrips) {
  Settings settings = Defaults();
  settings[0].raw = -150;                 // FIXED SET TEMP.
  settings[1].raw = 501;                  // PROPORTIONAL BANDWIDTH, fiftieths: 10.02
  const std::string text = tecset::SettingsText(settings);
  EXPECT_TRUE(text.starts_with("KT246 SETTINGS 1\n")) << text;
  // One sample for each way a value is written: hundredths, fiftieths, a list item, a switch and a
  // whole number. The search includes the line end, so nothing may follow the caption, and the
  // padding that puts the # signs in one column is part of what is checked.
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
  // Puts the tolerated variations into one file: a byte order mark, CRLF ends, blank and comment
  // lines, blanks or a tab around a setting, codes in either case, a list item in its hyphenated
  // name form, and a last line without an end.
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
  // The file names 2a, 1c, 35 and 2d in that order and the result is sorted. "25" without decimals
  // is 2500 hundredths, and THERMISTOR 4 is item 3 because the list counts from 0.
  EXPECT_EQ(Shown(*read), "1c=2500 2a=3 2d=1 35=0") << "in write order";
}

TEST(SettingsFile, AnyFaultRefusesTheWholeFileWithItsLineAndReason) {
  const std::string head = "KT246 SETTINGS 1\n1c = 25.00\n";
  struct Case {
    // A `std::string`, so that a case can hold a zero byte; that case needs the `s` suffix, or its
    // text would end at the zero.
    std::string text;
    int line;
    // Only the beginning of the expected reason, so the list of sensor names need not be repeated
    // here.
    std::string reason;
  } const cases[] = {
      {head + "1a = 3\n", 3, "no setting has the code \"1a\""},
      {head + "50 = 25\n", 3, "\"50\" is the read code of FIXED SET TEMP.; a settings file names it by its write code, 1c"},
      {head + "34 = on\n", 3, "\"34\" (EEPROM WRITE ENABLE) is no setting of a settings file"},
      {head + "1e = abc\n", 3,
       "integral-gain takes a number from -21474836.48 to 21474836.47 with at most 2 decimals, not \"abc\""},
      {head + "1e = 1.234\n", 3,
       "integral-gain takes a number from -21474836.48 to 21474836.47 with at most 2 decimals, not \"1.234\""},
      {head + "1e = 21474836.48\n", 3,
       "integral-gain takes a number from -21474836.48 to 21474836.47 with at most 2 decimals, not \"21474836.48\""},
      {head + "1d = 10.01\n", 3, "proportional-bandwidth moves in steps of 0.02: \"10.01\" is no step"},
      // Beyond what the form shows of a fiftieths register: it would read back as another value.
      {head + "1d = 21474836.48\n", 3,
       "proportional-bandwidth takes a number from -21474836.48 to 21474836.46 in steps of 0.02, not \"21474836.48\""},
      {head + "30 = 2147483648\n", 3,
       "comm-address-of-controller takes a whole number from -2147483648 to 2147483647, not \"2147483648\""},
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
    // New for each case, so that a line or reason left from the case before cannot satisfy the
    // checks.
    SettingsRefusal refusal;
    EXPECT_FALSE(tecset::ParseSettings(c.text, refusal)) << c.text;
    EXPECT_EQ(refusal.line, c.line) << c.text;
    EXPECT_TRUE(refusal.reason.starts_with(c.reason)) << c.text << "\n" << refusal.reason;
  }
}

// A value that would read back as another has no text in a settings file:
// an index outside its list, a fiftieths register beyond -2^30 to 2^30 - 1
// (its display doubles the raw value in 32 bits).
TEST(SettingsFile, AValueThatDoesNotReadBackHasNoText) {
  // The lookup needs the role because a setting has two codes: FIXED SET TEMP. is read as 50 and
  // written as 1c.
  const tecset::Register& sensor = *tecset::FindByCode("2a", tecset::CodeRole::Write);
  const tecset::Register& band = *tecset::FindByCode("1d", tecset::CodeRole::Write);
  const tecset::Register& setTemp = *tecset::FindByCode("1c", tecset::CodeRole::Write);
  // Item 6 is the last of the list, so 7 and -1 are the nearest values outside it on either side.
  EXPECT_EQ(tecset::SettingValueText(sensor, 6), "THERMISTOR 7 100K");
  EXPECT_FALSE(tecset::SettingValueText(sensor, 7));
  EXPECT_FALSE(tecset::SettingValueText(sensor, -1));
  // The whole part of -1 hundredth is 0 and carries no sign, so the minus has to be written
  // separately.
  EXPECT_EQ(tecset::SettingValueText(setTemp, -1), "-0.01");
  // The magnitude of `INT32_MIN` does not fit in 32 bits; a plain negation on the way to the
  // digits would overflow.
  EXPECT_EQ(tecset::SettingValueText(setTemp, INT32_MIN), "-21474836.48");
  EXPECT_EQ(tecset::SettingValueText(band, (1 << 30) - 1), "21474836.46");
  EXPECT_EQ(tecset::SettingValueText(band, -(1 << 30)), "-21474836.48");
  // Doubled, 2^30 wraps to -2^31 and would show as -21474836.48, the text that belongs to -2^30.
  // `INT32_MIN` doubled wraps to 0 and would show as zero.
  EXPECT_FALSE(tecset::SettingValueText(band, 1 << 30));
  EXPECT_FALSE(tecset::SettingValueText(band, INT32_MIN));
  // The reason has no subject, since a caller puts its own words before it, as in "the board holds
  // 1073741824, which lies beyond ...".
  EXPECT_EQ(tecset::ReadBackProblem(band, 1 << 30), "lies beyond what the form can show (-21474836.48 to 21474836.46)");
  // Every raw value that has a text reads back through it.
  for (const std::int32_t raw : {INT32_MIN, -(1 << 30), -1, 0, 1, (1 << 30) - 1, INT32_MAX}) {
    for (const tecset::Register& row : tecset::SettingRows()) {
      const auto text = tecset::SettingValueText(row, raw);
      // A switch has only two texts for many raw values: CONTINUOUS at 5 counts as on, which the
      // form holds as 1, so the raw value need not come back. Rows that have no text for this
      // value are passed over as well.
      if (!text || row.kind == tecset::Kind::Switch) continue;
      std::string error;
      EXPECT_EQ(tecset::ParseValueText(row, *text, error), raw) << row.caption << " " << raw << ": " << error;
    }
  }
}

TEST(SettingsFile, ReadingTellsEmptyFilesFoldersAndLargeFilesApart) {
  Folder folder;
  Put(folder.path / "empty", "");
  // One byte over the limit, the smallest size that must be turned away.
  Put(folder.path / "large", std::string(tecset::kSettingsFileLimit + 1, '#'));
  Put(folder.path / "good", tecset::SettingsText(Defaults()));
  EXPECT_TRUE(tecset::ReadSettingsFile(folder.path / "empty").empty);
  EXPECT_EQ(tecset::ReadSettingsFile(folder.path / "large").file.status, kt246files::FileStatus::TooLarge);
  EXPECT_EQ(tecset::ReadSettingsFile(folder.path).file.status, kt246files::FileStatus::Folder);
  // This device never comes to an end, so a reader must recognise its kind instead of reading
  // until the data stops.
  EXPECT_EQ(tecset::ReadSettingsFile("/dev/zero").file.status, kt246files::FileStatus::NotAFile);
  const auto missing = tecset::ReadSettingsFile(folder.path / "missing");
  EXPECT_EQ(missing.file.status, kt246files::FileStatus::SystemError);
  // The system's own error number is passed on, which lets a caller tell a missing file from other
  // failures.
  EXPECT_EQ(missing.file.systemError, ENOENT);
  const auto good = tecset::ReadSettingsFile(folder.path / "good");
  ASSERT_TRUE(good.settings);
  EXPECT_EQ(good.settings->size(), 29u);
}

// The one verdict on what a settings file may replace, for TECSET's Save and
// kt246 backup alike.
TEST(SettingsFile, WhatASettingsFileMayReplace) {
  Folder folder;
  using tecset::Replacing;
  Put(folder.path / "empty", "");
  Put(folder.path / "good", tecset::SettingsText(Defaults()));
  Put(folder.path / "log", "SET\tTEMP\n");
  Put(folder.path / "large", std::string(tecset::kSettingsFileLimit + 1, '#'));
  Put(folder.path / "read-only", tecset::SettingsText(Defaults()));
  // Takes the write permission from everyone. The content is a good settings file, so the mode
  // alone is the reason for the refusal.
  fs::permissions(folder.path / "read-only", fs::perms(0444));
  // A plain open of a FIFO for reading waits for a writer, and none comes here. The verdict has to
  // learn the kind of file without such a wait, or this test would hang.
  ASSERT_EQ(::mkfifo((folder.path / "fifo").c_str(), 0666), 0);
  // "missing" is never created, so the link leads to nothing that could be lost and is judged like
  // a new name.
  fs::create_symlink(folder.path / "missing", folder.path / "dangling");
  struct Case {
    fs::path path;
    // `NotSettings` means a regular file that holds something else; `Refused` means a target that
    // cannot be written as a file at all. An empty file is allowed although the parser refuses its
    // text, because replacing it loses nothing.
    Replacing replacing;
    std::string reason;
  } const cases[] = {
      {folder.path / "new", Replacing::Allowed, ""},
      {folder.path / "dangling", Replacing::Allowed, ""},
      {folder.path / "empty", Replacing::Allowed, ""},
      {folder.path / "good", Replacing::Allowed, ""},
      {folder.path / "log", Replacing::NotSettings,
       "line 1: this is not a settings file: its first line is not \"KT246 SETTINGS 1\""},
      {folder.path / "large", Replacing::NotSettings, "it is too large to be a settings file"},
      {folder.path, Replacing::Refused, "it is a folder, not a file"},
      {"/dev/null", Replacing::Refused, "it is a device, not a file"},
      {folder.path / "fifo", Replacing::Refused, "it is a pipe (FIFO), not a file"},
      {folder.path / "read-only", Replacing::Refused, "the file is read-only"},
  };
  for (const Case& c : cases) {
    const tecset::ReplaceVerdict verdict = tecset::JudgeSettingsFileTarget(c.path);
    EXPECT_EQ(verdict.replacing, c.replacing) << c.path;
    // The whole reason is compared here, not just its beginning. For the log it is the parser's
    // reason with the line number put before it.
    EXPECT_EQ(verdict.reason, c.reason) << c.path;
  }
}

}  // namespace
