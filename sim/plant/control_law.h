// The law by which the simulated board turns its settings and its sensors'
// readings into its output. The board's own law is not documented: this is
// the simulator's, as kt246-sim(1) states it. Temperatures are in degrees of
// the unit the board is set to, times in seconds, the output in percent of
// full output with heating positive.
#pragma once

namespace kt246sim {

enum class ControlType { Deadband, Pid, Computer };
enum class AlarmType { None, SetTracking, FixedValue };
enum class Units { DegF, DegC };

// The settings as the law uses them; the defaults are the factory's.
struct ControlSettings {
  double fixedSetPoint = 25.0;
  bool setPointFromInput2 = false;  // "DIFF. SET=INP2+FIXED SET": INPUT 2 plus the fixed set point
  double setLowRange = 0.0;
  double setHighRange = 100.0;
  ControlType type = ControlType::Pid;
  double propBand = 10.0;        // degrees over which the output goes from none to full
  double integralGain = 0.0;     // repeats per minute
  double derivativeGain = 0.0;   // seconds
  double controlDeadband = 2.0;  // degrees, the whole band around the set point
  double heatMultiplier = 1.0;
  double coolMultiplier = 1.0;
  bool reversedMode = false;  // "HEAT WP2+ AND WP1-": the module driven the other way round
  bool outputOn = false;
  Units units = Units::DegF;
  double input1Offset = 0.0;
  double input2Offset = 0.0;
  AlarmType alarmType = AlarmType::None;
  bool alarmOnInput2 = false;
  double highAlarm = 100.0;
  double lowAlarm = 0.0;
  double alarmDeadband = 1.0;
  bool alarmLatch = false;
  bool shutdownOnAlarm = false;
  int restartAttempts = 300;  // over-current restarts
};

// FIXED SET TEMP, or INPUT 2 plus it, held within SET TEMP LOW and HIGH RANGE
// (HIGH wins when the two cross).
double setPointInForce(const ControlSettings& settings, double input2);

class ControlLaw {
 public:
  // The output for the control period of dt seconds that starts now, scaled
  // by the side multipliers. held: the output is forced to zero this period
  // (OUTPUT OFF, a shutdown, a fault), so the integral stays as it is.
  double output(const ControlSettings& settings, double setPoint, double temp, double dt, bool held);

 private:
  double pid(const ControlSettings& settings, double error, double dt, bool held);

  double demand_ = 0.0;     // percent, before the multipliers; held inside the deadband
  double integral_ = 0.0;   // degree seconds
  double rate_ = 0.0;       // the error's rate, smoothed, degrees per second
  double lastError_ = 0.0;
  bool started_ = false;
};

// The alarm of ALARM TYPE on one sensor's reading, with ALARM DEADBAND as
// hysteresis and ALARM LATCH.
class Alarm {
 public:
  // Judges a reading; true while the alarm is on.
  bool judge(const ControlSettings& settings, double setPoint, double reading);
  void clearLatch() { latched_ = false; }
  bool on() const { return high_ || low_ || latched_; }

 private:
  bool high_ = false;
  bool low_ = false;
  bool latched_ = false;
};

}  // namespace kt246sim
