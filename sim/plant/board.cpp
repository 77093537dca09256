/*
 * Steps the simulated board in whole control periods, with periods_ as its only clock. Each period
 * takes both readings once and feeds the same values to the alarm and the control law; the
 * resulting output then drives the plant through that period. Held values replace readings or
 * output on that path.
 */
#include "board.h"

#include <cmath>
#include <limits>

namespace kt246sim {

Board::Board(const PlantParameters& plant, std::uint64_t seed, Wiring wiring) : plant_(plant, seed), wiring_(wiring) {}

// alarm_ is taken from the judge again because status() reads the stored copy; an alarm last
// judged beyond its limit stays on. With nextTrip_ at the present period, a lasting over-current
// can trip again at once.
void Board::clearLatch() {
  alarmJudge_.clearLatch();
  alarm_ = alarmJudge_.on();
  statusBits_ = 0;
  overCurrentCount_ = 0;
  trips_ = 0;
  nextTrip_ = periods_;
}

void Board::advanceTo(double seconds) {
  if (!(seconds > time())) return;
  // A moment that is a whole number of periods in decimal falls on the
  // period's end, whichever way its binary rounding went.
  const auto due = static_cast<long long>(std::floor(seconds / kControlPeriod + 1e-6));
  while (periods_ < due) runPeriod();
}

double Board::inLineUnits(double celsius) const {
  return settings_.units == Units::DegC ? celsius : celsius * 1.8 + 32.0;
}

double Board::temp() const {
  return heldTemp_.value_or(inLineUnits(plant_.sensor()) + settings_.input1Offset);
}

double Board::input2() const {
  return heldInput2_.value_or(inLineUnits(plant_.heatSink()) + settings_.input2Offset);
}

double Board::setPoint() const { return setPointInForce(settings_, input2()); }

void Board::runPeriod() {
  const double temp = this->temp();
  const double input2 = this->input2();
  const double setPoint = setPointInForce(settings_, input2);
  alarm_ = alarmJudge_.judge(settings_, setPoint, settings_.alarmOnInput2 ? input2 : temp);
  if (fault_ == PlantFault::LowVoltage) statusBits_ |= kStatusLowVoltage;

  const bool switchedOff = !settings_.outputOn || (settings_.shutdownOnAlarm && alarm_);
  const bool held = switchedOff || fault_ == PlantFault::OverCurrent;
  // The law runs even while held, so its error history stays current.
  const double demand = law_.output(settings_, setPoint, temp, kControlPeriod, held);
  if (fault_ == PlantFault::OverCurrent && !switchedOff && demand != 0.0) tripOverCurrent();
  // A held output wins even over a switched-off or faulted one.
  output_ = heldOutput_.value_or(held ? 0.0 : demand);

  // Two reversals cancel; with just one, 50 % becomes a drive of -0.5.
  const double polarity = (settings_.reversedMode ? -1.0 : 1.0) * (wiring_ == Wiring::Reversed ? -1.0 : 1.0);
  plant_.step(kControlPeriod, output_ / 100.0 * polarity);
  ++periods_;
}

void Board::tripOverCurrent() {
  // The first trip, then one restart a second while restarts are left; each
  // cuts the output again at once.
  if (periods_ < nextTrip_ || (trips_ > 0 && trips_ > settings_.restartAttempts)) return;
  ++trips_;
  if (overCurrentCount_ < std::numeric_limits<std::int32_t>::max()) ++overCurrentCount_;
  statusBits_ |= kStatusOverCurrent;
  // 1.0 s / 0.05 s is 20 periods.
  nextTrip_ = periods_ + std::llround(kRestartInterval / kControlPeriod);
}

}  // namespace kt246sim
