// The figures of a step response and the rule by which a reading counts as
// settled. Times are seconds from the step (or from the start of a wait),
// temperatures degrees of the board's unit.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace tecset {

struct TracePoint {
  double seconds;
  double value;
};

// Settled: the reading has stayed within target +- band for the whole hold
// time, counted from its last entry into the band; a reading that touches
// the band and leaves it again starts the count anew.
struct SettleRule {
  double band;  // degrees either side of the target
  double hold;  // seconds
};

// Feeds readings one by one and says when the rule is met, so that a run
// that is watched live and its figures computed afterwards agree.
class SettleTracker {
 public:
  SettleTracker(const SettleRule& rule, double target) : rule_(rule), target_(target) {}
  // True once the readings so far meet the rule; the readings after that
  // point change nothing.
  bool Feed(std::size_t index, const TracePoint& point);
  bool settled() const { return settled_; }
  // The first reading of the run inside the band, once settled.
  std::size_t entry() const { return entry_; }
  // The reading that completed the hold.
  std::size_t confirmed() const { return confirmed_; }
  // Whether a reading lies in the band: within band of the target, a
  // millionth of a degree allowed for the decimal readings' binary rounding.
  bool Inside(double value) const;

 private:
  SettleRule rule_;
  double target_;
  bool inBand_ = false;
  bool settled_ = false;
  std::size_t entry_ = 0;
  double entrySeconds_ = 0.0;
  std::size_t confirmed_ = 0;
};

struct StepFigures {
  bool settled = false;
  // From 10 % to 90 % of the step, the crossings interpolated between readings.
  std::optional<double> riseTime;
  // How far the reading went past the target, in degrees and in % of the
  // step: 0 when it never passed it.
  std::optional<double> overshoot;
  std::optional<double> overshootPercent;
  // When the reading was farthest past the target; none without overshoot.
  std::optional<double> peakTime;
  // The last entry into the band, counted only once the hold was met.
  std::optional<double> settlingTime;
  // Over the hold: the target less the mean reading, and the readings' mean
  // and standard deviation.
  std::optional<double> steadyStateError;
  std::optional<double> noiseMean;
  std::optional<double> noise;
  // The integral of |target - reading| over the whole trace, degree seconds.
  std::optional<double> iae;
};

// The figures of trace, a response to a step of the set point from `from`
// to `to`; without `from` (a wait on the set point) there is no step, and
// the rise, overshoot and peak do not exist. The trace ends where the run
// ended: at the reading that met the hold, or where it stopped.
StepFigures FiguresOfStep(std::span<const TracePoint> trace, std::optional<double> from, double to,
                          const SettleRule& rule);

}  // namespace tecset
