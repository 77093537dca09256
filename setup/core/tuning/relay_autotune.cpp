#include "relay_autotune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "noise.h"

namespace tecset {
namespace {

constexpr double kDefaultLimitCelsius = 5.0;
constexpr std::size_t kQuietReadings = 20;  // before the relay, for the noise
// The relay switches this far above the noise: three deviations and the
// readings' last hundredth.
constexpr double kBandSigmas = 3.0;
constexpr double kResolution = 0.01;
constexpr double kDeadbandStep = 0.02;  // CONTROL DEADBAND counts fiftieths
constexpr std::int32_t kFirstSwing = 10;  // side multipliers in hundredths: 10 % of full output
constexpr std::int32_t kFullSwing = 100;
constexpr std::int32_t kLeastSwing = 2;
constexpr double kSaturated = 99.0;  // % of output: full, as OUTPUT reads it
// The swing is scaled once, after the first cycle, for a peak-to-peak
// amplitude of about 1 degC (at least twenty half bands, at most 0.4 limits).
constexpr double kTargetAmplitudeCelsius = 1.0;
constexpr double kTargetHalfBands = 20.0;
constexpr double kTargetLimitShare = 0.4;
constexpr double kKeepSwingLow = 0.6, kKeepSwingHigh = 1.6;
// The noise leaves no room for a relay when the half band passes this share of the limit.
constexpr double kNoiseLimitShare = 1.0 / 8.0;
constexpr std::size_t kRateReadings = 5;    // the readings of each slope compared
constexpr std::size_t kStallReadings = 20;  // the fewest of a half before it can stall
constexpr double kStallDelays = 3.0;        // and the responses' delays it must have lasted
constexpr double kStallProgressShare = 0.05;
constexpr double kKickBandSteps = 1.0;      // the kick moves the set point a band and a hundredth beyond the reading

constexpr std::size_t kControlType = 0, kHeatMultiplier = 1, kCoolMultiplier = 2, kControlDeadband = 3,
                      kFixedSetTemp = 4;
constexpr std::int32_t kDeadbandControl = 0;  // CONTROL TYPE's first item
constexpr std::int32_t kOutputOn = 1;         // OUTPUT ON/OFF: OFF, ON

std::string Format(const char* format, double a, double b = 0.0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The least-squares slope of points and its standard error for readings of deviation sigma.
std::pair<double, double> Slope(std::span<const TracePoint> points, double sigma) {
  double mt = 0, mv = 0;
  for (const TracePoint& p : points) mt += p.seconds, mv += p.value;
  mt /= static_cast<double>(points.size());
  mv /= static_cast<double>(points.size());
  double sxx = 0, sxy = 0;
  for (const TracePoint& p : points) {
    sxx += (p.seconds - mt) * (p.seconds - mt);
    sxy += (p.seconds - mt) * (p.value - mv);
  }
  if (!(sxx > 0.0)) return {0.0, INFINITY};
  return {sxy / sxx, sigma / std::sqrt(sxx)};
}

double MeanOver(std::span<const TracePoint> points, double from, double to, std::size_t& count) {
  double sum = 0.0;
  count = 0;
  for (const TracePoint& p : points) {
    if (p.seconds < from || p.seconds > to) continue;
    sum += p.value;
    ++count;
  }
  return count ? sum / static_cast<double>(count) : 0.0;
}

// The readings of the current half of the cycle since its swing last changed.
std::vector<TracePoint> HalfSince(std::span<const TracePoint> half, double since) {
  std::vector<TracePoint> points;
  for (const TracePoint& p : half) {
    if (p.seconds >= since) points.push_back(p);
  }
  return points;
}

}  // namespace

const char* StatusWord(TuneStatus status) {
  switch (status) {
    case TuneStatus::Running: return "running";
    case TuneStatus::Done: return "done";
    case TuneStatus::Limit: return "limit";
    case TuneStatus::WrongWay: return "wrong way";
    case TuneStatus::Unreachable: return "unreachable";
    case TuneStatus::NoOscillation: return "no oscillation";
    case TuneStatus::Noise: return "noise";
    case TuneStatus::NoReading: return "no reading";
    case TuneStatus::LineFailure: return "line failure";
    case TuneStatus::Stopped: return "stopped";
    case TuneStatus::Refused: return "refused";
  }
  return "running";
}

RelayAutotune::RelayAutotune(const AutotunePlan& plan) : plan_(plan) {
  for (const char* name : {"control-type", "heat-side-multiplier", "cool-side-multiplier", "control-deadband",
                           "fixed-set-temp"}) {
    const Register& row = RegisterRow(name);
    saved_.push_back({row.caption, row.readCode, row.writeCode});
  }
}

TuneStatus RelayAutotune::Finish(TuneStatus status, std::string reason) {
  if (status_ != TuneStatus::Running) return status_;
  status_ = status;
  reason_ = std::move(reason);
  phase_ = Phase::Ended;
  return status_;
}

TuneStatus RelayAutotune::Fail(LineOutcome outcome, const std::string& what) {
  return Finish(TuneStatus::LineFailure, what + ": " + OutcomeText(outcome));
}

TuneStatus RelayAutotune::Start(TuningLine& line, double now) {
  start_ = now;
  const auto read = [&](const char* name, std::int32_t& raw) {
    const LineReply reply = line.Read(RegisterRow(name).readCode);
    if (!reply.sound()) {
      Fail(reply.outcome, std::string("reading ") + RegisterRow(name).caption);
      return false;
    }
    raw = reply.raw;
    return true;
  };
  std::int32_t units = 0, output = 0, alarmType = 0, high = 0, low = 0, alarmSensor = 0, inForce = 0, temp = 0;
  if (!read("choose-degc-or-degf-units", units)) return status_;
  unit_ = UnitOfRaw(units);
  limit_ = plan_.limit.value_or(SpanInUnit(kDefaultLimitCelsius, unit_));
  for (Saved& saved : saved_) {
    const LineReply reply = line.Read(saved.readCode);
    if (!reply.sound()) return Fail(reply.outcome, std::string("reading ") + saved.caption);
    saved.raw = reply.raw;
  }
  if (!read("output-on-off", output) || !read("alarm-type", alarmType) || !read("high-alarm-setting", high) ||
      !read("low-alarm-setting", low) || !read("choose-sensor-for-alarm", alarmSensor) || !read("set-temp", inForce) ||
      !read("temp", temp)) {
    return status_;
  }
  setPoint_ = DegreesOfRaw(inForce);
  lower_ = setPoint_ - limit_;
  upper_ = setPoint_ + limit_;
  lowerName_ = upperName_ = "the set point \u00b1" + DegreesText(limit_, unit_);
  // The alarms of the control sensor: SET TRACKING ALARMS about the set
  // point, FIXED VALUE ALARMS as they stand.
  if (alarmSensor == 0 && (alarmType == 1 || alarmType == 2)) {
    const double highLimit = alarmType == 1 ? setPoint_ + DegreesOfRaw(high) : DegreesOfRaw(high);
    const double lowLimit = alarmType == 1 ? setPoint_ - DegreesOfRaw(low) : DegreesOfRaw(low);
    if (highLimit < upper_) upper_ = highLimit, upperName_ = "the HIGH ALARM SETTING";
    if (lowLimit > lower_) lower_ = lowLimit, lowerName_ = "the LOW ALARM SETTING";
  }
  if (output != kOutputOn) return Finish(TuneStatus::Refused, "OUTPUT ON/OFF is OFF: the board drives no output");
  std::string why;
  if (BeyondLimit(DegreesOfRaw(temp), why)) {
    return Finish(TuneStatus::Refused, "the reading " + DegreesText(DegreesOfRaw(temp), unit_) + " lies beyond " + why +
                                           ": let the board settle on its set point first");
  }
  phase_ = Phase::Quiet;
  return status_;
}

bool RelayAutotune::BeyondLimit(double reading, std::string& why) const {
  if (reading > upper_) {
    why = upperName_ + " (" + DegreesText(upper_, unit_) + ")";
    return true;
  }
  if (reading < lower_) {
    why = lowerName_ + " (" + DegreesText(lower_, unit_) + ")";
    return true;
  }
  return false;
}

bool RelayAutotune::Write(TuningLine& line, std::size_t saved, std::int32_t raw) {
  // Written or not, the board may have taken it: it goes back at the end.
  touched_.insert(saved);
  const LineReply reply = line.Write(saved_[saved].writeCode, raw);
  if (!reply.sound()) {
    Fail(reply.outcome, std::string("writing ") + saved_[saved].caption);
    return false;
  }
  return true;
}

TuneStatus RelayAutotune::Take(TuningLine& line, double now, std::optional<std::int32_t> tempRaw,
                               std::optional<std::int32_t> outputRaw, bool lineDead) {
  if (status_ != TuneStatus::Running) return status_;
  if (lineDead) return Finish(TuneStatus::LineFailure, "no reply from the board: the line is dead");
  if (!tempRaw) return Check(now);
  const double seconds = now - start_;
  const double reading = DegreesOfRaw(*tempRaw);
  lastFresh_ = seconds;
  trace_.push_back({seconds, reading});
  std::string why;
  if (BeyondLimit(reading, why)) return Finish(TuneStatus::Limit, "the reading " + DegreesText(reading, unit_) + " passed " + why);

  const double deviation = reading - setPoint_;
  std::optional<double> output;
  if (outputRaw) output = -*outputRaw * 100.0 / 511.0;  // OUTPUT: -511 is full heating
  switch (phase_) {
    case Phase::Quiet:
      quiet_.push_back(reading);
      if (output) quietOutputs_.push_back(*output);
      if (quiet_.size() >= kQuietReadings) return StartRelay(line, seconds, deviation);
      break;
    case Phase::Kick:
      cycles_->Feed(seconds, deviation, output);
      // The board heats: the kick has done its work, the set point goes back.
      if ((output && *output > 0.0) || ++kickPasses_ >= 2) {
        if (!Write(line, kFixedSetTemp, saved_[kFixedSetTemp].raw)) return status_;
        touched_.erase(kFixedSetTemp);
        phase_ = Phase::Relay;
      }
      break;
    case Phase::Relay:
      return FollowRelay(line, seconds, deviation, output);
    case Phase::Ended:
      break;
  }
  return Check(now);
}

TuneStatus RelayAutotune::StartRelay(TuningLine& line, double seconds, double deviation) {
  sigma_ = NoiseSigma(quiet_);
  const double noiseBand = kBandSigmas * sigma_ + kResolution;
  const std::int32_t deadbandRaw = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(2.0 * noiseBand / kDeadbandStep - 1e-9)));
  halfBand_ = deadbandRaw * kDeadbandStep / 2.0;
  if (halfBand_ > kNoiseLimitShare * limit_) {
    return Finish(TuneStatus::Noise, Format("noise \u03c3 = %.3f ", sigma_) + UnitSymbol(unit_) +
                                         " leaves no room for a relay within " + lowerName_);
  }
  // The relay starts a little either side of the output that held the
  // reading: a held reading that a full output could not bring to the set
  // point never will.
  const double held = MeanAndDeviation(quietOutputs_).mean;
  const bool steady = quiet_.size() >= 2 * kRateReadings &&
                      std::abs(MeanAndDeviation(std::span(quiet_).last(kRateReadings)).mean -
                               MeanAndDeviation(std::span(quiet_).first(kRateReadings)).mean) <=
                          5.0 * NoiseFloor() * std::sqrt(2.0 / kRateReadings) + kResolution;
  const bool heatingFull = held >= kSaturated && deviation < -halfBand_;
  const bool coolingFull = held <= -kSaturated && deviation > halfBand_;
  if (steady && (heatingFull || coolingFull)) {
    return Finish(TuneStatus::Unreachable, UnreachableReason(heatingFull, setPoint_ + deviation));
  }
  heat_ = std::clamp<std::int32_t>(static_cast<std::int32_t>(std::lround(held)) + kFirstSwing, kLeastSwing, kFullSwing);
  cool_ = std::clamp<std::int32_t>(kFirstSwing - static_cast<std::int32_t>(std::lround(held)), kLeastSwing, kFullSwing);
  if (!Write(line, kHeatMultiplier, heat_) || !Write(line, kCoolMultiplier, cool_) ||
      !Write(line, kControlDeadband, deadbandRaw) || !Write(line, kControlType, kDeadbandControl)) {
    return status_;
  }
  relayStart_ = halfStart_ = seconds;
  // Inside the band the relay keeps the output it had: a moment's higher set
  // point starts it heating.
  const bool inside = std::abs(deviation) <= halfBand_;
  halfRising_ = inside || deviation < 0.0;
  cycles_.emplace(halfBand_, halfRising_);
  cycles_->Feed(seconds, deviation, std::nullopt);
  if (!inside) {
    phase_ = Phase::Relay;
    return status_;
  }
  const double kick = 2.0 * halfBand_ + kKickBandSteps * kResolution;
  const std::int32_t kicked = saved_[kFixedSetTemp].raw + static_cast<std::int32_t>(std::ceil(kick * 100.0));
  if (!Write(line, kFixedSetTemp, kicked)) return status_;
  phase_ = Phase::Kick;
  kickPasses_ = 0;
  return status_;
}

