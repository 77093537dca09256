// The trend's ring of passes and its reduction to pixel columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "trend_buffer.h"
#include "trend_decimation.h"
#include "trend_fixture.h"

using coretest::Pass;
using namespace tecset;

namespace {

// The series in the order of Pass's arguments and of the CSV columns, which is not the order in
// which a pass reads them.
constexpr std::size_t kSet = 0, kTemp = 1, kOutput = 2, kInput2 = 3;

// A pass whose reads all failed still takes a place and keeps its time, so the gap has a position
// on the time axis. present tells a gap from a value; raw alone does not.
TEST(TrendBuffer, HoldsEachSeriesFromItsReadingAndAFailedReadAsAGap) {
  TrendBuffer trend(8);
  trend.Append(0, Pass(2500, 2410, -300, std::nullopt));
  trend.Append(100, Pass(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  ASSERT_EQ(trend.size(), 2u);
  EXPECT_EQ(trend.raw(0, kSet), 2500);
  EXPECT_EQ(trend.raw(0, kTemp), 2410);
  EXPECT_EQ(trend.raw(0, kOutput), -300);
  EXPECT_TRUE(trend.present(0, kOutput));
  EXPECT_FALSE(trend.present(0, kInput2));
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) EXPECT_FALSE(trend.present(1, s)) << s;
  EXPECT_EQ(trend.timeMs(1), 100);
}

// Ten passes into four places leave passes 6 to 9. Index 0 is the oldest pass held, so it moves on
// with each drop, while appended goes on counting all ten.
TEST(TrendBuffer, AFullRingDropsTheOldestPasses) {
  TrendBuffer trend(4);
  for (int i = 0; i < 10; ++i) trend.Append(i * 100, Pass(i));
  EXPECT_EQ(trend.size(), 4u);
  EXPECT_EQ(trend.appended(), 10u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(trend.timeMs(i), static_cast<std::int64_t>(600 + 100 * i)) << i;
    EXPECT_EQ(trend.raw(i, kTemp), static_cast<std::int32_t>(6 + i)) << i;
  }
  // The search runs over the wrapped ring in time order.
  struct {
    std::int64_t ms;
    std::size_t index;
  } cases[] = {{0, 0}, {600, 0}, {601, 1}, {800, 2}, {900, 3}, {901, 4}};
  // LowerBound gives the first pass at or after the time: 601 lies between 600 and 700 and gives
  // 1. A time after the newest pass gives 4, the size, which is no valid index.
  for (const auto& c : cases) EXPECT_EQ(trend.LowerBound(c.ms), c.index) << c.ms;
}

// The second pass is stored with the time of the one before, 1000 instead of 900. Times that never
// fall are what a search by time such as LowerBound relies on.
TEST(TrendBuffer, AClockThatStepsBackKeepsThePassesInOrder) {
  TrendBuffer trend(8);
  trend.Append(1000, Pass(1));
  trend.Append(900, Pass(2));
  EXPECT_EQ(trend.timeMs(1), 1000);
}

TEST(TrendBuffer, ALongStopOfSamplingBreaksTheLine) {
  // breaks[i] speaks of the step from pass i - 1 to pass i, so the first is false. No break is
  // expected for 3.5 s among steps of 1 s, nor for steady steps of 20 s, even right after a stop;
  // a step of about a minute after steps of 1 s is one.
  struct Case {
    const char* what;
    std::vector<std::int64_t> times;
    std::vector<bool> breaks;
  } cases[] = {
      {"steady passes", {0, 1000, 2000, 3000}, {false, false, false, false}},
      {"a stop of a minute", {0, 1000, 2000, 62000, 63000}, {false, false, false, true, false}},
      {"a pause around a transfer", {0, 1000, 4500, 5500}, {false, false, false, false}},
      {"a long sample time", {0, 20000, 40000, 60000}, {false, false, false, false}},
      {"a new sample time after a stop", {0, 1000, 60000, 80000, 100000}, {false, false, true, false, false}},
  };
  for (const Case& c : cases) {
    TrendBuffer trend(16);
    for (std::int64_t t : c.times) trend.Append(t, Pass(1));
    for (std::size_t i = 0; i < c.breaks.size(); ++i) EXPECT_EQ(trend.breakBefore(i), c.breaks[i]) << c.what << " " << i;
  }
}

// The columns computed the slow way: every pass looked at for every column.
std::vector<TrendColumn> SlowColumns(const TrendBuffer& trend, std::size_t s, std::int64_t from, std::int64_t to,
                                     int width) {
  // The window takes in from and leaves out to, so the column number stays below width: from 0 to
  // 3000 with 3 columns, a pass at 2000 falls into column 2000 * 3 / 3000 = 2.
  std::vector<TrendColumn> columns(width);
  // Carried from column to column, so a gap in a column without values opens the next one that has
  // some. It starts false and passes before the window are skipped, so a gap left of the window
  // does not count.
  bool gap = false;
  for (std::size_t i = 0; i < trend.size(); ++i) {
    const std::int64_t t = trend.timeMs(i);
    if (t < from || t >= to) continue;
    const auto c = static_cast<std::size_t>((t - from) * width / (to - from));
    if (trend.breakBefore(i)) gap = true;
    if (!trend.present(i, s)) {
      gap = true;
      continue;
    }
    const std::int32_t v = trend.raw(i, s);
    TrendColumn& col = columns[c];
    // The first value sets all four numbers and takes over the gap before it. A gap later in the
    // same column does not change openStart, and the next value clears it.
    if (!col.hasValues) col = {v, v, v, v, true, gap, false};
    col.min = std::min(col.min, v);
    col.max = std::max(col.max, v);
    col.last = v;
    gap = false;
  }
  return columns;
}

// Columns without values are compared by that alone, as their numbers mean nothing. A wrong size
// ends this check before the loop could run past the shorter vector.
void ExpectColumns(const std::vector<TrendColumn>& got, const std::vector<TrendColumn>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t c = 0; c < got.size(); ++c) {
    EXPECT_EQ(got[c].hasValues, want[c].hasValues) << what << " column " << c;
    if (!want[c].hasValues) continue;
    EXPECT_EQ(got[c].min, want[c].min) << what << " column " << c;
    EXPECT_EQ(got[c].max, want[c].max) << what << " column " << c;
    EXPECT_EQ(got[c].first, want[c].first) << what << " column " << c;
    EXPECT_EQ(got[c].last, want[c].last) << what << " column " << c;
    EXPECT_EQ(got[c].openStart, want[c].openStart) << what << " column " << c;
  }
}

TEST(TrendDecimation, EachColumnHoldsTheExtremesAndEndsOfItsPasses) {
  // A wrapped ring of noisy passes with failed reads and a stop of sampling;
  // windows wider and narrower than the passes, and one that cuts them.
  TrendBuffer trend(500);
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise on every
  // run.
  std::uint32_t noise = 12345;
  std::int64_t t = 0;
  for (int i = 0; i < 700; ++i) {
    noise = noise * 1103515245u + 12345u;
    const auto v = static_cast<std::int32_t>(noise >> 16) % 2000 - 1000;
    // Pass 600 comes a minute after pass 599: the times jump from 60000 to 120000, inside the
    // window from 55000 to 125000 below.
    t += i == 600 ? 60000 : 100;
    trend.Append(t, i % 37 == 5 ? Pass(v, std::nullopt, v, v) : i % 53 == 0 ? Pass(std::nullopt, v, v, std::nullopt)
                                                                            : Pass(v, v / 2, -v, v + 7));
  }
  struct Case {
    // The windows that end at t + 1 do so because the end is left out; with t the newest pass
    // would be missing. At 2000 columns each is about 55 ms wide, so with passes 100 ms apart many
    // stay empty.
    const char* what;
    std::int64_t from, to;
    int width;
  } cases[] = {
      {"everything, dense", trend.timeMs(0), t + 1, 64},
      {"a few wide columns, summed up from blocks", trend.timeMs(0), t + 1, 3},
      {"one column", 0, t + 1, 1},
      {"everything, sparse", trend.timeMs(0), t + 1, 2000},
      {"a cut across the stop", 55000, 125000, 300},
      {"an empty window", t + 1000, t + 5000, 50},
  };
  // One object serves all the windows, so values left over from a wider or fuller one would show
  // up as a difference.
  TrendColumns columns;
  for (const Case& c : cases) {
    DecimateTrend(trend, c.from, c.to, c.width, columns);
    for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
      ExpectColumns(columns[s], SlowColumns(trend, s, c.from, c.to, c.width), c.what);
    }
  }
}

