// The trend's files: time stamps, rows, Export CSV and recording to a file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pass_recorder.h"
#include "small_disk.h"
#include "trend_csv.h"
#include "trend_fixture.h"

using coretest::Pass;
using namespace tecset;
namespace fs = std::filesystem;

namespace {

// Runs a test in a time zone of its own and puts the old one back.
class InZone {
 public:
  explicit InZone(const char* zone) {
    // The old value is copied into old_ at once, because the setenv below may invalidate the
    // pointer that getenv gave.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // tzset makes the C library take up the new TZ; localtime_r is not bound to look at the
    // variable by itself.
    tzset();
  }
  ~InZone() {
    // An empty old_ stands for no TZ at the start, so the variable is removed rather than set.
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string old_;
};

// A new folder under /tmp for one test, removed with all it holds when the test leaves its scope,
// also after a failed ASSERT.
class Folder {
 public:
  Folder() {
    // mkdtemp writes the folder's real name over the six X, so the template has to be an array of
    // its own and not a literal.
    char name[] = "/tmp/trend-files-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Folder() {
    // With an error_code remove_all reports a failure there instead of throwing, which in a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // An empty name gives the path with a slash at its end, which is the folder itself; the tests
  // use that as a target that is no file.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Binary mode hands over the bytes as they stand, so the tests can check the line ends. A file
// that does not open gives an empty string.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Splits at CR LF and drops the line ends. A line end that closes the text adds no empty line:
// "a\r\nb\r\n" and "a\r\nb" both give two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));  // cut short: no line end
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Splits a row at every comma, with no regard for quotes. Empty fields are kept, also at the end,
// so "1,," gives three fields and a failed read stays visible as "".
std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = row.find(',', at);
    // After the last comma find gives npos, and npos - at is still longer than what is left, so
    // substr takes the row to its end.
    fields.push_back(row.substr(at, comma - at));
    if (comma == std::string::npos) return fields;
    at = comma + 1;
  }
}

// The instant an ISO 8601 time stamp with offset names, in ms since the epoch.
std::int64_t ParseIso(const std::string& text) {
  std::tm tm{};
  int ms = 0, offH = 0, offM = 0;
  char sign = 0;
  // All ten conversions must succeed, the sign and the offset included; a stamp without its offset
  // gives -1 and so fails the comparison with a real time.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms, &sign, &offH, &offM) != 10) {
    return -1;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // The sign holds for hours and minutes together: "+05:30" is 19800 s and "-05:00" is -18000 s.
  const std::int64_t offset = (offH * 60 + offM) * 60 * (sign == '-' ? -1 : 1);
  // timegm reads the fields as UTC whatever TZ is set, and taking off the offset gives the
  // instant: 07:00:00.250-05:00 is 07:00 plus 18000 s, so 12:00:00.250 UTC. This makes the check
  // independent of the zone under test.
  return (static_cast<std::int64_t>(timegm(&tm)) - offset) * 1000 + ms;
}

TEST(TrendFiles, TimeStampsAreLocalTimeWithTheirOffset) {
  // 2025-03-30 00:59:59.900 UTC, a tenth of a second before Europe's clocks
  // go forward, and 2025-01-15 12:00:00.250 UTC.
  const std::int64_t beforeSwitch = 1743296399900;
  const std::int64_t winter = 1736942400250;
  // In a POSIX TZ string the hours count positive west of Greenwich, so EST5 is expected as -05:00
  // and IST-5:30 as +05:30. The summer time rule is spelled out in the string, so no zone database
  // is needed.
  struct Case {
    const char* zone;
    std::int64_t wallMs;
    const char* text;
  } cases[] = {
      {"UTC0", winter, "2025-01-15T12:00:00.250+00:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", beforeSwitch, "2025-03-30T01:59:59.900+01:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", beforeSwitch + 100, "2025-03-30T03:00:00.000+02:00"},
      {"EST5", winter, "2025-01-15T07:00:00.250-05:00"},
      {"IST-5:30", winter, "2025-01-15T17:30:00.250+05:30"},
  };
  for (const Case& c : cases) {
    // Lives for one turn of the loop, so each case starts again from the zone the test was run in.
    InZone zone(c.zone);
    EXPECT_EQ(IsoLocalTime(c.wallMs), c.text) << c.zone;
    EXPECT_EQ(ParseIso(c.text), c.wallMs) << c.zone;
  }
  EXPECT_EQ(SecondsText(0), "0.000");
  EXPECT_EQ(SecondsText(5), "0.005");
  // A day and a tenth of a second: the seconds run on past 86400 and do not wrap.
  EXPECT_EQ(SecondsText(86'400'100), "86400.100");
}

TEST(TrendFiles, ARowCarriesTheValuesAsTheBoxesShowThemAndNothingForAFailedRead) {
  InZone zone("UTC0");
  EXPECT_EQ(CsvHeader(), "time,seconds,SET,TEMP1,POWER,TEMP2\r\n");
  // The first argument is the wall clock in ms, the second the time of the seconds column. The
  // failed last read leaves its field empty but keeps the comma before it.
  EXPECT_EQ(CsvRow(0, 1500, TrendRawsOf(Pass(2500, -150, 0, std::nullopt))),
            "1970-01-01T00:00:00.000+00:00,1.500,25.00,-1.50,0.0,\r\n");
  // Temperatures are hundredths, so 2 reads 0.02. OUTPUT has its sign turned and one decimal: -511
  // reads 100.0.
  EXPECT_EQ(CsvRow(0, 0, TrendRawsOf(Pass(std::nullopt, 2, -511, 10000))),
            "1970-01-01T00:00:00.000+00:00,0.000,,0.02,100.0,100.00\r\n");
}

TEST(TrendFiles, ExportWritesEveryPassHeldAndReadsBackTheSame) {
  InZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  Folder folder;
  // Fewer places than the 80 passes appended, so the export has to start at the oldest pass still
  // held and not at the first one ever taken.
  TrendBuffer trend(50);
  const std::int64_t start = 1743296340000;  // a minute before the clocks go forward
  for (int i = 0; i < 80; ++i) {
    // Pass i lies i seconds and 7 ms after start, so the clocks go forward between passes 59 and
    // 60. TEMP fails on every ninth pass, from pass 4 on.
    trend.Append(i * 1000 + 7, i % 9 == 4 ? Pass(2500, std::nullopt, i * 7, -i) : Pass(2500, 2200 + i, i * 7, -i));
  }
  const std::string path = folder / "trend.csv";
  std::string error;
  ASSERT_TRUE(ExportTrendCsv(trend, start, path, error)) << error;
  const std::vector<std::string> lines = Lines(Contents(path));
  ASSERT_EQ(lines.size(), trend.size() + 1);
  EXPECT_EQ(lines[0], "time,seconds,SET,TEMP1,POWER,TEMP2");
  for (std::size_t i = 0; i < trend.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i + 1]);
    ASSERT_EQ(f.size(), 6u) << lines[i + 1];
    EXPECT_EQ(ParseIso(f[0]), start + trend.timeMs(i)) << f[0];
    // Rounded because a decimal such as 30.007 has no exact double, and cutting off its
    // thousandfold could lose a millisecond.
    EXPECT_EQ(std::llround(std::stod(f[1]) * 1000), trend.timeMs(i)) << f[1];
    for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
      if (!trend.present(i, s)) {
        // The first two fields are the time stamp and the seconds, so series s stands in field 2 +
        // s.
        EXPECT_EQ(f[2 + s], "") << "row " << i << " series " << s;
        continue;
      }
      // Hundredths exactly; OUTPUT within the box's tenth of a percent.
      const double tolerance = s == 2 ? 0.05 : 0.005;
      EXPECT_NEAR(std::stod(f[2 + s]), TrendValue(s, trend.raw(i, s)), tolerance) << "row " << i << " series " << s;
    }
  }
  // The newest pass comes after the change to summer time, so its stamp must carry the new offset.
  EXPECT_NE(lines.back().find("+02:00"), std::string::npos);
}

