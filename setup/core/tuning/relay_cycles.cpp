#include "relay_cycles.h"

#include <algorithm>
#include <cmath>


namespace tecset {
namespace {

// Each cycle must hold this many readings for its shape to be fitted.
constexpr std::size_t kFewestPerCycle = 12;
// The search for the dead time and time constant: a grid over the cycle's
// period, then golden sections about its best point, one parameter at a time.
constexpr int kDeadTimeSteps = 30, kTimeConstantSteps = 36, kRefineRounds = 4, kRefineSteps = 40;
constexpr double kLeastDeadTime = 0.005, kMostDeadTime = 0.6;          // of the period
// A time constant much longer than the cycle bends the cycle's runs too
// little to be told apart from a longer one: beyond this the fit says only
// that the plant's is at least as long.
constexpr double kLeastTimeConstant = 0.02, kMostTimeConstant = 20.0;  // of the period

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// What drove the plant: the relay's switches as the readings crossed the
// switching levels, and its two outputs in %.
struct RelayInput {
  struct Switch {
    double seconds;
    bool toHeat;
  };
  std::vector<Switch> switches;
  double heat = 0.0, cool = 0.0;
};

struct ModelFit {
  bool ok = false;
  FirstOrderModel model{};
  double squares = INFINITY;
};

// Solves the 3 x 3 system a x = b by elimination; false when it is singular.
bool Solve3(double a[3][3], double b[3], double x[3]) {
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 3; ++row) {
      if (std::abs(a[row][col]) > std::abs(a[pivot][col])) pivot = row;
    }
    if (!(std::abs(a[pivot][col]) > 1e-300)) return false;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (int row = col + 1; row < 3; ++row) {
      const double f = a[row][col] / a[col][col];
      for (int k = col; k < 3; ++k) a[row][k] -= f * a[col][k];
      b[row] -= f * b[col];
    }
  }
  for (int row = 2; row >= 0; --row) {
    double sum = b[row];
    for (int k = row + 1; k < 3; ++k) sum -= a[row][k] * x[k];
    x[row] = sum / a[row][row];
  }
  return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// The readings against the plant value = offset + gain x response +
// start x exp(-(t - t0) / timeConstant), where response is the relay's
// output, delayed by the dead time, through the first-order lag from 0 at
// t0. For one dead time and time constant the rest is linear least squares.
ModelFit FitFor(std::span<const TracePoint> readings, const RelayInput& input, double timeConstant, double deadTime) {
  ModelFit fit;
  const double t0 = readings.front().seconds;
  const auto levelAfter = [&](bool toHeat) { return toHeat ? input.heat : -input.cool; };
  // The output acting at t0, and the switches that act after it.
  std::size_t next = 0;
  while (next < input.switches.size() && input.switches[next].seconds + deadTime <= t0) ++next;
  double level = next > 0 ? levelAfter(input.switches[next - 1].toHeat)
                          : (input.switches.empty() ? 0.0 : -levelAfter(input.switches[0].toHeat));
  double now = t0, response = 0.0;
  double a[3][3] = {}, b[3] = {};
  for (const TracePoint& p : readings) {
    while (next < input.switches.size() && input.switches[next].seconds + deadTime <= p.seconds) {
      const double at = input.switches[next].seconds + deadTime;
      response = level + (response - level) * std::exp(-(at - now) / timeConstant);
      now = at;
      level = levelAfter(input.switches[next].toHeat);
      ++next;
    }
    response = level + (response - level) * std::exp(-(p.seconds - now) / timeConstant);
    now = p.seconds;
    const double basis[3] = {1.0, response, std::exp(-(p.seconds - t0) / timeConstant)};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) a[i][j] += basis[i] * basis[j];
      b[i] += basis[i] * p.value;
    }
  }
  double x[3];
  double aa[3][3], bb[3];
  std::copy(&a[0][0], &a[0][0] + 9, &aa[0][0]);
  std::copy(b, b + 3, bb);
  if (!Solve3(aa, bb, x)) return fit;
  // The squares left: sum (v - x.basis)^2 from the normal equations' sums.
  double squares = 0.0;
  for (const TracePoint& p : readings) squares += p.value * p.value;
  for (int i = 0; i < 3; ++i) {
    squares -= 2.0 * x[i] * b[i];
    for (int j = 0; j < 3; ++j) squares += x[i] * a[i][j] * x[j];
  }
  fit.ok = true;
  fit.model = {x[1], timeConstant, deadTime, false};
  fit.squares = squares;
  return fit;
}