double RelayAutotune::NoiseFloor() const { return std::max(sigma_, kResolution / 3.0); }

TuneStatus RelayAutotune::FollowRelay(TuningLine& line, double seconds, double deviation, std::optional<double> output) {
  const std::size_t peaksBefore = cycles_->peaks();
  const bool risingBefore = cycles_->rising();
  cycles_->Feed(seconds, deviation, output);
  if (cycles_->rising() != risingBefore) {
    halfStart_ = seconds;
    halfRising_ = cycles_->rising();
  }
  // The reading has answered the relay once the mean of its latest readings
  // has left the mean of its first by well beyond what noise moves a mean.
  const std::span<const TracePoint> readings = cycles_->readings();
  if (!firstMove_ && readings.size() >= 2 * kRateReadings) {
    std::size_t n = 0;
    const double firstMean = MeanOver(readings.first(kRateReadings), -INFINITY, INFINITY, n);
    const double lastMean = MeanOver(readings.last(kRateReadings), -INFINITY, INFINITY, n);
    const double margin = 5.0 * NoiseFloor() * std::sqrt(2.0 / kRateReadings) + kResolution;
    if (std::abs(lastMean - firstMean) > margin) firstMove_ = seconds - relayStart_;
  }

  if (MovesAway()) return Strengthen(line, seconds, true);
  if (Stalls()) return Strengthen(line, seconds, false);

  const std::vector<RelayCycles::Cycle> cycles = cycles_->Cycles();
  if (!adapted_ && !cycles.empty()) {
    adapted_ = true;
    const double target = std::min(std::max(kTargetHalfBands * halfBand_, SpanInUnit(kTargetAmplitudeCelsius, unit_)),
                                   kTargetLimitShare * limit_);
    const double scale = (target - 2.0 * halfBand_) / (cycles.front().amplitude - 2.0 * halfBand_);
    if (std::isfinite(scale) && scale > 0.0 && (scale < kKeepSwingLow || scale > kKeepSwingHigh)) {
      const auto scaled = [&](std::int32_t swing) {
        return std::clamp<std::int32_t>(static_cast<std::int32_t>(std::lround(swing * scale)), kLeastSwing, kFullSwing);
      };
      // A side raised because it could not hold the set point keeps its swing.
      if (!heatRaised_) heat_ = scaled(heat_);
      if (!coolRaised_) cool_ = scaled(cool_);
      if (!Write(line, kHeatMultiplier, heat_) || !Write(line, kCoolMultiplier, cool_)) return status_;
      cycles_->Restart();
      halfStart_ = seconds;
      return status_;
    }
  }
  if (cycles.size() >= plan_.cycles) {
    const std::span<const RelayCycles::Cycle> last(cycles.end() - static_cast<std::ptrdiff_t>(plan_.cycles), cycles.end());
    double period = 0.0, amplitude = 0.0;
    for (const auto& cycle : last) period += cycle.period, amplitude += cycle.amplitude;
    period /= static_cast<double>(last.size());
    amplitude /= static_cast<double>(last.size());
    const bool agree = std::all_of(last.begin(), last.end(), [&](const RelayCycles::Cycle& cycle) {
      return std::abs(cycle.period - period) <= plan_.agreement * period &&
             std::abs(cycle.amplitude - amplitude) <= plan_.agreement * amplitude;
    });
    if (agree) {
      std::string problem;
      const auto model = cycles_->Identify(plan_.cycles, heat_, cool_, problem);
      if (!model) return Finish(TuneStatus::NoOscillation, "the cycle gives no model: " + problem);
      AutotuneResult result;
      result.model = *model;
      result.ultimate = UltimateOf(*model);
      result.proposed = ProposeSettings(*model);
      result.relayPeriod = period;
      result.relayAmplitude = amplitude;
      result.noise = sigma_;
      result.deadband = 2.0 * halfBand_;
      result_ = result;
      return Finish(TuneStatus::Done, std::to_string(plan_.cycles) + Format(" cycles of %.1f s agree", period));
    }
  }
  if (cycles_->peaks() >= plan_.peaks && cycles_->peaks() > peaksBefore) {
    return Finish(TuneStatus::NoOscillation, Format("no steady oscillation in %.0f peaks", static_cast<double>(plan_.peaks)));
  }
  return Check(start_ + seconds);
}