TEST(TrendFiles, AFailedExportLeavesWhatWasThere) {
  Folder folder;
  TrendBuffer trend(4);
  trend.Append(0, Pass(1));
  const std::string old = folder / "old.csv";
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // its mode changes.
  std::ofstream(old) << "kept\n";
  chmod(old.c_str(), 0444);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {old, "the file is read-only"},
      {folder / "no-such-folder/trend.csv", "the file or its folder does not exist"},
      {"/proc/trend.csv", nullptr},  // a file system that takes no new file
      {folder / "", "it is a folder, not a file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ExportTrendCsv(trend, 0, c.path, error)) << c.path;
    // A null reason asks only that there is some message, not for its wording.
    if (c.reason) {
      EXPECT_EQ(error, c.reason) << c.path;
    }
    EXPECT_FALSE(error.empty()) << c.path;
  }
  EXPECT_EQ(Contents(old), "kept\n");
  // Only old.csv may be in the folder: a failed export leaves no partial or temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / ""), fs::directory_iterator()), 1);
}

TEST(PassRecorder, ReplacesTheFileThenAppendsOneRowPerPass) {
  InZone zone("UTC0");
  Folder folder;
  const std::string target = folder / "run.csv";
  std::ofstream(target) << "an older recording\n";
  // A link to the file: the file is replaced and the link stays.
  const std::string link = folder / "latest.csv";
  fs::create_symlink(target, link);
  PassRecorder recorder;
  std::string error;
  // The pair is a running clock and the wall clock, both in ms. The seconds column counts from the
  // first, so the pass at 6000 reads 1.000; its wall clock of 1'001'000 ms is 00:16:41.
  ASSERT_TRUE(recorder.Start(link, {5000, 1'000'000}, error)) << error;
  EXPECT_EQ(recorder.path(), fs::canonical(target).string());
  // The header is in the file as soon as Start returns, before any pass.
  EXPECT_EQ(Contents(target), CsvHeader());
  ASSERT_TRUE(recorder.Append({6000, 1'001'000}, Pass(2500, 2400, -100, 2200), error));
  ASSERT_TRUE(recorder.Append({7000, 1'002'000}, Pass(2500, std::nullopt, -100, 2200), error));
  recorder.Stop();
  EXPECT_FALSE(recorder.recording());
  EXPECT_TRUE(fs::is_symlink(link));
  const std::vector<std::string> lines = Lines(Contents(target));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "1970-01-01T00:16:41.000+00:00,1.000,25.00,24.00,19.6,22.00");
  EXPECT_EQ(lines[2], "1970-01-01T00:16:42.000+00:00,2.000,25.00,,19.6,22.00");
  EXPECT_FALSE(recorder.Append({8000, 1'003'000}, Pass(1), error));
}

