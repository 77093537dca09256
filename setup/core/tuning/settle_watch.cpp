/*
 * Turns a stream of readings into one final status. Take gives each reading to the tracker, then
 * to the noise test, and falls through to Check for the clock's limits. Every ending goes through
 * Finish, whose callers first test for Running, so the first ending stands. The trace spans the
 * whole run, while trackedFrom_ marks where the present target's readings begin. Begin must come
 * before the first reading, because it creates the tracker that Take uses.
 */
#include "settle_watch.h"

#include <cmath>
#include <cstdio>

#include "noise.h"

namespace tecset {
namespace {

// The noise is judged over the hold time's readings, and at least this many.
constexpr std::size_t kNoiseReadings = 10;

std::string Format(const char* format, double a, double b = 0.0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

const char* StatusWord(StepStatus status) {
  switch (status) {
    case StepStatus::Running: return "running";
    case StepStatus::Settled: return "settled";
    case StepStatus::NotSettled: return "not settled";
    case StepStatus::Noise: return "noise";
    case StepStatus::NoReading: return "no reading";
    case StepStatus::LineFailure: return "line failure";
    case StepStatus::Stopped: return "stopped";
    case StepStatus::Refused: return "refused";
  }
  return "running";
}

SettleWatch::SettleWatch(const WatchRule& rule, TempUnit unit) : rule_(rule), unit_(unit) {}

void SettleWatch::Begin(double now, double target) {
  start_ = now;
  target_ = target;
  // The start counts as a fresh reading: with staleAfter at 8.2 s, a run that never gets a reading
  // ends once more than 8.2 s have passed.
  lastFresh_ = 0.0;
  trace_.clear();
  tracker_.emplace(rule_.settle, target);
  trackedFrom_ = 0;
  status_ = StepStatus::Running;
  reason_.clear();
}

// An unchanged target returns early, so repeated calls do not restart the hold. The trace and the
// start time stay, so the time limit runs on.
void SettleWatch::Retarget(double target) {
  if (target == target_) return;
  target_ = target;
  tracker_.emplace(rule_.settle, target);
  trackedFrom_ = trace_.size();
}

StepStatus SettleWatch::Take(double now, std::optional<double> reading, bool lineDead) {
  if (status_ != StepStatus::Running) return status_;
  if (lineDead) {
    Finish(StepStatus::LineFailure, "no reply from the board: the line is dead");
    return status_;
  }
  if (reading) {
    const double seconds = Elapsed(now);
    lastFresh_ = seconds;
    trace_.push_back({seconds, *reading});
    // The tracker counts from trackedFrom_: with 20 there, reading 25 is fed as 5, and the offset
    // is added back to find the entry's time, which still runs from Begin.
    if (tracker_->Feed(trace_.size() - 1 - trackedFrom_, trace_.back())) {
      const double entry = trace_[trackedFrom_ + tracker_->entry()].seconds;
      Finish(StepStatus::Settled, Format("settled within \u00b1%.2f ", rule_.settle.band) + UnitSymbol(unit_) +
                                      Format(" in %.1f s", entry));
      return status_;
    }
    double sigma = 0.0;
    if (NoiseTooWide(sigma)) {
      Finish(StepStatus::Noise, Format("noise \u03c3 = %.3f ", sigma) + UnitSymbol(unit_) + " is wider than the band");
      return status_;
    }
  }
  return Check(now);
}

StepStatus SettleWatch::Check(double now) {
  if (status_ != StepStatus::Running) return status_;
  const double seconds = Elapsed(now);
  // Staleness is tested first, so it gives the reason when both limits have passed.
  if (seconds - lastFresh_ > rule_.staleAfter) {
    Finish(StepStatus::NoReading, Format("no reading since %.1f s", lastFresh_));
  } else if (seconds >= rule_.timeLimit) {
    Finish(StepStatus::NotSettled, Format("not settled within the time limit of %.0f s", rule_.timeLimit));
  }
  return status_;
}

StepStatus SettleWatch::Stop(double /*now*/) {
  if (status_ == StepStatus::Running) Finish(StepStatus::Stopped, "stopped by the user");
  return status_;
}

void SettleWatch::End(StepStatus status, std::string reason) {
  if (status_ == StepStatus::Running) Finish(status, std::move(reason));
}

void SettleWatch::Finish(StepStatus status, std::string reason) {
  status_ = status;
  reason_ = std::move(reason);
}

// Noise that would never let the readings stay in the band: judged only once
// the readings hover about the target (their mean within the band), and on
// second differences, so that a response still on its way is not noise.
bool SettleWatch::NoiseTooWide(double& sigma) const {
  const std::size_t tracked = trace_.size() - trackedFrom_;
  if (tracked < kNoiseReadings) return false;
  const double newest = trace_.back().seconds;
  // The window starts at the last ten readings and grows back over the hold time, but not past
  // trackedFrom_. With a 30 s hold and readings 2 s apart it takes 16.
  std::size_t first = trace_.size() - kNoiseReadings;
  while (first > trackedFrom_ && newest - trace_[first - 1].seconds <= rule_.settle.hold) --first;
  std::vector<double> values;
  for (std::size_t i = first; i < trace_.size(); ++i) values.push_back(trace_[i].value);
  if (std::abs(MeanAndDeviation(values).mean - target_) > rule_.settle.band) return false;
  sigma = NoiseSigma(values);
  return sigma > rule_.settle.band;
}

}  // namespace tecset
