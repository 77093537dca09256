// The thermoelectric mount that the simulated board drives: one thermal mass
// (the plate the control sensor sits on) pumped by a thermoelectric module
// against a heat sink at ambient, read through a sensor with a first-order
// lag, a dead time and Gaussian noise. Pure computation on a simulated clock.
//
// The plate's heat balance, temperatures in degC, T + 273.15 in kelvin:
//   mass dT/dt = -seebeck i (T + 273.15) + resistance i^2 / 2
//                + (conductance + loss) (ambient - T)
// with the module's current i = -drive x current (a positive drive heats the
// plate). For a constant drive this is first order with the time constant
// mass / (conductance + loss + seebeck i), which the step below solves
// exactly; the sensor's lag follows the plate's path within a step as a
// straight line.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

namespace kt246sim {

inline constexpr double kZeroCelsius = 273.15;  // K

struct PlantParameters {
  double mass = 30.0;         // heat capacity of the plate, J/K
  double loss = 0.2;          // plate to ambient, W/K
  double seebeck = 0.025;     // module, V/K
  double resistance = 1.5;    // module, ohm
  double conductance = 0.3;   // module, plate to heat sink, W/K
  double current = 2.0;       // module current at full output, A
  double sensorLag = 1.0;     // time constant of the control sensor, s
  double deadTime = 2.0;      // s
  double noise = 0.005;       // standard deviation of each sensor's reading, degC
  double ambient = 22.0;      // the air and the heat sink, degC
};

// "bench" (the default), "fast", "lagged"; nothing for another name.
std::optional<PlantParameters> plantPreset(std::string_view name);
std::span<const std::string_view> plantPresetNames();

// The parameters by the names the command line gives them ("mass",
// "sensor_lag", ...); false for an unknown name.
bool setPlantParameter(PlantParameters& plant, std::string_view name, double value);
std::span<const std::string_view> plantParameterNames();

// Empty when the plant can be run, else what is wrong with it: a value out of
// its range, or a module whose Peltier heating outgrows the plate's losses
// (seebeck x current >= loss + conductance) so that full heating never settles.
std::string plantProblem(const PlantParameters& plant);

// What a tuner measures, with the plate at ambient and the module at rest.
// With sensorLag 0 the plant is exactly first order plus dead time for small
// steps of the output; larger steps differ by the Joule heat and the Peltier
// term's kelvin, which heatCoolRatio sums up.
// The defaults are round figures near the bench preset's.
struct PlantFigures {
  double timeConstant = 60.0;  // mass / (loss + conductance), s
  double sensorLag = 0.0;      // s
  double deadTime = 2.0;       // s
  double gain = 0.3;           // steady degC per % of output, small steps
  double heatCoolRatio = 1.5;  // the module's heat into the plate at full heating : out at full cooling
  double noise = 0.005;        // degC
  double ambient = 22.0;       // degC
};
PlantFigures figuresOf(const PlantParameters& plant);
// The plant with these figures exactly: the module's conductances and current
// are the bench preset's, the rest follows from the figures.
PlantParameters plantFromFigures(const PlantFigures& figures);

// The first-order-plus-dead-time model of the figures: exact when sensorLag
// is 0, else the lag is split half to the time constant, half to the dead time.
struct FirstOrderDeadTime {
  double gain;          // degC per %
  double timeConstant;  // s
  double deadTime;      // s
};
FirstOrderDeadTime firstOrderDeadTime(const PlantFigures& figures);

// The proportional gain (% of output per degC) at which the loop closed on
// the figures' linear model oscillates, and the period of that oscillation:
// the phase of gain e^(-deadTime s) / ((timeConstant s + 1)(sensorLag s + 1))
// reaches -180 degrees. A plant without dead time has none (gain infinite,
// period 0). As a PROPORTIONAL BANDWIDTH the gain is 100 / gain degC.
struct UltimateCycle {
  double gain;    // % per degC
  double period;  // s
};
UltimateCycle ultimateCycle(const PlantFigures& figures);

class Plant {
 public:
  // At rest at ambient; seed makes the sensors' noise repeatable.
  Plant(const PlantParameters& parameters, std::uint64_t seed);

  // Runs dt seconds with the module at drive (-1 full cooling to +1 full
  // heating of the plate, after the wiring) and takes new noisy readings.
  void step(double dt, double drive);

  double time() const { return time_; }  // s since the start
  double plate() const { return plate_; }  // degC, the mass itself
  double sensor() const { return sensorReading_; }  // degC, the control sensor: lagged, delayed, noisy
  double heatSink() const { return heatSinkReading_; }  // degC, INPUT 2's sensor
  const PlantParameters& parameters() const { return parameters_; }

 private:
  double delayedSensor() const;

  PlantParameters parameters_;
  double time_ = 0.0;
  double plate_;
  double lagged_;  // the sensor's lag output before the dead time
  std::deque<std::pair<double, double>> history_;  // (time, lagged) over the dead time
  std::mt19937_64 random_;
  std::normal_distribution<double> noise_;
  double sensorReading_;
  double heatSinkReading_;
};

}  // namespace kt246sim