// Under output towards the set point the reading moves away faster than it
// did as the half began. A plant wired as it should keeps moving away only
// for its dead time, ever slower, then turns.
bool RelayAutotune::MovesAway() const {
  const std::vector<TracePoint> half = HalfSince(cycles_->CurrentHalf(), halfStart_);
  if (half.size() < 2 * kRateReadings) return false;
  const double toward = halfRising_ ? 1.0 : -1.0;
  const std::span<const TracePoint> points(half);
  const auto [first, firstError] = Slope(points.first(kRateReadings), NoiseFloor());
  const auto [last, lastError] = Slope(points.last(kRateReadings), NoiseFloor());
  const double awayFirst = -toward * first, awayLast = -toward * last;
  const double away = -toward * (half.back().value - half.front().value);
  const double margin = 4.0 * std::hypot(firstError, lastError);
  return awayLast > awayFirst + margin && awayLast > 4.0 * lastError &&
         away > 2.0 * halfBand_ + kBandSigmas * NoiseFloor();
}

// The reading no longer gains on the switching level: over the last quarter
// of the half it came closer by less than the noise shows and less than a
// twentieth of what is left. Judged only once the half has lasted a few of
// the delays with which the reading answered the relay.
bool RelayAutotune::Stalls() const {
  if (!firstMove_) return false;
  const std::vector<TracePoint> half = HalfSince(cycles_->CurrentHalf(), halfStart_);
  if (half.size() < kStallReadings) return false;
  const double from = half.front().seconds, length = half.back().seconds - from;
  if (length < kStallDelays * *firstMove_) return false;
  std::size_t third = 0, fourth = 0;
  const double meanThird = MeanOver(half, from + length / 2.0, from + 3.0 * length / 4.0, third);
  const double meanFourth = MeanOver(half, from + 3.0 * length / 4.0, from + length, fourth);
  if (third < 3 || fourth < 3) return false;
  const double toward = halfRising_ ? 1.0 : -1.0;
  const double progress = toward * (meanFourth - meanThird);
  const double left = halfBand_ - toward * meanFourth;
  if (left <= 0.0) return false;
  const double margin = kBandSigmas * NoiseFloor() * std::sqrt(1.0 / third + 1.0 / fourth);
  return progress < std::max(margin, kStallProgressShare * left);
}

