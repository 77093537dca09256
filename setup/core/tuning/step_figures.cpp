/*
 * Decides when readings have settled and computes the figures of a recorded trace. FiguresOfStep
 * replays the trace through SettleTracker, then uses the tracker's entry and confirmed indices to
 * pick out the hold's readings for the mean, deviation and steady-state error. Rise and overshoot
 * need a starting value; the error integral needs only the trace.
 */
#include "step_figures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "noise.h"

namespace tecset {
namespace {

constexpr double kRoundingAllowance = 1e-6;  // degrees

// The first time the reading reaches level going the step's way, between the
// reading before and the one that reached it; nothing when it never does.
std::optional<double> Crossing(std::span<const TracePoint> trace, double level, double direction) {
  for (std::size_t i = 0; i < trace.size(); ++i) {
    // Multiplying by direction lets one test serve both ways: falling to 24.5, a reading of 24.4
    // gives -1 * -0.1 = 0.1, so the level is reached.
    if (direction * (trace[i].value - level) < -kRoundingAllowance) continue;
    if (i == 0) return trace[0].seconds;
    const TracePoint& a = trace[i - 1];
    const TracePoint& b = trace[i];
    // The earlier reading fell short by more than the allowance, so the two values differ and the
    // divisor is not zero. A reading accepted just short of the level gives a share above 1, hence
    // the clamp.
    const double share = (level - a.value) / (b.value - a.value);
    return a.seconds + std::clamp(share, 0.0, 1.0) * (b.seconds - a.seconds);
  }
  return std::nullopt;
}

}  // namespace

bool SettleTracker::Inside(double value) const { return std::abs(value - target_) <= rule_.band + kRoundingAllowance; }

bool SettleTracker::Feed(std::size_t index, const TracePoint& point) {
  if (settled_) return true;
  if (!Inside(point.value)) {
    inBand_ = false;
    return false;
  }
  if (!inBand_) {
    inBand_ = true;
    entry_ = index;
    entrySeconds_ = point.seconds;
  }
  // Requiring a later index means that even a hold of zero takes two readings.
  if (point.seconds - entrySeconds_ >= rule_.hold - kRoundingAllowance && index > entry_) {
    settled_ = true;
    confirmed_ = index;
  }
  return settled_;
}

StepFigures FiguresOfStep(std::span<const TracePoint> trace, std::optional<double> from, double to,
                          const SettleRule& rule) {
  StepFigures figures;
  if (trace.empty()) return figures;

  // A step of zero is left out, as it has no direction and the percentage would divide by zero.
  if (from && *from != to) {
    const double step = to - *from;
    const double direction = step > 0 ? 1.0 : -1.0;
    const auto t10 = Crossing(trace, *from + 0.1 * step, direction);
    const auto t90 = Crossing(trace, *from + 0.9 * step, direction);
    if (t10 && t90) figures.riseTime = *t90 - *t10;
    double farthest = 0.0;
    for (const TracePoint& point : trace) {
      const double past = direction * (point.value - to);
      // Only a clear increase moves the peak, so equal peaks keep the earliest time.
      if (past > farthest + kRoundingAllowance) {
        farthest = past;
        figures.peakTime = point.seconds;
      }
    }
    figures.overshoot = farthest;
    figures.overshootPercent = farthest / std::abs(step) * 100.0;
  }

  SettleTracker tracker(rule, to);
  for (std::size_t i = 0; i < trace.size() && !tracker.Feed(i, trace[i]); ++i) {
  }
  if (tracker.settled()) {
    figures.settled = true;
    figures.settlingTime = trace[tracker.entry()].seconds;
    std::vector<double> hold;
    for (std::size_t i = tracker.entry(); i <= tracker.confirmed(); ++i) hold.push_back(trace[i].value);
    const MeanDeviation held = MeanAndDeviation(hold);
    figures.noiseMean = held.mean;
    figures.noise = held.deviation;
    figures.steadyStateError = to - held.mean;
  }

  // Trapezoids over the absolute error: errors of 1.0 and 0.5 taken 2 s apart add 1.5.
  double area = 0.0;
  for (std::size_t i = 1; i < trace.size(); ++i) {
    const double dt = trace[i].seconds - trace[i - 1].seconds;
    area += dt * (std::abs(to - trace[i].value) + std::abs(to - trace[i - 1].value)) / 2.0;
  }
  figures.iae = area;
  return figures;
}

}  // namespace tecset
