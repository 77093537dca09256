#include "options.h"

#include <charconv>
#include <limits>

namespace kt246sim {
namespace {

template <typename Number>
std::optional<Number> whole(std::string_view text, int base) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> parseValue(const std::string& text) {
  const std::string_view view = text;
  if (view.starts_with("0x") || view.starts_with("0X")) {
    const auto pattern = whole<std::uint32_t>(view.substr(2), 16);
    if (!pattern) return std::nullopt;
    return static_cast<std::int32_t>(*pattern);
  }
  return whole<std::int32_t>(view, 10);
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  std::optional<Fault> fault = Fault{};
  bool faultAfterGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--log" || arg == "--set" || arg == "--fault" || arg == "--fault-after";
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
    } else if (arg.starts_with("-") && arg.size() > 1) {
      error = "unknown option " + arg;
      return std::nullopt;
    } else if (options.link.empty()) {
      options.link = arg;
    } else {
      error = "only one LINK, not also \"" + arg + "\"";
      return std::nullopt;
    }
  }
  if (faultAfterGiven && fault->mode == Fault::Mode::None && !options.help && !options.version) {
    error = "--fault-after counts the good frames before a --fault, and no --fault is given";
    return std::nullopt;
  }
  if (options.link.empty() && !options.help && !options.version) {
    error = "LINK is missing";
    return std::nullopt;
  }
  options.fault = *fault;
  return options;
}

}  // namespace kt246sim
