/*
 * Turns the trend's passes into CSV text and writes a whole buffer to a file. Each row of an
 * export starts from one offset in milliseconds since the trend's start: added to the start's wall
 * time it gives the time stamp, and alone it gives the seconds column. Readings stay optional up
 * to the row, so a failed one keeps its comma. The export gathers rows in one string and stops at
 * the first file step that fails.
 */
#include "trend_csv.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "replacement_file.h"

namespace tecset {

namespace {

std::int64_t MsSinceEpoch(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
std::int64_t MsSinceEpoch(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Floor division, so that times before the epoch still get a proper clock time.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

PassClock::PassClock()
    : startSteadyMs_(MsSinceEpoch(std::chrono::steady_clock::now())),
      startWallMs_(MsSinceEpoch(std::chrono::system_clock::now())) {}

PassStamp PassClock::Now() const {
  const std::int64_t since = MsSinceEpoch(std::chrono::steady_clock::now()) - startSteadyMs_;
  // The wall time is derived from the steady time elapsed, not read again, so the two fields
  // always differ by startWallMs_.
  return {since, startWallMs_ + since};
}

TrendRaws TrendRawsOf(const PassReadings& readings) {
  TrendRaws raws;
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) raws[s] = readings.Of(kTrendSeries[s].readCode);
  return raws;
}

std::string IsoLocalTime(std::int64_t wallMs) {
  const std::int64_t seconds = FloorDiv(wallMs, 1000);
  // The floor keeps this within 0 to 999: -1 ms gives second -1 and 999 ms, where plain division
  // would leave -1.
  const auto ms = static_cast<int>(wallMs - seconds * 1000);
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return {};
  const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
  char text[96];
  // The sign is printed apart from the hours, which would lose it below one hour: -30 minutes
  // divides to 0 hours and prints as -00:30.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

std::string SecondsText(std::int64_t ms) {
  char text[32];
  const std::int64_t magnitude = ms < 0 ? -ms : ms;
  std::snprintf(text, sizeof text, "%s%lld.%03lld", ms < 0 ? "-" : "", static_cast<long long>(magnitude / 1000),
                static_cast<long long>(magnitude % 1000));
  return text;
}

std::string CsvHeader() {
  std::string row = "time,seconds";
  for (const TrendSeries& s : kTrendSeries) row += std::string(",") + s.column;
  return row + "\r\n";
}

std::string CsvRow(std::int64_t wallMs, std::int64_t seconds, const TrendRaws& raws) {
  std::string row = IsoLocalTime(wallMs) + "," + SecondsText(seconds);
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
    row += ',';
    if (raws[s]) row += TrendValueText(s, *raws[s]);
  }
  return row + "\r\n";
}

bool ExportTrendCsv(const TrendBuffer& buffer, std::int64_t startWallMs, const std::string& path,
                    std::string& error) {
  kt246files::ReplacementFile file;
  // Keeps the reason of a step that failed.
  const auto failed = [&error](const kt246files::FileResult& step) {
    error = kt246files::FileReason(step);
    return !step.ok();
  };
  if (failed(file.Open(path))) return false;
  // Written in blocks: a full trend is some 50 MB of text, never held at once.
  std::string block = CsvHeader();
  constexpr std::size_t kBlock = 1 << 16;
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    TrendRaws raws;
    for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
      if (buffer.present(i, s)) raws[s] = buffer.raw(i, s);
    }
    block += CsvRow(startWallMs + buffer.timeMs(i), buffer.timeMs(i), raws);
    // Checked after the row is added, so a block may pass 65536 bytes by less than one row.
    if (block.size() >= kBlock) {
      if (failed(file.Write(block))) return false;
      block.clear();
    }
  }
  // Writes what is left, the header alone for an empty trend; a failed write skips Commit.
  return !failed(file.Write(block)) && !failed(file.Commit());
}

}  // namespace tecset