TuneStatus RelayAutotune::Strengthen(TuningLine& line, double seconds, bool awayUnderFull) {
  std::int32_t& swing = halfRising_ ? heat_ : cool_;
  if (swing < kFullSwing) {
    // Away from the set point: too weak to hold it, or wired the wrong way,
    // which only full output tells apart. Short of it: twice the swing.
    swing = awayUnderFull ? kFullSwing : std::min(2 * swing, kFullSwing);
    (halfRising_ ? heatRaised_ : coolRaised_) = true;
    if (!Write(line, halfRising_ ? kHeatMultiplier : kCoolMultiplier, swing)) return status_;
    cycles_->Restart();
    halfStart_ = seconds;
    return status_;
  }
  if (awayUnderFull) {
    return Finish(TuneStatus::WrongWay, "the output drives the wrong way: check CONTROL MODE and the module's wiring");
  }
  return Finish(TuneStatus::Unreachable,
                UnreachableReason(halfRising_, setPoint_ + cycles_->CurrentHalf().back().value));
}

std::string RelayAutotune::UnreachableReason(bool heating, double reached) const {
  return "the set point " + DegreesText(setPoint_, unit_) + " is out of the output's reach: under full " +
         (heating ? "heating" : "cooling") + " the reading stays near " + DegreesText(reached, unit_);
}