// The dead time and time constant whose model fits the readings best.
ModelFit FitModel(std::span<const TracePoint> readings, const RelayInput& input, double period) {
  const double deadLow = kLeastDeadTime * period, deadHigh = kMostDeadTime * period;
  const double tauLow = std::log(kLeastTimeConstant * period), tauHigh = std::log(kMostTimeConstant * period);
  const auto evaluate = [&](double dead, double logTau) { return FitFor(readings, input, std::exp(logTau), dead); };
  ModelFit best;
  double bestDead = deadLow, bestLogTau = tauLow;
  for (int i = 0; i <= kDeadTimeSteps; ++i) {
    const double dead = deadLow + (deadHigh - deadLow) * i / kDeadTimeSteps;
    for (int j = 0; j <= kTimeConstantSteps; ++j) {
      const double logTau = tauLow + (tauHigh - tauLow) * j / kTimeConstantSteps;
      const ModelFit fit = evaluate(dead, logTau);
      if (fit.ok && fit.squares < best.squares) best = fit, bestDead = dead, bestLogTau = logTau;
    }
  }
  if (!best.ok) return best;
  // Golden sections along each parameter in turn, within a grid step either side.
  double deadStep = (deadHigh - deadLow) / kDeadTimeSteps, tauStep = (tauHigh - tauLow) / kTimeConstantSteps;
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  const auto section = [&](double from, double to, auto f) {
    double c = to - ratio * (to - from), d = from + ratio * (to - from);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < kRefineSteps; ++i) {
      if (fc < fd) {
        to = d, d = c, fd = fc;
        c = to - ratio * (to - from);
        fc = f(c);
      } else {
        from = c, c = d, fc = fd;
        d = from + ratio * (to - from);
        fd = f(d);
      }
    }
    return (from + to) / 2.0;
  };
  for (int round = 0; round < kRefineRounds; ++round) {
    bestDead = section(std::max(deadLow, bestDead - deadStep), std::min(deadHigh, bestDead + deadStep),
                       [&](double dead) { return evaluate(dead, bestLogTau).squares; });
    bestLogTau = section(std::max(tauLow, bestLogTau - tauStep), std::min(tauHigh, bestLogTau + tauStep),
                         [&](double logTau) { return evaluate(bestDead, logTau).squares; });
    deadStep /= 2.0;
    tauStep /= 2.0;
  }
  ModelFit refined = evaluate(bestDead, bestLogTau);
  if (!(refined.ok && refined.squares <= best.squares)) refined = best;
  refined.model.longTimeConstant = std::log(refined.model.timeConstant) >= tauHigh - 1e-3;
  return refined;
}

}  // namespace

UltimatePoint UltimateOf(const FirstOrderModel& model) {
  if (!(model.deadTime > 0.0) || !(model.gain > 0.0)) return {INFINITY, 0.0};
  // The phase lag atan(w T) + w L grows with w and passes pi before pi / L.
  double low = 0.0, high = M_PI / model.deadTime;
  for (int i = 0; i < 200; ++i) {
    const double middle = (low + high) / 2.0;
    (std::atan(middle * model.timeConstant) + middle * model.deadTime < M_PI ? low : high) = middle;
  }
  const double w = (low + high) / 2.0;
  return {std::hypot(1.0, w * model.timeConstant) / model.gain, 2.0 * M_PI / w};
}

RelayCycles::RelayCycles(double halfBand, bool rising) : halfBand_(halfBand), lookingForUp_(rising) {}