TEST(TrendDecimation, ColumnsOfWholeBlocksKeepTheGapsAtTheirEdges) {
  // A column per block of a wrapped ring, so that columns are summed up from
  // the blocks' summaries: SET TEMP fails through a whole block, TEMP on the
  // last pass of every block, OUTPUT on the first pass of one.
  constexpr std::int64_t kBlock = TrendBuffer::kBlock;
  TrendBuffer trend(4 * kBlock);
  // Six blocks into a ring of four leave blocks 2 to 5, so column 0 at width 4 is block 2, the one
  // where SET TEMP fails throughout, and column 1 is block 3, whose first OUTPUT read fails.
  for (std::int64_t i = 0; i < 6 * kBlock; ++i) {
    const auto v = static_cast<std::int32_t>(i);
    const auto fails = [v](bool failed) { return failed ? std::nullopt : coretest::Reading(v); };
    trend.Append(i * 100, Pass(fails((i / kBlock) % 4 == 2), fails(i % kBlock == kBlock - 1), fails(i == 3 * kBlock),
                               fails(false)));
  }
  // The end lies one step of 100 ms after the newest pass, which makes the window exactly four
  // blocks long.
  const std::int64_t from = trend.timeMs(0), to = from + 4 * kBlock * 100;
  TrendColumns columns;
  // Widths 4, 2 and 1 give columns of whole blocks, 8 halves the blocks, and 5 puts column edges
  // inside them.
  for (const int width : {4, 2, 1, 8, 5}) {
    DecimateTrend(trend, from, to, width, columns);
    for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
      ExpectColumns(columns[s], SlowColumns(trend, s, from, to, width), "whole blocks");
    }
  }
  DecimateTrend(trend, from, to, 4, columns);
  EXPECT_FALSE(columns[kSet][0].hasValues);
  EXPECT_TRUE(columns[kSet][1].openStart) << "after a block of gaps";
  EXPECT_TRUE(columns[kTemp][1].openStart) << "after a gap that ends a block";
  EXPECT_TRUE(columns[kOutput][1].openStart) << "a block that begins with a gap";
  // INPUT 2 never fails and the passes are evenly spaced, so a block's edge by itself must not
  // open the line.
  EXPECT_FALSE(columns[kInput2][1].openStart);
}

TEST(TrendDecimation, AFailedReadOpensTheLineOfItsSeriesOnly) {
  TrendBuffer trend(8);
  trend.Append(0, Pass(100, 200, 300, 400));
  trend.Append(1000, Pass(101, std::nullopt, 301, 401));
  trend.Append(2000, Pass(102, 202, 302, 402));
  TrendColumns columns;
  // Three columns of 1000 ms hold one pass each, so the failed TEMP leaves column 1 empty and the
  // mark has to appear in column 2.
  DecimateTrend(trend, 0, 3000, 3, columns);
  EXPECT_FALSE(columns[kTemp][1].hasValues);
  EXPECT_TRUE(columns[kTemp][2].openStart);
  EXPECT_FALSE(columns[kSet][2].openStart);
  EXPECT_EQ(columns[kSet][2].first, 102);
}

}  // namespace