TuneStatus RelayAutotune::Check(double now) {
  if (status_ != TuneStatus::Running) return status_;
  const double seconds = now - start_;
  if (seconds - lastFresh_ > plan_.staleAfter) {
    return Finish(TuneStatus::NoReading, Format("no reading since %.1f s", lastFresh_));
  }
  if (seconds >= plan_.timeLimit) {
    return Finish(TuneStatus::NoOscillation,
                  Format("no steady oscillation within the time limit of %.0f s", plan_.timeLimit));
  }
  return status_;
}

TuneStatus RelayAutotune::Stop() { return Finish(TuneStatus::Stopped, "cancelled by the user"); }

bool RelayAutotune::Restore(TuningLine& line) {
  for (std::size_t i = 0; i < saved_.size(); ++i) {
    if (!touched_.count(i)) continue;
    const LineReply reply = line.Write(saved_[i].writeCode, saved_[i].raw);
    if (!reply.sound()) {
      restoreOutcome_ = reply.outcome;
      // On a dead line each further write would wait out its time-out too.
      if (reply.outcome == LineOutcome::NoReply) break;
      continue;
    }
    touched_.erase(i);
  }
  return touched_.empty();
}

std::string RelayAutotune::restoreProblem() const {
  if (touched_.empty()) return {};
  std::string names;
  for (const std::size_t i : touched_) names += (names.empty() ? "" : ", ") + std::string(saved_[i].caption);
  return names + " could not be put back: " + OutcomeText(restoreOutcome_);
}

std::string RelayAutotune::Activity() const {
  switch (phase_) {
    case Phase::Quiet: return Format("measuring the noise (%.0f of %.0f readings)", static_cast<double>(quiet_.size()), kQuietReadings);
    case Phase::Kick: return "starting the relay";
    case Phase::Relay: {
      const std::size_t cycles = cycles_->Cycles().size();
      return Format("following the relay: %.0f cycles, %.0f peaks", static_cast<double>(cycles),
                    static_cast<double>(cycles_->peaks()));
    }
    case Phase::Ended: break;
  }
  return reason_;
}

}  // namespace tecset