// The child sends one byte down the pipe after each Append that succeeded, so the bytes read never
// exceed the rows written. Data handed to the kernel outlives a killed process, while rows held
// back in the process would be lost and show up as missing here.
TEST(PassRecorder, ARecordingKilledMidRunKeepsEveryRowWritten) {
  Folder folder;
  const std::string path = folder / "killed.csv";
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The recording program: rows as fast as it can, each reported once written.
    close(report[0]);
    PassRecorder recorder;
    std::string error;
    // The child leaves by _exit, so it does not run the exit handlers it inherited from the test
    // program; the code tells in the status which step failed.
    if (!recorder.Start(path, {}, error)) _exit(1);
    for (std::int64_t i = 1;; ++i) {
      if (!recorder.Append({i, i}, Pass(static_cast<std::int32_t>(i)), error)) _exit(2);
      const char one = 1;
      if (write(report[1], &one, 1) != 1) _exit(3);
    }
  }
  // With the parent's own write end open, read would wait for ever if the child ended early,
  // instead of returning 0.
  close(report[1]);
  long reported = 0;
  char buffer[256];
  while (reported < 2000) {
    const ssize_t n = read(report[0], buffer, sizeof buffer);
    if (n <= 0) break;
    reported += n;
  }
  kill(child, SIGKILL);
  int status = 0;
  // Once the child is reaped nothing writes to the file any more, so what is read below is final.
  waitpid(child, &status, 0);
  close(report[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the recording ended by itself: " << status;

  const std::vector<std::string> lines = Lines(Contents(path));
  // The header is taken off. More rows than reported are fine, since the child goes on until the
  // signal reaches it.
  ASSERT_GE(static_cast<long>(lines.size()) - 1, reported);
  EXPECT_EQ(lines[0] + "\r\n", CsvHeader());
  // Every row whole and in order; only the last may be cut short.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 6u) << lines[i];
    // Start had zero times and pass i has i ms, so line i must read i thousandths: a lost or
    // doubled row shifts all that follow.
    EXPECT_EQ(f[1], SecondsText(static_cast<std::int64_t>(i))) << lines[i];
  }
}

