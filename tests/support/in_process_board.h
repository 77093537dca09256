// kt246-sim's board (its registers, control law and plant) in the test's own
// process, on a simulated clock that the run's waits move on: a tuning run of
// an hour of the board's time takes a fraction of a second. Reads and writes
// answer as the simulator's would; a read or write can be made to fail, and
// a stop can be asked for at a moment of the board's time.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "register_file.h"
#include "tuning_line.h"
#include "tuning_run.h"

namespace kt246test {

class InProcessBoard : public tecset::TuningLine, public tecset::RunClock {
 public:
  explicit InProcessBoard(const kt246sim::PlantParameters& plant, kt246sim::Wiring wiring = kt246sim::Wiring::AsMarked,
                          std::uint64_t seed = 1)
      : registers_(Start(), {plant, seed, 1.0, wiring}) {}

  // Sets a register as a write would, without a frame; by its write code.
  void Set(const char* writeCode, std::int32_t raw) { registers_.write(writeCode, raw, At()); }
  std::int32_t Get(const char* readCode) { return *registers_.read(readCode, At()); }
  // Lets the board run for seconds.
  void Run(double seconds) { now_ += seconds; }

  tecset::LineReply Read(const char* readCode) override {
    if (dead()) return WaitOutTimeout();
    if (tempFailsFrom && now_ >= *tempFailsFrom && std::string(readCode) == "01") return {tecset::LineOutcome::Failed, 0};
    const auto value = registers_.read(readCode, At());
    return {value ? tecset::LineOutcome::Sound : tecset::LineOutcome::Failed, value.value_or(0)};
  }
  tecset::LineReply Write(const char* writeCode, std::int32_t raw) override {
    if (dead()) return WaitOutTimeout();
    writes.emplace_back(writeCode, raw);
    const auto value = registers_.write(writeCode, raw, At());
    return {value ? tecset::LineOutcome::Sound : tecset::LineOutcome::Failed, value.value_or(0)};
  }

  double Now() override { return now_; }
  bool WaitUntil(double seconds) override {
    if (seconds > now_) now_ = seconds;
    return !Stopping();
  }
  bool Stopping() override { return stopAt && now_ >= *stopAt; }

  // The line is dead from this moment of the board's time, until deadUntil.
  std::optional<double> deadFrom;
  double deadUntil = INFINITY;
  // Reads of TEMP fail (a reply that is no value) from this moment on.
  std::optional<double> tempFailsFrom;
  // A stop (Ctrl-C, Cancel) is asked for at this moment.
  std::optional<double> stopAt;
  // Every write made, in order: write code and value.
  std::vector<std::pair<std::string, std::int32_t>> writes;

 private:
  static kt246sim::Clock::time_point Start() { return kt246sim::Clock::time_point{}; }
  kt246sim::Clock::time_point At() const {
    return Start() + std::chrono::duration_cast<kt246sim::Clock::duration>(std::chrono::duration<double>(now_));
  }
  bool dead() const { return deadFrom && now_ >= *deadFrom && now_ < deadUntil; }
  // A transaction on a dead line costs the library's read time-out.
  tecset::LineReply WaitOutTimeout() {
    now_ += 4.2;
    return {tecset::LineOutcome::NoReply, 0};
  }

  kt246sim::RegisterFile registers_;
  double now_ = 0.0;
};

}  // namespace kt246test
