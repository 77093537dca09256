// The relay autotune. DEADBAND CONTROL is the relay around the set point:
// it saves every register it will touch, measures the noise, sets a CONTROL
// DEADBAND just above it and a small output swing by the side multipliers,
// and follows the limit cycle until at least four cycles agree (period and
// amplitude within 5 %). From the cycle it finds the plant's first-order-
// plus-dead-time model, the ultimate gain and period, and proposes settings;
// what it changed goes back in every ending.
//
// The caller makes the readings (TECSET through its sampling passes, kt246 in
// its own loop) and hands each one over; the autotune writes between them.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "relay_cycles.h"
#include "tuning_line.h"
#include "tuning_rule.h"
#include "tuning_units.h"

namespace tecset {

enum class TuneStatus {
  Running,
  Done,
  Limit,          // the reading left set point +- the limit, or crossed an alarm setting
  WrongWay,       // it moves away from the set point under full output
  Unreachable,    // under full output it stops short of the set point
  NoOscillation,  // no steady cycle within the peaks or the time allowed
  Noise,          // the noise leaves no room for a relay within the limit
  NoReading,
  LineFailure,
  Stopped,        // cancelled
  Refused,        // never started; nothing was changed
};

// "done", "limit", "wrong way", "unreachable", "no oscillation", "noise",
// "no reading", "line failure", "stopped", "refused"; "running".
const char* StatusWord(TuneStatus status);

struct AutotunePlan {
  std::optional<double> limit;  // degrees either side of the set point; 5 degC in the board's unit
  double timeLimit = 60 * 60.0;  // seconds
  double staleAfter = 8.2;      // seconds: two sample times and one time-out of the line
  std::size_t cycles = 4;       // that must agree
  double agreement = 0.05;      // each within this share of their mean
  std::size_t peaks = 20;       // at most, highs and lows together
};

struct AutotuneResult {
  FirstOrderModel model{};
  UltimatePoint ultimate{};
  ProposedSettings proposed;
  double relayPeriod = 0.0;     // s, the mean of the agreeing cycles
  double relayAmplitude = 0.0;  // degrees peak to peak
  double noise = 0.0;           // degrees, the readings' deviation before the relay
  double deadband = 0.0;        // degrees, the CONTROL DEADBAND the relay ran with
};

class RelayAutotune {
 public:
  explicit RelayAutotune(const AutotunePlan& plan);

  // Reads the registers it will touch, the set point in force, the unit,
  // OUTPUT ON/OFF and the alarm settings. Refused, with nothing written,
  // when the output is OFF or the reading lies beyond the limit or an alarm
  // setting; a line failure when a read failed.
  TuneStatus Start(TuningLine& line, double now);
  // One pass: TEMP and OUTPUT as read (raw), nothing for a read that failed;
  // lineDead when a read received nothing at all. Writes what the relay
  // needs next.
  TuneStatus Take(TuningLine& line, double now, std::optional<std::int32_t> tempRaw,
                  std::optional<std::int32_t> outputRaw, bool lineDead);
  // The clock alone: the time limit and readings that stopped coming.
  TuneStatus Check(double now);
  TuneStatus Stop();
  // Writes back every register changed, each as it was read; once only.
  // False when a write failed (the rest are not tried on a dead line).
  bool Restore(TuningLine& line);

  TuneStatus status() const { return status_; }
  const std::string& reason() const { return reason_; }
  // What it does now, for a window: "measuring the noise", "relay, 2 of 4 cycles".
  std::string Activity() const;
  const std::optional<AutotuneResult>& result() const { return result_; }
  TempUnit unit() const { return unit_; }
  double setPoint() const { return setPoint_; }
  bool restored() const { return touched_.empty(); }
  std::string restoreProblem() const;
  // The readings, seconds from the start.
  std::span<const TracePoint> trace() const { return trace_; }

 private:
  struct Saved {
    const char* caption;
    const char* readCode;
    const char* writeCode;
    std::int32_t raw = 0;
  };
  enum class Phase { Quiet, Kick, Relay, Ended };

  TuneStatus Finish(TuneStatus status, std::string reason);
  TuneStatus Fail(LineOutcome outcome, const std::string& what);
  bool Write(TuningLine& line, std::size_t saved, std::int32_t raw);
  bool BeyondLimit(double reading, std::string& why) const;
  TuneStatus StartRelay(TuningLine& line, double now, double deviation);
  TuneStatus FollowRelay(TuningLine& line, double now, double deviation, std::optional<double> output);
  // The current half of the cycle goes the wrong way (away) or stalls: more
  // output on that side, or the verdict when it is full already.
  TuneStatus Strengthen(TuningLine& line, double now, bool awayUnderFull);
  std::string UnreachableReason(bool heating, double reached) const;
  bool MovesAway() const;
  bool Stalls() const;
  double NoiseFloor() const;

  AutotunePlan plan_;
  TempUnit unit_ = TempUnit::DegF;
  double limit_ = 9.0;
  std::vector<Saved> saved_;
  std::set<std::size_t> touched_;  // saved registers written and not yet put back
  LineOutcome restoreOutcome_ = LineOutcome::Sound;
  double setPoint_ = 0.0;
  double lower_ = 0.0, upper_ = 0.0;
  std::string lowerName_, upperName_;
  Phase phase_ = Phase::Quiet;
  double start_ = 0.0;
  double lastFresh_ = 0.0;
  std::vector<TracePoint> trace_;
  std::vector<double> quiet_;
  std::vector<double> quietOutputs_;  // %
  double sigma_ = 0.0;
  double halfBand_ = 0.0;
  std::int32_t heat_ = 0, cool_ = 0;  // the multipliers in hundredths
  bool heatRaised_ = false, coolRaised_ = false;
  int kickPasses_ = 0;
  std::optional<RelayCycles> cycles_;
  double relayStart_ = 0.0;
  std::optional<double> firstMove_;  // seconds from the relay's start to the reading's first move
  double halfStart_ = 0.0;           // seconds: the current half began, or its swing changed
  bool halfRising_ = true;
  bool adapted_ = false;
  std::optional<AutotuneResult> result_;
  TuneStatus status_ = TuneStatus::Running;
  std::string reason_;
};

}  // namespace tecset
