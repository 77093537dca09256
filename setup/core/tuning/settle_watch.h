// A response watched live, reading by reading: it ends settled by the rule
// of step_figures.h, or stopped by the time limit, by noise wider than the
// band, by readings that no longer come, by a dead line, or by the user.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "step_figures.h"
#include "tuning_units.h"

namespace tecset {

enum class StepStatus {
  Running,
  Settled,
  NotSettled,   // the time limit passed first
  Noise,        // the noise is wider than the band: it would never settle
  NoReading,    // no sound reading for longer than readings can take
  LineFailure,  // a transaction received nothing at all
  Stopped,      // by the user
  Refused,      // never started; nothing was changed
};

// The status as the command line's JSON names it: "settled", "not settled",
// "noise", "no reading", "line failure", "stopped", "refused"; "running".
const char* StatusWord(StepStatus status);

struct WatchRule {
  SettleRule settle;
  double timeLimit;   // seconds from the start
  // Seconds without a sound reading after which the run stops: two sample
  // times and one time-out of the line.
  double staleAfter;
};

class SettleWatch {
 public:
  SettleWatch(const WatchRule& rule, TempUnit unit);

  // Starts the watch at now (seconds on the caller's clock) on target.
  void Begin(double now, double target);
  // One reading, or nothing when it could not be read; lineDead when the
  // read received nothing at all. Once the watch has ended it stays ended.
  StepStatus Take(double now, std::optional<double> reading, bool lineDead);
  // The set point in force moved (a wait follows it): the band's count
  // starts anew around the new target.
  void Retarget(double target);
  // The clock alone: the time limit and readings that stopped coming.
  StepStatus Check(double now);
  StepStatus Stop(double now);
  // Ends the watch with a status of the caller's (a failed start).
  void End(StepStatus status, std::string reason);

  StepStatus status() const { return status_; }
  // Why it ended, in words: "settled within +-0.10 °C in 48.2 s",
  // "noise σ = 0.120 °C is wider than the band", "no reading since 31.2 s".
  const std::string& reason() const { return reason_; }
  double target() const { return target_; }
  // The readings taken, in seconds from the start.
  std::span<const TracePoint> trace() const { return trace_; }
  const WatchRule& rule() const { return rule_; }
  TempUnit unit() const { return unit_; }
  // Seconds from the start on the caller's clock.
  double Elapsed(double now) const { return now - start_; }

 private:
  void Finish(StepStatus status, std::string reason);
  bool NoiseTooWide(double& sigma) const;

  WatchRule rule_;
  TempUnit unit_;
  double start_ = 0.0;
  double target_ = 0.0;
  double lastFresh_ = 0.0;  // seconds from the start
  std::vector<TracePoint> trace_;
  std::optional<SettleTracker> tracker_;
  std::size_t trackedFrom_ = 0;  // the first reading the tracker was fed
  StepStatus status_ = StepStatus::Running;
  std::string reason_;
};

}  // namespace tecset
