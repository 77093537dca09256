// The settings proposed for a plant's first-order-plus-dead-time model, in
// the board's units. The board's own law is not documented; they are
// computed for the law kt246-sim(1) gives:
//   output = 100 % / PB x (e + IG / 60 x integral of e dt + DG x de/dt)
// with PB the PROPORTIONAL BANDWIDTH in degrees, IG the INTEGRAL GAIN in
// repeats per minute and DG the DERIVATIVE GAIN in seconds.
#pragma once

#include <cstdint>

#include "relay_cycles.h"

namespace tecset {

// Said wherever proposed settings are shown.
inline constexpr char kProposalNote[] =
    "computed for the law in kt246-sim(1); confirm on your board with a Step Test";

struct ProposedSettings {
  // As the board holds them: PROPORTIONAL BANDWIDTH in fiftieths, INTEGRAL
  // and DERIVATIVE GAIN in hundredths.
  std::int32_t propBandRaw = 0;
  std::int32_t integralGainRaw = 0;
  std::int32_t derivativeGainRaw = 0;
  double propBand() const { return propBandRaw * 0.02; }        // degrees
  double integralGain() const { return integralGainRaw * 0.01; }  // repeats per minute
  double derivativeGain() const { return derivativeGainRaw * 0.01; }  // seconds
};

// The rule, for the model's gain K (degrees per %), time constant T and dead
// time L: a closed loop as a first-order response of time constant 1.5 L
// after the dead time, so with the loop time 2.5 L
//   controller gain Kc = T / (K x 2.5 L)    (% per degree; PB = 100 / Kc)
//   integral time   Ti = min(T, 4 x 2.5 L)  (s; IG = 60 / Ti)
//   derivative time Td = 0.2 L              (s; DG = Td)
// rounded to the board's steps. The benchmark tuning_bench shows what it
// gives on the slow mount.
ProposedSettings ProposeSettings(const FirstOrderModel& model);

}  // namespace tecset
