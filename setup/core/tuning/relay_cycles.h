// The limit cycle of a relay with hysteresis, read from the readings: where
// the reading crosses the switching levels +-halfBand about the set point,
// its peaks between the crossings, the whole cycles, and the first-order-
// plus-dead-time model that makes the same cycle.
//
// The model is fitted to the whole of the latest cycles at once: the relay's
// output as it switched (where the reading crossed the levels), delayed by a
// dead time and passed through a first-order lag, must give the readings.
// This holds however asymmetric the cycle is and however far its wave is
// from the sine that a describing function takes it for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "step_figures.h"

namespace tecset {

struct FirstOrderModel {
  double gain;          // degrees per % of output
  double timeConstant;  // s
  double deadTime;      // s
  // The cycle is too short to tell the time constant: the plant's is at
  // least this long, and the gain at least this large (their ratio holds).
  bool longTimeConstant = false;
};

// The proportional gain (% per degree) at which the model's loop oscillates
// and the period of that oscillation: where its phase reaches -180 degrees.
struct UltimatePoint {
  double gain;
  double period;
};
UltimatePoint UltimateOf(const FirstOrderModel& model);

class RelayCycles {
 public:
  enum class Kind { Up, High, Down, Low };
  struct Event {
    Kind kind;
    std::size_t index;  // of the reading: the one that crossed, or the peak
    double seconds;     // the crossing interpolated, or the peak's reading
    double value;
  };
  struct Cycle {
    double period;     // from one upward crossing to the next
    double amplitude;  // peak to peak
  };

  // halfBand: the relay switches at set point +- halfBand; rising: the
  // reading is heading up (the relay heats) when the watch begins.
  RelayCycles(double halfBand, bool rising);

  // One reading, relative to the set point, with the output read with it.
  void Feed(double seconds, double deviation, std::optional<double> outputPercent);
  // Forgets the cycles so far (the relay's swing changed): only what comes
  // after counts.
  void Restart();

  bool rising() const { return lookingForUp_; }
  std::size_t peaks() const { return peaks_; }
  // Whole cycles since the last restart, oldest first.
  std::vector<Cycle> Cycles() const;
  // The readings since the last switch (the current half of the cycle).
  std::span<const TracePoint> CurrentHalf() const;
  std::span<const TracePoint> readings() const { return readings_; }

  // The model from the latest count whole cycles; nothing, with the reason,
  // when they do not give one (too few readings in a rise or a fall to fit).
  std::optional<FirstOrderModel> Identify(std::size_t count, double nominalHeat, double nominalCool,
                                          std::string& problem) const;

 private:
  double halfBand_;
  bool lookingForUp_;
  std::vector<TracePoint> readings_;
  std::vector<std::optional<double>> outputs_;
  std::vector<Event> events_;
  std::size_t firstEvent_ = 0;   // the first event since the last restart
  std::size_t halfStart_ = 0;    // the first reading of the current half
  std::size_t extreme_ = 0;      // the farthest reading of the current half
  bool haveSwitch_ = false;      // a crossing has been seen: the half has a peak to find
  std::size_t peaks_ = 0;
};

}  // namespace tecset
