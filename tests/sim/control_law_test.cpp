// The control law's units: a proportional band in degrees, the integral in
// repeats per minute, the derivative in seconds, and the band in which the
// output holds.
#include <gtest/gtest.h>

#include <string>

#include "control_law.h"

namespace kt246sim {
namespace {

constexpr double kPeriod = 0.05;

ControlSettings pid(double band, double integral, double derivative, double deadband = 0) {
  ControlSettings s;
  s.propBand = band;
  s.integralGain = integral;
  s.derivativeGain = derivative;
  s.controlDeadband = deadband;
  return s;
}

TEST(ControlLaw, UnitsOfTheGains) {
  struct Case {
    std::string what;
    ControlSettings settings;
    double startError, errorPerSecond, seconds;
    double output;  // percent
  };
  const Case cases[] = {
      {"2 degrees into a band of 10", pid(10, 0, 0), 2, 0, 1, 20},
      {"a band of 10 in a unit of its own: 10 degrees is full", pid(10, 0, 0), 10, 0, 1, 100},
      {"one repeat per minute: after 60 s the integral doubles 1 degree's 10 %", pid(10, 1, 0), 1, 0, 60, 20},
      {"3 repeats per minute for 20 s", pid(10, 3, 0), 1, 0, 20, 20},
      {"a rate of 0.1 degree per second for 5 s of derivative: 0.5 degree more", pid(10, 0, 5), 1, 0.1, 30, 10 * (4 + 0.5)},
      {"cooling: the error below zero", pid(5, 0, 0), -1, 0, 1, -20},
  };
  for (const Case& c : cases) {
    ControlLaw law;
    double output = 0;
    for (int n = 0; n * kPeriod < c.seconds - 1e-9; ++n) {
      // The error at the start of each period; the integral counts it for the period.
      output = law.output(c.settings, c.startError + c.errorPerSecond * n * kPeriod, 0, kPeriod, false);
    }
    EXPECT_NEAR(output, c.output, 0.3) << c.what;
  }
}

TEST(ControlLaw, HoldsInsideTheDeadbandAndWhileSwitchedOff) {
  const ControlSettings s = pid(10, 6, 0, 2);
  ControlLaw law;
  EXPECT_DOUBLE_EQ(law.output(s, 3, 0, kPeriod, false), 30 + 10 * 0.1 * 3 * kPeriod);
  // Within 1 degree of the set point the output stays as it was, integral and all.
  const double before = law.output(s, 2, 0, kPeriod, false);
  for (int n = 0; n < 100; ++n) EXPECT_DOUBLE_EQ(law.output(s, 0.5, 0, kPeriod, false), before);
  // Switched off, the integral stays: once on again, the output goes on from there.
  for (int n = 0; n < 1000; ++n) law.output(s, 2, 0, kPeriod, true);
  EXPECT_NEAR(law.output(s, 2, 0, kPeriod, false), before + 10 * 0.1 * 2 * kPeriod, 1e-9);
}

}  // namespace
}  // namespace kt246sim
