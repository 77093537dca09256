// The trend's files: comma-separated rows with a time stamp (ISO 8601 local
// time with its offset from UTC), the seconds since the start, and the four
// readings in the form's display precision; a failed reading is an empty
// field. "Export CSV" writes every pass the trend holds; a recording appends
// a row per pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "trend_buffer.h"

namespace tecset {

// The time of a sampling pass: on a clock that never steps back, counted
// from the clock's start, and the wall time that corresponds to it.
struct PassStamp {
  std::int64_t sinceStartMs = 0;
  std::int64_t wallMs = 0;  // since the epoch
};

// The trend's clock. Wall times follow from the wall time at the start, so
// a change of the system time never reorders the passes.
class PassClock {
 public:
  PassClock();
  PassStamp Now() const;
  std::int64_t startWallMs() const { return startWallMs_; }

 private:
  std::int64_t startSteadyMs_;
  std::int64_t startWallMs_;
};

using TrendRaws = std::array<std::optional<std::int32_t>, kTrendSeriesCount>;

// The readings of a pass in series order.
TrendRaws TrendRawsOf(const PassReadings& readings);

// "2025-03-30T01:59:59.900+01:00": local time, milliseconds, offset.
std::string IsoLocalTime(std::int64_t wallMs);
// "12.300": milliseconds as seconds.
std::string SecondsText(std::int64_t ms);

// "time,seconds,SET,TEMP1,POWER,TEMP2" and CR LF.
std::string CsvHeader();
std::string CsvRow(std::int64_t wallMs, std::int64_t seconds, const TrendRaws& raws);

// Writes the header and every pass held, oldest first, seconds counted from
// the trend's start; the file replaces path only once complete.
bool ExportTrendCsv(const TrendBuffer& buffer, std::int64_t startWallMs, const std::string& path,
                    std::string& error);

}  // namespace tecset
