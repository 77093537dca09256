/*
 * Turns the command-line arguments into Options, or into nothing and a message at the first bad
 * one. parseOptions walks the arguments once from left to right, then makes the checks that depend
 * on several options together. Changes to the plant are only collected during the walk and applied
 * to the chosen preset afterwards, so --plant may stand before or after --plant-set.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kt246sim {
namespace {

// The number must fill the whole text: spaces, a leading plus, trailing characters and values
// outside Number's range give nothing. For an unsigned Number a minus sign is refused as well, so
// "--seed -1" fails instead of wrapping.
template <typename Number>
std::optional<Number> whole(std::string_view text, int base) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// from_chars also reads "inf" and "nan"; the isfinite test turns them away, so callers get finite
// values only.
std::optional<double> number(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// One change to the plant, held back until the preset it applies to is known.
struct PlantChange {
  std::string name;
  double value;
};

// "mass=30,noise=0" into its changes, in order; false when a part is not
// NAME=NUMBER with a name of the plant's.
bool plantChanges(std::string_view text, std::vector<PlantChange>& changes) {
  // A scratch plant: setPlantParameter is called on it just to learn whether it accepts the
  // change. The plant in the options is changed at the end of parseOptions.
  PlantParameters known;
  for (;;) {
    // Without a comma find gives npos, and substr then takes all that is left.
    const std::string_view part = text.substr(0, text.find(','));
    const auto equals = part.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string name(part.substr(0, equals));
    const auto value = number(part.substr(equals + 1));
    if (!value || !setPlantParameter(known, name, *value)) return false;
    changes.push_back({name, *value});
    // A part as long as the rest was the last one. Otherwise the part and its comma are cut off,
    // so "mass=30,noise=0" leaves "noise=0". A trailing comma leaves an empty rest, which the next
    // turn refuses for want of an "=".
    if (part.size() == text.size()) return true;
    text.remove_prefix(part.size() + 1);
  }
}

std::string plantNames() {
  std::string names;
  for (std::string_view name : plantPresetNames()) names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

}  // namespace

std::optional<std::int32_t> parseValue(const std::string& text) {
  const std::string_view view = text;
  if (view.starts_with("0x") || view.starts_with("0X")) {
    // Read as unsigned so that all 32 bits can be written: 0xffffffff becomes -1. In decimal that
    // value has to be given as -1, since 4294967295 is outside the signed range.
    const auto pattern = whole<std::uint32_t>(view.substr(2), 16);
    if (!pattern) return std::nullopt;
    return static_cast<std::int32_t>(*pattern);
  }
  return whole<std::int32_t>(view, 10);
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  // Starts as a Fault with mode None rather than as nothing, so it can be dereferenced after the
  // loop when no --fault was given.
  std::optional<Fault> fault = Fault{};
  bool faultAfterGiven = false;
  std::string plantName = "bench";
  std::vector<PlantChange> changes;
  // An option listed here needs a branch below that steps over its value with ++i, and a branch
  // that does so needs its option listed: the check for a last argument keeps that ++i within
  // args.
  static const std::vector<std::string> kTakesValue = {"--log",  "--set",       "--fault", "--fault-after", "--plant",
                                                       "--plant-set", "--ambient", "--seed",  "--speed", "--wiring"};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = std::find(kTakesValue.begin(), kTakesValue.end(), arg) != kTakesValue.end();
    if (takesValue && i + 1 == args.size()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--pace") {
      options.pace = true;
    } else if (arg == "--log") {
      options.logPath = args[++i];
    } else if (arg == "--set") {
      const std::string& preset = args[++i];
      // Splits at the first "=", so "4b=0x1" gives code "4b" and value 1. Whether the board has
      // such a code is not checked here; main finds out when it applies the preset.
      const auto equals = preset.find('=');
      const auto value = equals == std::string::npos ? std::nullopt : parseValue(preset.substr(equals + 1));
      if (!value || equals == 0) {
        error = "--set wants CODE=VALUE with a signed 32-bit VALUE, not \"" + preset + "\"";
        return std::nullopt;
      }
      options.presets.push_back({preset.substr(0, equals), *value});
    } else if (arg == "--fault") {
      fault = parseFault(args[++i]);
      if (!fault) {
        error = "unknown fault \"" + args[i] + "\"";
        return std::nullopt;
      }
    } else if (arg == "--fault-after") {
      const auto after = whole<int>(args[++i], 10);
      if (!after || *after < 0) {
        error = "--fault-after wants a count of frames, not \"" + args[i] + "\"";
        return std::nullopt;
      }
      options.faultAfter = *after;
      faultAfterGiven = true;
    } else if (arg == "--plant") {
      plantName = args[++i];
      // Checked at once, because the end of this function dereferences plantPreset(plantName)
      // without a test.
      if (!plantPreset(plantName)) {
        error = "unknown plant \"" + plantName + "\" (there are " + plantNames() + ")";
        return std::nullopt;
      }
    } else if (arg == "--plant-set") {
      if (!plantChanges(args[++i], changes)) {
        error = "--plant-set wants KEY=NUMBER,... with keys of the plant, not \"" + args[i] + "\"";
        return std::nullopt;
      }
    } else if (arg == "--ambient") {
      const auto degrees = number(args[++i]);
      if (!degrees) {
        error = "--ambient wants degrees Celsius, not \"" + args[i] + "\"";
        return std::nullopt;
      }
      // Joins the same list as the --plant-set changes, so they are all applied in the order of
      // the command line.
      changes.push_back({"ambient", *degrees});
    } else if (arg == "--seed") {
      options.seed = whole<std::uint64_t>(args[++i], 10);
      if (!options.seed) {
        error = "--seed wants a whole number from 0 to 18446744073709551615, not \"" + args[i] + "\"";
        return std::nullopt;
      }
    } else if (arg == "--speed") {
      const auto speed = number(args[++i]);
      if (!speed || !(*speed > 0.0 && *speed <= kFastestSpeed)) {
        error = "--speed wants a number more than 0 and at most 1000, not \"" + args[i] + "\"";
        return std::nullopt;
      }
      options.board.speed = *speed;
    } else if (arg == "--wiring") {
      const std::string& wiring = args[++i];
      if (wiring != "reversed" && wiring != "as-marked") {
        error = "--wiring is reversed or as-marked, not \"" + wiring + "\"";
        return std::nullopt;
      }
      options.board.wiring = wiring == "reversed" ? Wiring::Reversed : Wiring::AsMarked;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      error = "unknown option " + arg;
      return std::nullopt;
    } else if (options.link.empty()) {
      // A lone "-" also ends up here, as the test for unknown options asks for a second character.
      options.link = arg;
    } else {
      error = "only one LINK, not also \"" + arg + "\"";
      return std::nullopt;
    }
  }
  // The flag is needed because faultAfter is 0 by default: "--fault-after 0" without a --fault
  // must fail too, and the number alone could not show it.
  if (faultAfterGiven && fault->mode == Fault::Mode::None && !options.help && !options.version) {
    error = "--fault-after counts the good frames before a --fault, and no --fault is given";
    return std::nullopt;
  }
  if (options.link.empty() && !options.help && !options.version) {
    error = "LINK is missing";
    return std::nullopt;
  }
  options.fault = *fault;
  options.board.plant = *plantPreset(plantName);
  for (const PlantChange& change : changes) setPlantParameter(options.board.plant, change.name, change.value);
  // The plant is judged once, after the last change, so the values in between need not fit
  // together.
  if (const std::string problem = plantProblem(options.board.plant); !problem.empty()) {
    error = "the plant cannot run: " + problem;
    return std::nullopt;
  }
  return options;
}

}  // namespace kt246sim
