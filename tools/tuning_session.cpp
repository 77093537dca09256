/*
 * Gives the step and tune commands their common ground: option parsing, a line and a clock that
 * tie a run to the real port and real time, exit statuses, and results printed as a table or as
 * JSON. PortLine pairs each register value with the outcome of its transaction. Signals and the
 * clock share one flag: the handler sets it, WallClock reports it so that a run can wind down, and
 * endIfSignalled acts on it at the end. A command therefore calls stopOnSignals before its run and
 * endIfSignalled after the report is printed, because that call may not return.
 */
#include "tuning_session.h"

#include <signal.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "invocation.h"
#include "link.h"
#include "port_session.h"

namespace kt246tool {
namespace {

// SIGPIPE is among them because its default action would end the process at once, with no chance
// to put the board's settings back.
constexpr int kClosingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// The type is one that a signal handler may write. 0 means no signal; otherwise it holds the
// number of the latest one, which endIfSignalled raises again.
volatile sig_atomic_t g_stopSignal = 0;

void askStop(int signal) { g_stopSignal = signal; }

// A stop asked for is noticed within this while the run waits.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
// The refusal text for -i in parseRunOptions spells out these limits, so change both together.
constexpr double kShortestInterval = 0.02, kLongestInterval = 60.0;

// The whole text must be one finite number: "1.5s" is refused because parsing stops before its
// end. from_chars also reads "inf" and "nan", which the last test turns away, and it takes neither
// a leading plus nor a leading space.
std::optional<double> number(const std::string& text) {
  double value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || problem != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string json(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string json(const std::optional<double>& value) {
  // JSON has no way to write NaN or infinity, so these become null just like a missing value.
  if (!value || !std::isfinite(*value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", *value);
  return text;
}

// A char pointer or a plain double passed to json would land here, since a conversion to bool
// ranks ahead of one to std::string or std::optional, and would print true. That is why the
// callers wrap status words and the note in std::string.
std::string json(bool value) { return value ? "true" : "false"; }

// The format must hold exactly one conversion for a double. Callers build units into it, so a unit
// must not contain a percent sign. Text beyond 63 characters is cut off.
std::string fixed(const std::optional<double>& value, const char* format) {
  if (!value) return "none";
  char text[64];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

void printRows(const std::vector<std::vector<std::string>>& rows) {
  for (const std::string& line : columnLines(rows)) std::printf("%s\n", line.c_str());
}

// This judges the latest transaction, so it must be called before another one starts. A failure
// without a single byte received counts as NoReply, any other as Failed.
tecset::LineOutcome lastOutcome() {
  if (failureReason().empty()) return tecset::LineOutcome::Sound;
  return receivedLast() == 0 ? tecset::LineOutcome::NoReply : tecset::LineOutcome::Failed;
}

}  // namespace

tecset::LineReply PortLine::Read(const char* readCode) {
  // The value is fetched in a statement of its own because a braced list is evaluated from left to
  // right: written inside it, the call would run after lastOutcome and the outcome would belong to
  // the transaction before. The value is returned on failure too, so the outcome has to be looked
  // at first.
  const std::int32_t value = getcomval(readCode);
  return {lastOutcome(), value};
}

tecset::LineReply PortLine::Write(const char* writeCode, std::int32_t raw) {
  const std::int32_t value = setint(writeCode, raw);
  return {lastOutcome(), value};
}

// The steady clock keeps deadlines in place when the system time is changed. Its zero point is
// arbitrary, so only differences between two results mean anything.
double WallClock::Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sleeps in slices of at most 20 ms, so a wait of 1 s looks at the stop flag about 50 times. A
// time already past returns at once. The result is false when a stop was asked for, even if the
// time was reached.
bool WallClock::WaitUntil(double seconds) {
  for (double now = Now(); now < seconds && !Stopping(); now = Now()) {
    std::this_thread::sleep_for(std::min(std::chrono::duration<double>(seconds - now),
                                         std::chrono::duration<double>(kWaitSlice)));
  }
  return !Stopping();
}

bool WallClock::Stopping() { return g_stopSignal != 0; }

void stopOnSignals() {
  struct sigaction action {};
  // The flags stay 0, without SA_RESTART, so a blocking system call that a signal interrupts may
  // return early with EINTR.
  action.sa_handler = askStop;
  sigemptyset(&action.sa_mask);
  for (const int signal : kClosingSignals) sigaction(signal, &action, nullptr);
}

// Restores the default action and raises the same signal again, so the parent process sees a death
// by signal rather than an ordinary exit. The flush is needed because such a death does not write
// out buffered output.
void endIfSignalled() {
  const int signal = g_stopSignal;
  if (signal == 0) return;
  closecom();
  std::fflush(stdout);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Returns false at the first bad argument with error set; options before it have already been
// stored. Arguments that are not options go to operands in their order, and a repeated option
// keeps its last value.
bool parseRunOptions(const std::vector<std::string>& args, const OptionSet& set, RunOptions& options,
                     std::vector<std::string>& operands, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool settleValue = set.settle && (arg == "--band" || arg == "--hold");
    const bool tuneValue = set.tune && arg == "--limit";
    // An option that belongs to the other command is not recognised here and falls through to the
    // unknown-option branch, as --limit does for step.
    const bool takesValue = settleValue || tuneValue || arg == "-i" || ((set.settle || set.tune) && arg == "--timeout");
    if (takesValue) {
      if (i + 1 == args.size()) {
        error = arg + " needs a value";
        return false;
      }
      const std::string& text = args[++i];
      const auto value = number(text);
      // Sets error and returns false, so that "return refuse(...)" leaves the whole parser in one
      // statement.
      const auto refuse = [&](const char* what) {
        error = arg + " must be " + what + ", not \"" + text + "\"";
        return false;
      };
      if (arg == "-i") {
        if (!value || *value < kShortestInterval || *value > kLongestInterval) return refuse("a number of seconds from 0.02 to 60");
        options.interval = *value;
      } else if (arg == "--band") {
        if (!value || *value < 0.01) return refuse("a number of degrees of at least 0.01");
        options.band = *value;
      } else if (arg == "--hold") {
        if (!value || *value <= 0.0) return refuse("a number of seconds above 0");
        options.hold = *value;
      } else if (arg == "--timeout") {
        if (!value || *value <= 0.0) return refuse("a number of seconds above 0");
        options.timeout = *value;
      } else {
        if (!value || *value <= 0.0) return refuse("a number of degrees above 0");
        options.limit = *value;
      }
    } else if (arg == "--json") {
      options.json = true;
    } else if (set.tune && arg == "--apply") {
      options.apply = true;
    } else if (arg.size() > 1 && arg[0] == '-' && !number(arg)) {
      error = "unknown option \"" + arg + "\"";
      return false;
    } else {
      operands.push_back(arg);
    }
  }
  return true;
}

// Allows two intervals and one reply time-out, reckoned for 12 bytes and turned from milliseconds
// into seconds. With a multiplier of 100 and a constant of 3000 the time-out is 4.2 s, so an
// interval of 1 s gives 6.2 s.
double staleAfter(double interval) {
  const kt246::Timeouts& t = kt246::kLibraryLinkSettings.timeouts;
  const double timeout = (t.readTotalMultiplier * 12.0 + t.readTotalConstant) / 1000.0;
  return 2.0 * interval + timeout;
}

int exitStatus(tecset::StepStatus status, bool restored) {
  using tecset::StepStatus;
  // A failed restore outranks the result: even a settled step exits with kLinkFailed when the set
  // point did not go back. Endings that are neither success nor a line problem, a refusal among
  // them, give kFound.
  if (!restored || status == StepStatus::NoReading || status == StepStatus::LineFailure) return kLinkFailed;
  return status == StepStatus::Settled ? kSucceeded : kFound;
}

int exitStatus(tecset::TuneStatus status, bool restored) {
  using tecset::TuneStatus;
  if (!restored || status == TuneStatus::NoReading || status == TuneStatus::LineFailure) return kLinkFailed;
  return status == TuneStatus::Done ? kSucceeded : kFound;
}

void printFigures(const FigureReport& r, bool asJson) {
  const tecset::StepFigures& f = r.figures;
  const std::string unit = tecset::UnitSymbol(r.unit);
  if (asJson) {
    // The c_str() pointers point into temporaries that live until this printf statement ends, so
    // they must not be stored for later use.
    std::printf(
        "{\"status\":%s,\"reason\":%s,\"settled\":%s,\"unit\":%s,\"from\":%s,\"to\":%s,\"rise_time\":%s,"
        "\"overshoot\":%s,\"overshoot_percent\":%s,\"peak_time\":%s,\"settling_time\":%s,"
        "\"steady_state_error\":%s,\"noise_mean\":%s,\"noise\":%s,\"iae\":%s,\"restored\":%s}\n",
        json(r.status).c_str(), json(r.reason).c_str(), json(f.settled).c_str(), json(unit).c_str(),
        json(r.from).c_str(), json(r.to).c_str(), json(f.riseTime).c_str(), json(f.overshoot).c_str(),
        json(f.overshootPercent).c_str(), json(f.peakTime).c_str(), json(f.settlingTime).c_str(),
        json(f.steadyStateError).c_str(), json(f.noiseMean).c_str(), json(f.noise).c_str(), json(f.iae).c_str(),
        json(r.restored).c_str());
  } else {
    std::vector<std::vector<std::string>> rows = {{"status", r.status + " (" + r.reason + ")"}};
    if (r.from && r.to) rows.push_back({"step", fixed(r.from, "%.2f") + " to " + fixed(r.to, "%.2f") + " " + unit});
    rows.push_back({"rise time", fixed(f.riseTime, "%.2f s")});
    std::string overshoot = fixed(f.overshoot, ("%.3f " + unit).c_str());
    // The percentage is added only when there is one, which keeps "none" from being printed twice
    // in the row.
    if (f.overshootPercent) overshoot += " (" + fixed(f.overshootPercent, "%.1f %%") + ")";
    rows.push_back({"overshoot", overshoot});
    rows.push_back({"peak time", fixed(f.peakTime, "%.2f s")});
    rows.push_back({"settling time", fixed(f.settlingTime, "%.2f s")});
    rows.push_back({"steady-state error", fixed(f.steadyStateError, ("%.3f " + unit).c_str())});
    rows.push_back({"noise", f.noise ? fixed(f.noise, ("\u03c3 %.3f " + unit).c_str()) + " about " +
                                           fixed(f.noiseMean, ("%.3f " + unit).c_str())
                                     : "none"});
    rows.push_back({"IAE", fixed(f.iae, ("%.2f " + unit + " s").c_str())});
    printRows(rows);
  }
  // Flushed before the message on standard error, so the two keep their order on a terminal. The
  // restore problem goes there to leave standard output a single JSON object.
  std::fflush(stdout);
  if (!r.restored) std::fprintf(stderr, "kt246: %s\n", r.restoreProblem.c_str());
}

void printTune(const tecset::RelayAutotune& tune, const std::optional<bool>& applied, bool asJson) {
  const auto& result = tune.result();
  const std::string unit = tecset::UnitSymbol(tune.unit());
  // These stay empty when the tune has no result, so the printing below needs no second set of
  // cases: json turns each into null.
  std::optional<double> period, ultimate, gain, timeConstant, deadTime, band, integral, derivative, relayPeriod,
      relayAmplitude, noise, deadband;
  if (result) {
    period = result->ultimate.period;
    ultimate = result->ultimate.gain;
    gain = result->model.gain;
    timeConstant = result->model.timeConstant;
    deadTime = result->model.deadTime;
    band = result->proposed.propBand();
    integral = result->proposed.integralGain();
    derivative = result->proposed.derivativeGain();
    relayPeriod = result->relayPeriod;
    relayAmplitude = result->relayAmplitude;
    noise = result->noise;
    deadband = result->deadband;
  }
  if (asJson) {
    // A tune makes no step: the step's figures are there, and none exists.
    std::printf(
        "{\"status\":%s,\"reason\":%s,\"settled\":false,\"unit\":%s,\"from\":null,\"to\":null,"
        "\"rise_time\":null,\"overshoot\":null,\"overshoot_percent\":null,\"peak_time\":null,"
        "\"settling_time\":null,\"steady_state_error\":null,\"noise_mean\":null,\"noise\":%s,\"iae\":null,\"period\":%s,\"ultimate_gain\":%s,"
        "\"model\":%s,\"proposed\":%s,\"note\":%s,\"relay_period\":%s,\"relay_amplitude\":%s,\"deadband\":%s,"
        "\"applied\":%s,\"restored\":%s}\n",
        json(std::string(tecset::StatusWord(tune.status()))).c_str(), json(tune.reason()).c_str(), json(unit).c_str(),
        json(noise).c_str(), json(period).c_str(), json(ultimate).c_str(),
        result ? ("{\"gain\":" + json(gain) + ",\"time_constant\":" + json(timeConstant) + ",\"dead_time\":" +
                  json(deadTime) + ",\"time_constant_at_least\":" + json(result->model.longTimeConstant) + "}")
                     .c_str()
               : "null",
        result ? ("{\"proportional_bandwidth\":" + json(band) + ",\"integral_gain\":" + json(integral) +
                  ",\"derivative_gain\":" + json(derivative) + "}")
                     .c_str()
               : "null",
        json(std::string(tecset::kProposalNote)).c_str(), json(relayPeriod).c_str(), json(relayAmplitude).c_str(),
        json(deadband).c_str(), applied ? json(*applied).c_str() : "null", json(tune.restored()).c_str());
  } else {
    std::vector<std::vector<std::string>> rows = {
        {"status", std::string(tecset::StatusWord(tune.status())) + " (" + tune.reason() + ")"}};
    if (result) {
      rows.push_back({"relay", fixed(relayPeriod, "period %.2f s") + ", " +
                                   fixed(relayAmplitude, ("%.3f " + unit + " peak to peak").c_str()) + ", " +
                                   fixed(deadband, ("CONTROL DEADBAND %.2f " + unit).c_str()) + ", " +
                                   fixed(noise, ("noise \u03c3 %.3f " + unit).c_str())});
      rows.push_back({"ultimate gain", fixed(ultimate, ("%.2f %% per " + unit).c_str())});
      rows.push_back({"ultimate period", fixed(period, "%.2f s")});
      // A cycle much shorter than the time constant tells only its least value.
      const char* longer = result->model.longTimeConstant ? "at least " : "";
      rows.push_back({"model", longer + fixed(gain, ("gain %.4f " + unit + " per %%").c_str()) + ", " + longer +
                                   fixed(timeConstant, "time constant %.1f s") + ", " +
                                   fixed(deadTime, "dead time %.2f s")});
      rows.push_back({"proposed", fixed(band, "PROPORTIONAL BANDWIDTH %.2f") + ", " +
                                      fixed(integral, "INTEGRAL GAIN %.2f") + ", " +
                                      fixed(derivative, "DERIVATIVE GAIN %.2f")});
      rows.push_back({"", tecset::kProposalNote});
      // The row appears only when a write was tried; without --apply, or after a stop, the table
      // says nothing about it.
      if (applied) rows.push_back({"applied", *applied ? "yes" : "no"});
    }
    printRows(rows);
  }
  std::fflush(stdout);
  if (!tune.restored()) std::fprintf(stderr, "kt246: %s\n", tune.restoreProblem().c_str());
}

}  // namespace kt246tool