void RelayCycles::Feed(double seconds, double deviation, std::optional<double> outputPercent) {
  const std::size_t i = readings_.size();
  readings_.push_back({seconds, deviation});
  outputs_.push_back(outputPercent);
  if (i == 0) return;
  const double level = lookingForUp_ ? halfBand_ : -halfBand_;
  const TracePoint& before = readings_[i - 1];
  const bool crossed = lookingForUp_ ? deviation >= level : deviation <= level;
  if (!crossed) {
    const bool farther = lookingForUp_ ? deviation < readings_[extreme_].value : deviation > readings_[extreme_].value;
    if (farther) extreme_ = i;
    return;
  }
  if (haveSwitch_) {
    events_.push_back({lookingForUp_ ? Kind::Low : Kind::High, extreme_, readings_[extreme_].seconds,
                       readings_[extreme_].value});
    ++peaks_;
  }
  const double share = (level - before.value) / (deviation - before.value);
  const double crossing = before.seconds + std::clamp(share, 0.0, 1.0) * (seconds - before.seconds);
  events_.push_back({lookingForUp_ ? Kind::Up : Kind::Down, i, crossing, deviation});
  lookingForUp_ = !lookingForUp_;
  halfStart_ = i;
  extreme_ = i;
  haveSwitch_ = true;
}

void RelayCycles::Restart() { firstEvent_ = events_.size(); }

std::vector<RelayCycles::Cycle> RelayCycles::Cycles() const {
  std::vector<Cycle> cycles;
  std::optional<std::size_t> up;
  std::optional<double> high, low;
  for (std::size_t e = firstEvent_; e < events_.size(); ++e) {
    const Event& event = events_[e];
    if (event.kind == Kind::High) high = event.value;
    if (event.kind == Kind::Low) low = event.value;
    if (event.kind != Kind::Up) continue;
    if (up && high && low) cycles.push_back({event.seconds - events_[*up].seconds, *high - *low});
    up = e;
    high.reset();
    low.reset();
  }
  return cycles;
}

std::span<const TracePoint> RelayCycles::CurrentHalf() const {
  return std::span<const TracePoint>(readings_).subspan(halfStart_);
}

std::optional<FirstOrderModel> RelayCycles::Identify(std::size_t count, double nominalHeat, double nominalCool,
                                                     std::string& problem) const {
  // The latest count whole cycles, from their first upward crossing to the
  // one after their last.
  std::vector<std::size_t> ups;
  for (std::size_t e = firstEvent_; e < events_.size(); ++e) {
    if (events_[e].kind == Kind::Up) ups.push_back(e);
  }
  if (count < 1 || ups.size() < count + 1) {
    problem = "too few whole cycles";
    return std::nullopt;
  }
  const Event& first = events_[ups[ups.size() - count - 1]];
  const Event& last = events_[ups.back()];
  const std::span<const TracePoint> window =
      std::span<const TracePoint>(readings_).subspan(first.index, last.index - first.index + 1);
  const double period = (last.seconds - first.seconds) / static_cast<double>(count);
  if (window.size() < kFewestPerCycle * count) {
    problem = "too few readings in each cycle: sample faster";
    return std::nullopt;
  }

  // The output's swing as it was read, or as the multipliers set it.
  std::vector<double> heats, cools;
  for (std::size_t i = first.index; i <= last.index; ++i) {
    if (!outputs_[i]) continue;
    if (*outputs_[i] > 0.0) heats.push_back(*outputs_[i]);
    if (*outputs_[i] < 0.0) cools.push_back(-*outputs_[i]);
  }
  RelayInput input;
  input.heat = heats.empty() ? nominalHeat : Median(heats);
  input.cool = cools.empty() ? nominalCool : Median(cools);
  for (const Event& event : events_) {
    if (event.kind == Kind::Up || event.kind == Kind::Down) input.switches.push_back({event.seconds, event.kind == Kind::Down});
  }

  const ModelFit fit = FitModel(window, input, period);
  if (!fit.ok || !(fit.model.gain > 0.0) || !(fit.model.deadTime > 0.0)) {
    problem = "the cycle does not fit a first-order plant with a dead time";
    return std::nullopt;
  }
  return fit.model;
}

}  // namespace tecset
