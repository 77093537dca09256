// kt246 watch: TEMP, SET TEMP and OUTPUT once per interval, as the setup
// program's sampling shows them, as text or as CSV.
#include <time.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "commands.h"
#include "port_session.h"

namespace kt246tool {
namespace {

constexpr const char* kUsage =
    "usage: kt246 [-p PORT] [--raw] watch [-n COUNT] [-i SECONDS] [--timestamps] [--csv]\n"
    "  Reads TEMP, SET TEMP and OUTPUT every SECONDS (default 1, fractions allowed,\n"
    "  at least 0.1) until Ctrl-C, or COUNT times. --timestamps starts each row with\n"
    "  its ISO 8601 time; --csv prints a header and comma-separated rows. A read that\n"
    "  fails shows as -- (an empty field in CSV), the watch goes on, and it ends\n"
    "  with the status of a failed transaction.\n";

using Clock = std::chrono::steady_clock;
// Both limits are also written out in the error text of parseOptions, and this one in kUsage too;
// change them together.
constexpr double kShortestInterval = 0.1;
constexpr double kLongestInterval = 86400;
constexpr std::size_t kColumnWidth = 6;  // the form's "%6.2f" and "%6.1f"

// The live readings of a row, in the order of their columns.
constexpr const char* kReadCodes[] = {"01", "03", "02"};

struct WatchOptions {
  long count = -1;  // -1: until stopped
  std::chrono::microseconds interval{1'000'000};
  bool timestamps = false;
  bool csv = false;
};

// The whole text must be one finite number. The end check rejects "1s", where parsing stops at the
// s, and isfinite rejects "inf" and "nan", which from_chars accepts.
std::optional<double> seconds(const std::string& text) {
  double value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || problem != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// "2.5" fails because parsing stops at the point, "0" and "-3" fail the lower limit, and a number
// too large for long comes back as a problem from from_chars.
std::optional<long> wholeCount(const std::string& text) {
  long value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || problem != std::errc{} || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

// Nothing, with a message in error, when the options are wrong.
std::optional<WatchOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
  WatchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "-n" || arg == "-i";
    // This check is what lets the branches below use args[++i] without running past the end. The
    // next argument is taken as the value whatever it looks like, so "-n --csv" fails as a bad
    // COUNT.
    if (takesValue && i + 1 == args.size()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    if (arg == "-n") {
      const auto count = wholeCount(args[++i]);
      if (!count) {
        error = "COUNT must be a whole number of at least 1, not \"" + args[i] + "\"";
        return std::nullopt;
      }
      options.count = *count;
    } else if (arg == "-i") {
      const auto interval = seconds(args[++i]);
      if (!interval || *interval < kShortestInterval || *interval > kLongestInterval) {
        error = "SECONDS must be a number from 0.1 to 86400, not \"" + args[i] + "\"";
        return std::nullopt;
      }
      // Rounds to the nearest microsecond rather than cutting off, as a decimal fraction may be
      // held slightly too low: 0.25 gives 250000.
      options.interval = std::chrono::microseconds(std::llround(*interval * 1e6));
    } else if (arg == "--timestamps") {
      options.timestamps = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else {
      error = "watch does not take \"" + arg + "\"";
      return std::nullopt;
    }
  }
  return options;
}

// Pads on the left so that the text columns line up: "--" gets four spaces, and text of six
// characters or more is left as it is.
std::string padded(const std::string& text) {
  return text.size() < kColumnWidth ? std::string(kColumnWidth - text.size(), ' ') + text : text;
}

void printHeader(const std::vector<Target>& columns, const WatchOptions& options) {
  std::string header = options.timestamps ? "time" : "";
  for (const Target& column : columns) header += (header.empty() ? "" : ",") + tecset::RegisterName(*column.row);
  std::printf("%s\n", header.c_str());
}

// The values must be in the order of columns and as many, since both are read with the same index.
// An empty value is a failed read.
void printRow(const std::vector<Target>& columns, const std::vector<std::optional<std::int32_t>>& values,
              const std::string& time, const WatchOptions& options, bool raw) {
  std::string row = options.timestamps ? time : "";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string value = values[i] ? valueText(columns[i], *values[i], raw) : "";
    if (options.csv) {
      // The comma depends on the index, not on whether the row is still empty. If the first read
      // fails without --timestamps, the row is empty at the second column but still needs its
      // comma, or the later values would move one column left.
      row += (i == 0 && !options.timestamps ? "" : ",") + value;
    } else {
      row += (row.empty() ? "" : "  ") + std::string(columns[i].row->caption) + " " +
             padded(values[i] ? value : "--");
    }
  }
  std::printf("%s\n", row.c_str());
  // Output to a pipe or file is normally held back in a buffer; flushing lets a reader see each
  // row as it is taken.
  std::fflush(stdout);
}

int run(const Invocation& call) {
  std::string error;
  const auto options = parseOptions(call.operands, error);
  if (!options) return usageError(error, kUsage);
  std::vector<Target> columns;
  // Each code in kReadCodes must have a row in the register table, because printHeader and
  // printRow dereference it.
  for (const char* code : kReadCodes) columns.push_back(Target{code, tecset::FindByCode(code, tecset::CodeRole::Read)});

  if (!openPort(call.port)) return kLinkFailed;
  if (options->csv) printHeader(columns, *options);
  bool allSound = true;
  auto next = Clock::now();
  // A count of -1 keeps the first test true, so the loop has no end of its own; with 3 it makes
  // passes 0, 1 and 2.
  for (long pass = 0; options->count < 0 || pass < options->count; ++pass) {
    // A pass that took longer than the interval is followed at once.
    std::this_thread::sleep_until(next);
    // Counted from the moment this pass starts, not from the previous due time, so delays are not
    // made up by a burst of reads. With a 1 s interval and a pass of 1.4 s, the next pass starts
    // at once and sets its successor 1 s after its own start.
    next = Clock::now() + options->interval;
    // Taken before the reads, so the stamp marks the start of the row. The pacing uses the steady
    // clock instead, which a change of the system time does not disturb.
    const std::string time = isoTime(std::chrono::system_clock::now());
    std::vector<std::optional<std::int32_t>> values;
    for (const Target& column : columns) {
      const int value = getcomval(column.code.c_str());
      // Asked right after each read, before the next getcomval, so that the verdict belongs to
      // this value.
      const bool sound = transactionSound("reading " + column.label());
      // One failed read keeps this false for the rest of the run, and the exit status is then
      // kLinkFailed even if later rows are complete.
      allSound = allSound && sound;
      values.push_back(sound ? std::optional<std::int32_t>(value) : std::nullopt);
    }
    printRow(columns, values, time, *options, call.raw);
  }
  closecom();
  return allSound ? kSucceeded : kLinkFailed;
}

}  // namespace

const Command kWatchCommand{"watch", "watch [-n COUNT] [-i SECONDS] [--timestamps] [--csv]",
                              "read TEMP, SET TEMP and OUTPUT once per interval", kUsage, run};

}  // namespace kt246tool