TEST(PassRecorder, AWriteErrorEndsTheRecordingAndKeepsTheRowsBefore) {
  Folder folder;
  const std::string path = folder / "full.csv";
  PassRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Start(path, {}, error)) << error;
  ASSERT_TRUE(recorder.Append({1, 1}, Pass(1), error));
  const auto written = static_cast<rlim_t>(fs::file_size(path));
  // The disk is full for this process beyond what is written now.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit full = old;
  // Only the soft limit is lowered; the hard one stays, so the process may raise it again
  // afterwards.
  full.rlim_cur = written + 10;
  // SIGXFSZ would end the test program by default; ignored, it lets the write fail with an error
  // the recorder can report.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  // The result is kept and checked after the limit is lifted, because the limit holds for every
  // file this process writes, test output sent to a file included.
  const bool appended = recorder.Append({2, 2}, Pass(2), error);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(appended);
  EXPECT_EQ(error, "the file is larger than the system allows");
  EXPECT_FALSE(recorder.recording());
  // The ten bytes of the second row that fitted are taken out again.
  EXPECT_EQ(static_cast<rlim_t>(fs::file_size(path)), written);
  const std::vector<std::string> lines = Lines(Contents(path));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[1])[1], "0.001");
}

// Rows at 0.1 s onto a disk of 8 KiB: the row that fills it is cut off by the
// disk and taken out again, so the recording ends on its last whole row.
TEST(PassRecorder, AFullDiskEndsTheRecordingOnAWholeRow) {
  kt246test::SmallDisk disk(8192);
  if (!disk.mounted()) GTEST_SKIP() << "no small disk: needs root to mount one";
  const std::string path = disk.path() + "/run.csv";
  PassRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Start(path, {}, error)) << error;
  std::int64_t rows = 0;
  // A row takes about 60 bytes, so 8 KiB are full long before 1000 rows; the bound only stops the
  // loop if the disk never fills. rows counts successful appends alone, not the one that hit the
  // end.
  while (rows < 1000 && recorder.Append({100 * (rows + 1), 100 * (rows + 1)}, Pass(2500, 2467, -100, 2200), error)) {
    ++rows;
  }
  EXPECT_EQ(error, "the disk is full");
  EXPECT_FALSE(recorder.recording());
  const std::string text = Contents(path);
  ASSERT_TRUE(text.ends_with("\r\n")) << text.substr(text.size() - 40);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(static_cast<std::int64_t>(lines.size()), rows + 1);
  for (std::int64_t i = 1; i <= rows; ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 6u) << lines[i];
    EXPECT_EQ(f[1], SecondsText(100 * i)) << lines[i];
  }
}

TEST(PassRecorder, ATargetThatTakesNoFileIsRefusedBeforeAnyRow) {
  Folder folder;
  const std::string readOnly = folder / "ro.csv";
  std::ofstream(readOnly) << "kept\n";
  chmod(readOnly.c_str(), 0444);
  for (const std::string& path : {readOnly, std::string("/proc/run.csv"), folder / ""}) {
    PassRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Start(path, {}, error)) << path;
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_FALSE(recorder.recording()) << path;
  }
  // The old text is still there, so Start must refuse the target before emptying it.
  EXPECT_EQ(Contents(readOnly), "kept\n");
}

}  // namespace
