/*
 * Drives a step test, a settle wait or an autotune by polling the board at a fixed interval, and
 * writes a proposal to it. The three runs share one loop: a pass reads the line, hands the
 * readings and the clock's time to the object being run, and goes on while that answers Running.
 * The step test and the autotune are restored whether they ended, were stopped or did not start.
 */
#include "tuning_run.h"

#include "register_text.h"

namespace tecset {
namespace {

struct Reading {
  // Empty after any unsound reply; dead is set only when nothing came, so a garbled reply gives no
  // value with dead false.
  std::optional<std::int32_t> raw;
  bool dead = false;
};

Reading ReadLive(TuningLine& line, const char* name) {
  const LineReply reply = line.Read(RegisterRow(name).readCode);
  return {reply.sound() ? std::optional<std::int32_t>(reply.raw) : std::nullopt,
          reply.outcome == LineOutcome::NoReply};
}

// Calls pass every interval from the clock's present reading until it
// returns false or a stop is asked for; true when it ended by itself.
template <typename Pass>
bool EveryInterval(RunClock& clock, double interval, Pass pass) {
  double next = clock.Now();
  while (!clock.Stopping()) {
    if (!clock.WaitUntil(next)) return false;
    // Counted from the planned time, so small delays do not add up. With interval 1, a pass
    // lasting from 0 to 2.5 takes next from 1 to 2, and the check below moves it to 2.5, so missed
    // passes are not made up in a burst.
    next += interval;
    // A pass that took longer than the interval is followed at once.
    if (next < clock.Now()) next = clock.Now();
    if (!pass()) return true;
  }
  return false;
}

}  // namespace

StepStatus RunStepTest(StepTest& test, TuningLine& line, RunClock& clock, double interval) {
  if (test.Start(line, [&clock] { return clock.Now(); }) == StepStatus::Running) {
    const bool ended = EveryInterval(clock, interval, [&] {
      const Reading temp = ReadLive(line, "temp");
      return test.Take(clock.Now(), temp.raw, temp.dead) == StepStatus::Running;
    });
    if (!ended) test.Stop(clock.Now());
  }
  test.Restore(line);
  return test.status();
}

StepStatus RunWait(SettleWatch& watch, TuningLine& line, RunClock& clock, double interval) {
  bool begun = false;
  const bool ended = EveryInterval(clock, interval, [&] {
    const Reading setPoint = ReadLive(line, "set-temp");
    // A dead set point read stands in for TEMP too, which spares a second read on a line that does
    // not answer.
    const Reading temp = setPoint.dead ? setPoint : ReadLive(line, "temp");
    if (!begun) {
      if (!setPoint.raw) {
        watch.Begin(clock.Now(), 0.0);
        watch.End(setPoint.dead ? StepStatus::LineFailure : StepStatus::NoReading,
                  "reading SET TEMP: " + OutcomeText(setPoint.dead ? LineOutcome::NoReply : LineOutcome::Failed));
        return false;
      }
      watch.Begin(clock.Now(), DegreesOfRaw(*setPoint.raw));
      begun = true;
    } else if (setPoint.raw) {
      // A garbled set point read leaves the last target in force.
      watch.Retarget(DegreesOfRaw(*setPoint.raw));
    }
    std::optional<double> reading;
    if (temp.raw) reading = DegreesOfRaw(*temp.raw);
    return watch.Take(clock.Now(), reading, temp.dead) == StepStatus::Running;
  });
  if (!ended) {
    // A stop can come before any set point was read; the watch is then begun with a target of 0 so
    // that Stop follows a Begin.
    if (!begun) watch.Begin(clock.Now(), 0.0);
    watch.Stop(clock.Now());
  }
  return watch.status();
}

TuneStatus RunAutotune(RelayAutotune& autotune, TuningLine& line, RunClock& clock, double interval) {
  if (autotune.Start(line, clock.Now()) == TuneStatus::Running) {
    const bool ended = EveryInterval(clock, interval, [&] {
      const Reading temp = ReadLive(line, "temp");
      const Reading output = temp.dead ? temp : ReadLive(line, "output");
      return autotune.Take(line, clock.Now(), temp.raw, output.raw, temp.dead || output.dead) == TuneStatus::Running;
    });
    if (!ended) autotune.Stop();
  }
  autotune.Restore(line);
  return autotune.status();
}

LineOutcome ApplyProposal(TuningLine& line, const ProposedSettings& proposed) {
  LineOutcome failure = LineOutcome::Sound;
  // The group is written whole, so it is read first: the set point and the deadband go back as the
  // board held them, and a failed read writes nothing.
  std::optional<TuningSettings> settings = ReadTuning(line, failure);
  if (!settings) return failure;
  settings->raw[TuningSettings::kPropBand] = proposed.propBandRaw;
  settings->raw[TuningSettings::kIntegralGain] = proposed.integralGainRaw;
  settings->raw[TuningSettings::kDerivativeGain] = proposed.derivativeGainRaw;
  return line.WriteTuning(*settings);
}

}  // namespace tecset
