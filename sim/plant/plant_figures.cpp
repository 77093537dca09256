// The plant's figures as a tuner sees them, and a plant made to measure.
#include "plant.h"

#include <algorithm>
#include <cmath>

namespace kt246sim {

// Needs loss + conductance above zero, as both the time constant and the gain divide by it. The
// default parameters give 14.76 W of Peltier heat and 3 W of Joule heat, hence 60 s, 0.295 degC
// per % and a ratio of 17.76 / 11.76 = 1.51.
PlantFigures figuresOf(const PlantParameters& plant) {
  const double conductance = plant.loss + plant.conductance;
  const double peltier = plant.seebeck * plant.current * (plant.ambient + kZeroCelsius);  // W at full output
  const double joule = 0.5 * plant.resistance * plant.current * plant.current;
  PlantFigures figures;
  figures.timeConstant = plant.mass / conductance;
  figures.sensorLag = plant.sensorLag;
  figures.deadTime = plant.deadTime;
  figures.gain = peltier / conductance / 100.0;
  // Once Joule heat matches the Peltier heat, full cooling draws no net heat and the ratio has no
  // finite value.
  figures.heatCoolRatio = peltier > joule ? (peltier + joule) / (peltier - joule) : INFINITY;
  figures.noise = plant.noise;
  figures.ambient = plant.ambient;
  return figures;
}

PlantParameters plantFromFigures(const PlantFigures& figures) {
  PlantParameters plant;  // the bench preset's module and losses
  const double conductance = plant.loss + plant.conductance;
  const double peltier = figures.gain * 100.0 * conductance;
  // Solves ratio = (peltier + joule) / (peltier - joule) for joule, which needs a finite ratio: 15
  // W at 1.5 gives 3 W.
  const double joule = peltier * (figures.heatCoolRatio - 1.0) / (figures.heatCoolRatio + 1.0);
  plant.mass = figures.timeConstant * conductance;
  plant.seebeck = peltier / (plant.current * (figures.ambient + kZeroCelsius));
  plant.resistance = 2.0 * joule / (plant.current * plant.current);
  plant.sensorLag = figures.sensorLag;
  plant.deadTime = figures.deadTime;
  plant.noise = figures.noise;
  plant.ambient = figures.ambient;
  return plant;
}

FirstOrderDeadTime firstOrderDeadTime(const PlantFigures& figures) {
  // Sorting the two lags makes the result the same whichever is larger: 60 s and 1 s with 2 s of
  // dead time become 60.5 s and 2.5 s.
  const double larger = std::max(figures.timeConstant, figures.sensorLag);
  const double smaller = std::min(figures.timeConstant, figures.sensorLag);
  return {figures.gain, larger + smaller / 2.0, figures.deadTime + smaller / 2.0};
}

UltimateCycle ultimateCycle(const PlantFigures& figures) {
  if (!(figures.deadTime > 0.0)) return {INFINITY, 0.0};
  const auto phaseLag = [&](double w) {
    return std::atan(w * figures.timeConstant) + std::atan(w * figures.sensorLag) + w * figures.deadTime;
  };
  // The lag grows with the frequency and passes pi before pi / deadTime.
  double low = 0.0, high = M_PI / figures.deadTime;
  // Bisection keeps the crossing between low and high; 200 halvings exhaust a double's precision,
  // so no tolerance is needed.
  for (int i = 0; i < 200; ++i) {
    const double middle = (low + high) / 2.0;
    (phaseLag(middle) < M_PI ? low : high) = middle;
  }
  const double w = (low + high) / 2.0;
  // The loop gain at w is figures.gain / attenuation, so its inverse brings the loop to exactly
  // one. The default figures give about 159 % per degC and 7.9 s.
  const double attenuation =
      std::hypot(1.0, w * figures.timeConstant) * std::hypot(1.0, w * figures.sensorLag);
  return {attenuation / figures.gain, 2.0 * M_PI / w};
}

}  // namespace kt246sim
