// The plants the simulator knows by name, and the parameters by the names the
// command line gives them.
#include "plant.h"

#include <array>
#include <cstdio>

namespace kt246sim {
namespace {

struct Preset {
  std::string_view name;
  PlantParameters plant;
};

// One module and one mounting throughout: 29.5 degC of steady rise per full
// output for small steps, heating 1.5 times cooling at ambient. The masses give
// the time constants (mass / 0.5 W/K): 60 s, 5 s, 107 s.
const Preset kPresets[] = {
    {"bench", {}},  // a small mount
    {"fast", {.mass = 2.5, .sensorLag = 0.1, .deadTime = 0.3, .noise = 0.0}},  // quick and quiet, for tests
    {"lagged", {.mass = 53.5, .sensorLag = 0.0, .deadTime = 11.0}},  // a sensor far from the module
};

struct Parameter {
  std::string_view name;
  double PlantParameters::*member;
  double lowest;
  double highest;
};

// Ranges that keep the model's arithmetic and memory sane.
constexpr Parameter kParameters[] = {
    {"mass", &PlantParameters::mass, 1e-3, 1e6},
    {"loss", &PlantParameters::loss, 0.0, 1e4},
    {"seebeck", &PlantParameters::seebeck, 0.0, 10.0},
    {"resistance", &PlantParameters::resistance, 0.0, 1e4},
    {"conductance", &PlantParameters::conductance, 0.0, 1e4},
    {"current", &PlantParameters::current, 0.0, 1e3},
    {"sensor_lag", &PlantParameters::sensorLag, 0.0, 3600.0},
    {"dead_time", &PlantParameters::deadTime, 0.0, 3600.0},
    {"noise", &PlantParameters::noise, 0.0, 10.0},
    {"ambient", &PlantParameters::ambient, -50.0, 100.0},
};

template <typename Row, std::size_t n>
std::span<const std::string_view> namesOf(const Row (&rows)[n]) {
  static const auto names = [&] {
    std::array<std::string_view, n> list;
    for (std::size_t i = 0; i < n; ++i) list[i] = rows[i].name;
    return list;
  }();
  return names;
}

}  // namespace

std::optional<PlantParameters> plantPreset(std::string_view name) {
  for (const Preset& preset : kPresets) {
    if (preset.name == name) return preset.plant;
  }
  return std::nullopt;
}

std::span<const std::string_view> plantPresetNames() { return namesOf(kPresets); }

bool setPlantParameter(PlantParameters& plant, std::string_view name, double value) {
  for (const Parameter& parameter : kParameters) {
    if (parameter.name != name) continue;
    plant.*parameter.member = value;
    return true;
  }
  return false;
}

std::span<const std::string_view> plantParameterNames() { return namesOf(kParameters); }

std::string plantProblem(const PlantParameters& plant) {
  for (const Parameter& parameter : kParameters) {
    const double value = plant.*parameter.member;
    if (!(value >= parameter.lowest && value <= parameter.highest)) {
      char range[80];
      std::snprintf(range, sizeof range, " must lie between %g and %g", parameter.lowest, parameter.highest);
      return std::string(parameter.name) + range;
    }
  }
  if (!(plant.loss + plant.conductance > 0.0)) return "loss + conductance must be more than 0";
  if (plant.seebeck * plant.current >= plant.loss + plant.conductance) {
    return "seebeck x current must stay below loss + conductance, else full heating never settles";
  }
  return {};
}

}  // namespace kt246sim
