// The plant and the closed loop against what the heat balance gives in closed
// form: the plate's heat balance in kelvin,
//   mass dθ/dt = G (θa - θ) - S i θ + R i² / 2,   G = loss + conductance,
// with i = -drive x current, seen through the sensor's lag and dead time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board.h"
#include "plant.h"

namespace kt246sim {
namespace {

constexpr double kKelvin = 273.15;

PlantParameters quiet(PlantParameters plant) {
  plant.noise = 0.0;
  return plant;
}

PlantParameters preset(const char* name) { return quiet(*plantPreset(name)); }

// The steady plate under a constant drive, and the time constant of getting there.
struct Settling {
  double plate;         // degC
  double timeConstant;  // s
};

Settling underDrive(const PlantParameters& p, double drive) {
  const double g = p.loss + p.conductance;
  const double i = -drive * p.current;
  const double ambient = p.ambient + kKelvin;
  return {(g * ambient + p.resistance * i * i / 2) / (g + p.seebeck * i) - kKelvin, p.mass / (g + p.seebeck * i)};
}

// The sensor after a step of the drive at time 0 from rest at ambient: the
// first-order plate through the sensor's lag, dead time later.
double sensorAfterStep(const PlantParameters& p, double drive, double t) {
  const Settling s = underDrive(p, drive);
  const double x = t - p.deadTime;
  if (x <= 0) return p.ambient;
  const double tau = s.timeConstant, lag = p.sensorLag;
  const double done = lag == 0 ? 1 - std::exp(-x / tau)
                               : 1 - (tau * std::exp(-x / tau) - lag * std::exp(-x / lag)) / (tau - lag);
  return p.ambient + (s.plate - p.ambient) * done;
}

// A plant made from the figures the tuning table spans.
PlantParameters measured(double timeConstant, double deadShare, double heatCool, double noise = 0.0) {
  PlantFigures figures;
  figures.timeConstant = timeConstant;
  figures.deadTime = deadShare * timeConstant;
  figures.heatCoolRatio = heatCool;
  figures.noise = noise;
  return plantFromFigures(figures);
}

ControlSettings degC(double setPoint) {
  ControlSettings s;
  s.units = Units::DegC;
  s.outputOn = true;
  s.fixedSetPoint = setPoint;
  s.controlDeadband = 0;
  return s;
}

struct PlantCase {
  std::string name;
  PlantParameters plant;
};

const std::vector<PlantCase>& plantCases() {
  static const std::vector<PlantCase> cases = {
      {"bench", preset("bench")},
      {"fast", preset("fast")},
      {"lagged", preset("lagged")},
      {"5 s, dead 0.05, heat:cool 1", measured(5, 0.05, 1)},
      {"500 s, dead 0.6, heat:cool 3", measured(500, 0.6, 3)},
  };
  return cases;
}

TEST(Plant, OpenLoopStepFollowsItsCurve) {
  for (const PlantCase& c : plantCases()) {
    for (double drive : {1.0, 0.3, -0.3, -1.0}) {
      Plant plant(c.plant, 1);
      const double tau = underDrive(c.plant, drive).timeConstant;
      const double end = c.plant.deadTime + 5 * tau;
      double worst = 0;
      for (int n = 1; n * Board::kControlPeriod <= end; ++n) {
        plant.step(Board::kControlPeriod, drive);
        worst = std::max(worst, std::abs(plant.sensor() - sensorAfterStep(c.plant, drive, plant.time())));
      }
      // The sensor's lag follows the plate's curve in straight pieces of a control period.
      EXPECT_LT(worst, 1e-5 * std::abs(underDrive(c.plant, drive).plate - c.plant.ambient)) << c.name << ", drive " << drive;
      EXPECT_NEAR(plant.plate(), underDrive(c.plant, drive).plate, 0.01 * std::abs(plant.plate() - c.plant.ambient))
          << c.name << ", drive " << drive;
    }
  }
}

TEST(Plant, ProportionalOnlyLeavesTheClosedFormError) {
  struct Case {
    std::string plant;
    double band;  // degC
    double setPoint;
  };
  const Case cases[] = {{"bench", 10, 30}, {"bench", 4, 15}, {"fast", 20, 40}, {"lagged", 10, 27}, {"lagged", 25, 5}};
  for (const Case& c : cases) {
    const PlantParameters p = preset(c.plant.c_str());
    // The root of the heat balance with the drive (set - T) / band.
    const auto balance = [&](double t) {
      const double i = -(c.setPoint - t) / c.band * p.current;
      return (p.loss + p.conductance) * (p.ambient - t) - p.seebeck * i * (t + kKelvin) + p.resistance * i * i / 2;
    };
    double low = std::min(p.ambient, c.setPoint), high = std::max(p.ambient, c.setPoint);
    for (int i = 0; i < 100; ++i) {
      const double middle = (low + high) / 2;
      ((balance(middle) > 0) == (balance(low) > 0) ? low : high) = middle;
    }
    ControlSettings s = degC(c.setPoint);
    s.propBand = c.band;
    Board board(p, 1);
    board.configure(s);
    board.advanceTo(20 * figuresOf(p).timeConstant);
    EXPECT_NEAR(board.temp(), low, 1e-3) << c.plant << " band " << c.band << " to " << c.setPoint;
    EXPECT_LT(std::abs(board.output()), 100) << c.plant << ": the case needs an output short of full";
  }
}

TEST(Plant, IntegralLeavesNoErrorAndTheSaturationNoWindUp) {
  struct Case {
    std::string plant;
    double band, integral, setPoint;
  };
  // Towards 55 degC full heating holds for minutes: an integral that kept
  // counting meanwhile would carry the plate far past the set point.
  const Case cases[] = {{"bench", 4, 2, 30}, {"bench", 4, 2, 10}, {"bench", 4, 2, 55},
                        {"fast", 10, 20, 45}, {"lagged", 10, 0.5, 27}};
  for (const Case& c : cases) {
    ControlSettings s = degC(c.setPoint);
    s.propBand = c.band;
    s.integralGain = c.integral;
    Board board(preset(c.plant.c_str()), 1);
    board.configure(s);
    double overshoot = 0;
    const double tau = figuresOf(board.plant().parameters()).timeConstant;
    const double direction = c.setPoint > board.temp() ? 1 : -1;
    while (board.time() < 30 * tau) {
      board.advanceTo(board.time() + Board::kControlPeriod);
      overshoot = std::max(overshoot, (board.temp() - c.setPoint) * direction);
    }
    const std::string name = c.plant + " to " + std::to_string(c.setPoint);
    EXPECT_NEAR(board.temp(), c.setPoint, 2e-3) << name;
    EXPECT_LT(overshoot, 0.1 * std::abs(c.setPoint - 22)) << name;
  }
}

TEST(Plant, DeadbandControlCyclesWithinTheBandAndWhatTheDelaysAdd) {
  struct Case {
    std::string plant;
    double band, setPoint;
  };
  const Case cases[] = {{"bench", 1, 25}, {"bench", 0.2, 18}, {"fast", 2, 30}, {"lagged", 1, 27}};
  for (const Case& c : cases) {
    const PlantParameters p = preset(c.plant.c_str());
    ControlSettings s = degC(c.setPoint);
    s.type = ControlType::Deadband;
    s.controlDeadband = c.band;
    Board board(p, 1);
    board.configure(s);
    // After an edge is crossed the plate runs on through a control period,
    // the dead time and the sensor's lag, at most as fast as full output
    // moves it from a degree outside the band.
    const double delays = Board::kControlPeriod + p.deadTime + p.sensorLag;
    const auto slope = [&](double drive, double t) {
      const double i = -drive * p.current;
      return std::abs((p.loss + p.conductance) * (p.ambient - t) - p.seebeck * i * (t + kKelvin) +
                      p.resistance * i * i / 2) / p.mass;
    };
    // Heating is fastest where the plate is coldest, cooling where it is warmest.
    const double highest = c.setPoint + c.band / 2 + slope(1, c.setPoint - c.band / 2 - 1) * delays;
    const double lowest = c.setPoint - c.band / 2 - slope(-1, c.setPoint + c.band / 2 + 1) * delays;

    const double tau = figuresOf(p).timeConstant;
    board.advanceTo(10 * tau);
    double high = -INFINITY, low = INFINITY;
    bool heated = false, cooled = false;
    while (board.time() < 20 * tau) {
      board.advanceTo(board.time() + Board::kControlPeriod);
      high = std::max(high, board.temp());
      low = std::min(low, board.temp());
      heated |= board.output() == 100;
      cooled |= board.output() == -100;
    }
    const std::string name = c.plant + " band " + std::to_string(c.band);
    EXPECT_TRUE(heated && cooled) << name;
    EXPECT_GE(high, c.setPoint + c.band / 2) << name;
    EXPECT_LE(low, c.setPoint - c.band / 2) << name;
    EXPECT_LE(high, highest) << name;
    EXPECT_GE(low, lowest) << name;
  }
}

TEST(Plant, CoolsBelowAmbientAsFarAsTheModuleGives) {
  PlantParameters strong = preset("fast");
  strong.current = 8.0;  // beyond the module's best cooling current
  for (const PlantParameters& p : {preset("bench"), preset("fast"), strong, measured(5, 0.1, 3)}) {
    // The cooling current where dθ/di is 0 gives the coldest plate; full
    // output gives it when that current lies beyond.
    const double g = p.loss + p.conductance, r = p.resistance, s = p.seebeck, ambient = p.ambient + kKelvin;
    const double best = std::min((-r * g + std::sqrt(r * r * g * g + 2 * r * s * s * g * ambient)) / (r * s), p.current);
    const double coldest = (g * ambient + r * best * best / 2) / (g + s * best) - kKelvin;

    const double tau = figuresOf(p).timeConstant;
    const auto steady = [&](double drive) {
      Plant plant(p, 1);
      while (plant.time() < 30 * tau) plant.step(Board::kControlPeriod, drive);
      return plant.plate();
    };
    const std::string name = std::to_string(p.current) + " A, " + std::to_string(r) + " ohm";
    EXPECT_NEAR(steady(-best / p.current), coldest, 1e-6) << name;
    for (int tenths = 1; tenths <= 10; ++tenths) EXPECT_GE(steady(-0.1 * tenths), coldest - 1e-6) << name;
    EXPECT_LT(coldest, p.ambient - 10) << name;
  }
}

TEST(Plant, WiredTheOtherWayRoundItRunsAwayUnderFullOutput) {
  struct Case {
    Wiring wiring;
    bool reversedMode;
    bool runsAway;
  };
  const Case cases[] = {{Wiring::AsMarked, false, false},
                        {Wiring::Reversed, false, true},
                        {Wiring::AsMarked, true, true},
                        {Wiring::Reversed, true, false}};
  for (const Case& c : cases) {
    for (double setPoint : {30.0, 12.0}) {
      const PlantParameters p = preset("bench");
      ControlSettings s = degC(setPoint);
      s.propBand = 4;
      s.integralGain = 2;
      s.reversedMode = c.reversedMode;
      Board board(p, 1, c.wiring);
      board.configure(s);
      board.advanceTo(15 * figuresOf(p).timeConstant);
      const std::string name = std::string(c.wiring == Wiring::Reversed ? "reversed" : "as marked") +
                               (c.reversedMode ? ", HEAT WP2+" : ", HEAT WP1+") + " to " + std::to_string(setPoint);
      if (c.runsAway) {
        const double heating = setPoint > p.ambient ? 1 : -1;
        EXPECT_EQ(board.output(), 100 * heating) << name;
        // The module pumps the other way: the plate settles at its far end.
        EXPECT_NEAR(board.temp(), underDrive(p, -heating).plate, 0.01) << name;
      } else {
        EXPECT_NEAR(board.temp(), setPoint, 0.01) << name;
      }
    }
  }
}

TEST(PlantFigures, APlantMadeToMeasureHasItsFigures) {
  for (double timeConstant : {5.0, 60.0, 500.0}) {
    for (double deadShare : {0.05, 0.3, 0.6}) {
      for (double heatCool : {1.0, 2.0, 3.0}) {
        for (double noise : {0.0, 0.02}) {
          const PlantParameters plant = measured(timeConstant, deadShare, heatCool, noise);
          ASSERT_EQ(plantProblem(plant), "");
          const PlantFigures f = figuresOf(plant);
          EXPECT_NEAR(f.timeConstant, timeConstant, 1e-9 * timeConstant);
          EXPECT_NEAR(f.deadTime, deadShare * timeConstant, 1e-9 * timeConstant);
          EXPECT_NEAR(f.heatCoolRatio, heatCool, 1e-9);
          EXPECT_NEAR(f.gain, PlantFigures{}.gain, 1e-12);
          EXPECT_EQ(f.noise, noise);
          EXPECT_EQ(f.sensorLag, 0.0);
          const FirstOrderDeadTime model = firstOrderDeadTime(f);
          EXPECT_EQ(model.timeConstant, f.timeConstant);
          EXPECT_EQ(model.deadTime, f.deadTime);
        }
      }
    }
  }
  // The presets as the manual page gives them.
  EXPECT_DOUBLE_EQ(figuresOf(*plantPreset("lagged")).timeConstant, 107);
  EXPECT_DOUBLE_EQ(figuresOf(*plantPreset("lagged")).deadTime, 11);
  EXPECT_DOUBLE_EQ(figuresOf(*plantPreset("bench")).timeConstant, 60);
  EXPECT_DOUBLE_EQ(figuresOf(*plantPreset("fast")).timeConstant, 5);
}

// A proportional loop closed on the plant at a share of the ultimate gain:
// below it the oscillation dies away, above it grows, at the ultimate period.
TEST(PlantFigures, TheUltimateGainAndPeriodHoldOnThePlant) {
  const PlantParameters plants[] = {measured(5, 0.05, 1), measured(60, 0.2, 2), measured(500, 0.6, 3),
                                    preset("bench")};
  for (const PlantParameters& p : plants) {
    const UltimateCycle ultimate = ultimateCycle(figuresOf(p));
    for (double share : {0.9, 1.1}) {
      Plant plant(p, 1);
      const double dt = ultimate.period / 2000, setPoint = p.ambient + 0.05;
      std::vector<double> highs, lows, highTimes;
      double before = 0, last = 0;
      while (plant.time() < 8 * ultimate.period) {
        plant.step(dt, std::clamp(share * ultimate.gain * (setPoint - plant.sensor()) / 100, -1.0, 1.0));
        const double now = setPoint - plant.sensor();
        if (plant.time() > ultimate.period && last > before && last >= now) {
          highs.push_back(last);
          highTimes.push_back(plant.time());
        }
        if (plant.time() > ultimate.period && last < before && last <= now) lows.push_back(last);
        before = last;
        last = now;
      }
      const std::string name = "tau " + std::to_string(figuresOf(p).timeConstant) + " at " + std::to_string(share);
      ASSERT_GE(std::min(highs.size(), lows.size()), 4u) << name;
      const double growth = (highs[3] - lows[3]) / (highs[1] - lows[1]);
      if (share < 1) {
        EXPECT_LT(growth, 0.95) << name;
      } else {
        EXPECT_GT(growth, 1.05) << name;
      }
      EXPECT_NEAR((highTimes[3] - highTimes[1]) / 2, ultimate.period, 0.05 * ultimate.period) << name;
    }
  }
}

}  // namespace
}  // namespace kt246sim
