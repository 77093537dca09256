// What the trend benchmarks share: a day of sampling at 0.1 s (the set
// point steps every half hour, TEMP follows with a first-order lag and some
// noise, OUTPUT from a proportional law, INPUT 2 drifts; every 997th TEMP
// read fails), the process's resident memory, frames timed one by one, and
// main on Qt's offscreen platform.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <vector>
#include <cstdint>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "trend_buffer.h"

namespace trendbench {

inline constexpr std::size_t kDayAtFastest = 864'000;  // 24 h at 0.1 s
inline constexpr std::int64_t kPeriodMs = 100;

inline tecset::PassReadings SettlingPass(std::size_t i) {
  static double temp = 2200;
  static std::uint32_t noise = 1;
  const std::int32_t setPoints[] = {2500, 3000, 1800, 2500, 3500, 2000};
  const std::int32_t set = setPoints[(i / 18'000) % 6];
  temp += (set - temp) * (0.1 / 20.0);
  noise = noise * 1664525u + 1013904223u;
  const double jitter = static_cast<double>(noise >> 24) / 64.0 - 2.0;
  tecset::PassReadings p;
  const auto t = static_cast<std::int32_t>(std::lround(temp + jitter));
  p.raw[0] = i % 997 == 0 ? std::nullopt : std::optional<std::int32_t>(t);        // "01" TEMP
  p.raw[1] = static_cast<std::int32_t>(std::lround(std::clamp((temp - set) * 0.5, -511.0, 511.0)));  // "02"
  p.raw[2] = set;                                                                                  // "03"
  p.raw[3] = static_cast<std::int32_t>(2200 + 50 * std::sin(static_cast<double>(i) / 36'000.0));   // "06"
  p.raw[4] = 0;
  p.raw[5] = 0;
  return p;
}

inline void FillDay(tecset::TrendBuffer& trend, std::size_t passes = kDayAtFastest) {
  for (std::size_t i = 0; i < passes; ++i) trend.Append(static_cast<std::int64_t>(i) * kPeriodMs, SettlingPass(i));
}

// Resident memory of this process, in MB.
inline double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Times each frame on its own: the run's time is the frames', and its
// median_ms counter their median.
class FrameTimes {
 public:
  template <typename Frame>
  void Time(benchmark::State& state, Frame frame) {
    QElapsedTimer timer;
    timer.start();
    frame();
    frames_.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    state.SetIterationTime(frames_.back() / 1e3);
  }
  void Report(benchmark::State& state) {
    std::sort(frames_.begin(), frames_.end());
    state.counters["median_ms"] = frames_.empty() ? 0 : frames_[frames_.size() / 2];
  }

 private:
  std::vector<double> frames_;
};

inline int RunOffscreen(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace trendbench
