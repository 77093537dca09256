// The board's control loop as a client meets it: settings written and live
// readings read as frames over kt246-sim's pseudo-terminal. The scripts run
// the fast plant (no noise) on a clock 50 times the wall clock's, so that a
// wait of 0.1 s is 5 s of the board's time, 100 control periods.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "raw_line.h"
#include "register_file.h"
#include "sim_fixture.h"

namespace {

using namespace std::chrono_literals;
using kt246test::RawLine;
using kt246test::Simulator;

// The speed of 50 is written out again as a plain factor where the over-current test turns wall
// time into board time, so the two have to change together.
const std::vector<std::string> kFastBoard = {"--plant", "fast", "--speed", "50"};
constexpr auto kWait = 100ms;

// Takes the base list by value, so the shared kFastBoard keeps its contents and the additions
// follow it: with {"--set", "01=2000"} the four arguments become six.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// One line of a script: write a register, read one and expect its raw value
// (within a tolerance), or let the board run for kWait.
struct Step {
  // In run(), Expect uses code, value, why and tolerance, Write uses code and value, and Wait uses
  // none of them.
  enum class Kind { Write, Expect, Wait };
  Kind kind;
  std::string code;
  std::int32_t value = 0;
  std::string why;
  // In raw units to either side, so 3 lets a temperature be 0.03 off; the default 0 demands the
  // exact value.
  std::int32_t tolerance = 0;
};

Step write(std::string code, std::int32_t value) { return {Step::Kind::Write, std::move(code), value, "", 0}; }
Step expect(std::string code, std::int32_t value, std::string why, std::int32_t tolerance = 0) {
  return {Step::Kind::Expect, std::move(code), value, std::move(why), tolerance};
}
Step wait() { return {Step::Kind::Wait, "", 0, "", 0}; }

class BoardOnTheLine {
 public:
  explicit BoardOnTheLine(const std::vector<std::string>& args) : sim_(args), line_(sim_.devicePath()) {}

  std::int32_t read(const std::string& code) { return valueOf(line_.transact(code), code); }
  void write(const std::string& code, std::int32_t value) {
    char body[16];
    // The frame body is the code and eight hex digits, negatives in two's complement: -50 for
    // register 27 becomes 27ffffffce, ten characters, which fit body with their closing null.
    std::snprintf(body, sizeof body, "%s%08x", code.c_str(), static_cast<unsigned>(value));
    EXPECT_EQ(valueOf(line_.transact(body), code), value) << "the write of " << code << " was not echoed";
  }

  void run(const std::vector<Step>& script) {
    for (const Step& step : script) {
      switch (step.kind) {
        case Step::Kind::Write:
          write(step.code, step.value);
          break;
        case Step::Kind::Wait:
          std::this_thread::sleep_for(kWait);
          break;
        case Step::Kind::Expect:
          // A failed EXPECT does not end the script, so the later steps still run on a board with
          // the settings they count on.
          EXPECT_NEAR(read(step.code), step.value, step.tolerance) << step.code << ": " << step.why;
          break;
      }
    }
  }

 private:
  static std::int32_t valueOf(const std::string& reply, const std::string& code) {
    // A reply must be '*', eight hex digits and three more characters, which are not looked at
    // here. Any other length or start is recorded as a failure, and the 0 returned only lets the
    // script go on.
    if (reply.size() != 12 || reply[0] != '*') {
      ADD_FAILURE() << "no sound reply to " << code << ": \"" << reply << "\"";
      return 0;
    }
    // The digits are read as unsigned and the cast brings the sign back: ffffffae becomes -82.
    return static_cast<std::int32_t>(std::stoul(reply.substr(1, 8), nullptr, 16));
  }

  // sim_ has to stand before line_: members are built in this order, and line_ opens the device
  // path that sim_ gives. They are destroyed in reverse, so the line goes before the simulator it
  // leads to.
  Simulator sim_;
  RawLine line_;
};

// Register codes by their captions, so that the scripts read as the form does.
namespace code {
const char *const kTemp = "01", *kOutput = "02", *kSetTemp = "03", *kStatus = "05", *kInput2 = "06",
                  *kOverCurrentCount = "07";
const char *const kFixedSetTemp = "1c", *kPropBand = "1d", *kIntegralGain = "1e", *kControlDeadband = "25",
                  *kInput1Offset = "26", *kInput2Offset = "27", *kHeatMultiplier = "0c", *kCoolMultiplier = "0d",
                  *kSetTempType = "29", *kHighRange = "21", *kLowRange = "20", *kControlType = "2b",
                  *kAlarmType = "28", *kShutdown = "2e", *kHighAlarm = "23", *kLowAlarm = "24", *kAlarmLatch = "2f",
                  *kOutputOnOff = "2d", *kAlarmSensor = "31", *kUnits = "32", *kRestartAttempts = "0f",
                  *kLatchClear = "33";
}  // namespace code
using namespace code;

TEST(SimLoop, UnitsOffsetsAndTheSetPointInForce) {
  // Each step works on the settings left by those before it, so steps cannot be reordered freely.
  // An offset is a plain number in the unit chosen, without conversion: 1.50 makes 23.50 of 22.00
  // degC, and later 73.10 of 71.60 degF.
  BoardOnTheLine board(kFastBoard);
  // The output is OFF from the factory, so the plate stays at the ambient 22 degC.
  board.run({
      expect(kTemp, 7160, "DEG F, the factory unit: 71.60"),
      expect(kInput2, 7160, "the heat sink at ambient"),
      expect(kSetTemp, 2500, "FIXED SET TEMP"),
      write(kUnits, 1),
      expect(kTemp, 2200, "DEG C"),
      expect(kInput2, 2200, "DEG C"),
      write(kInput1Offset, 150),
      expect(kTemp, 2350, "INPUT1 OFFSET 1.50 added"),
      write(kInput2Offset, -50),
      expect(kInput2, 2150, "INPUT2 OFFSET -0.50 added"),
      write(kSetTempType, 4),
      expect(kSetTemp, 4650, "DIFF. SET=INP2+FIXED SET: 21.50 + 25.00"),
      write(kHighRange, 4000),
      expect(kSetTemp, 4000, "held to SET TEMP HIGH RANGE"),
      write(kSetTempType, 1),
      expect(kSetTemp, 2500, "POTENTIOMETER SET reads as the fixed set point"),
      write(kLowRange, 2600),
      expect(kSetTemp, 2600, "held to SET TEMP LOW RANGE"),
      write(kHighRange, 2000),
      expect(kSetTemp, 2000, "HIGH RANGE wins where the two cross"),
      write(kUnits, 0),
      expect(kTemp, 7310, "DEG F again: 71.60 plus the offset"),
      expect(kSetTemp, 2000, "settings are read in the unit chosen"),
  });
}

TEST(SimLoop, TheSetPointDrivesThePlateInEitherUnit) {
  // Each unit gets a board of its own, so the second run starts from ambient and not from the
  // plate the first one heated.
  for (const int units : {0, 1}) {
    BoardOnTheLine board(kFastBoard);
    const std::int32_t setPoint = units == 1 ? 2667 : 8000;  // 26.67 degC is 80.00 degF
    // The integral gain is needed to settle on the set point: with no error left, the proportional
    // part gives nothing, and the integral has to supply the holding heat, about 82 of 511 or 16
    // %.
    board.run({write(kUnits, units), write(kFixedSetTemp, setPoint), write(kIntegralGain, 1000),
               write(kControlDeadband, 0), write(kOutputOnOff, 1)});
    // Ten time constants of the fast plant.
    for (int i = 0; i < 10; ++i) board.run({wait()});
    board.run({expect(kTemp, setPoint, units == 1 ? "settled in degC" : "settled in degF", 3),
               expect(kOutput, -82, "the heat that holds 26.67 degC", 5)});
  }
}

TEST(SimLoop, TheOutputAndWhatScalesIt) {
  // TEMP held at 20.00: the controller acts on the held reading, so its output stays put.
  BoardOnTheLine board(with(kFastBoard, {"--set", "01=2000"}));
  // Full output is 511 and heating is negative. A shortfall of 5.00 over a band of 10.00 is half,
  // 255.5, read as -256; multipliers of 0.50 and 0.25 give 128 and 64. The two multipliers act on
  // their own sides: with the heat side still at 0.50, cooling reads the whole 256. The waits give
  // the control loop periods in which to act on a new setting before the output is read.
  board.run({
      expect(kOutput, 0, "OUTPUT OFF, the factory's"),
      write(kOutputOnOff, 1),
      wait(),
      expect(kOutput, -256, "PID CONTROL: 5 degrees short over a band of 10.00, 50 % heating"),
      write(kHeatMultiplier, 50),
      wait(),
      expect(kOutput, -128, "HEAT SIDE MULTIPLIER 0.50"),
      write(kFixedSetTemp, 1500),
      wait(),
      expect(kOutput, 256, "5 degrees over: 50 % cooling"),
      write(kCoolMultiplier, 25),
      wait(),
      expect(kOutput, 64, "COOL SIDE MULTIPLIER 0.25"),
      write(kControlType, 0),
      wait(),
      expect(kOutput, 128, "DEADBAND CONTROL: full cooling, times 0.25"),
      write(kFixedSetTemp, 2500),
      wait(),
      expect(kOutput, -256, "full heating, times 0.50"),
      write(kFixedSetTemp, 2050),
      wait(),
      expect(kOutput, -256, "unchanged within half the CONTROL DEADBAND of the set point"),
      write(kControlType, 2),
      wait(),
      expect(kOutput, 0, "COMPUTER CONTROL"),
      write(kControlType, 1),
      write(kFixedSetTemp, 2500),
      write(kHeatMultiplier, 100),
      write(kPropBand, 0),
      wait(),
      expect(kOutput, -511, "PID CONTROL with no band: fully on"),
      write(kOutputOnOff, 0),
      wait(),
      expect(kOutput, 0, "OUTPUT OFF"),
  });
}

TEST(SimLoop, AModuleWiredTheOtherWayRoundDrivesAway) {
  struct Case {
    std::vector<std::string> wiring;
    std::int32_t controlMode;
    bool warms;
  };
  // The first two cases differ only in the wiring and the last two only in the control mode, so
  // the third shows that mode 1 makes up for the reversed module.
  const Case cases[] = {{{}, 0, true}, {{"--wiring", "reversed"}, 0, false}, {{"--wiring", "reversed"}, 1, true}};
  for (const Case& c : cases) {
    BoardOnTheLine board(with(kFastBoard, c.wiring));
    board.run({write(kUnits, 1), write("2c", c.controlMode), write(kFixedSetTemp, 3000), write(kOutputOnOff, 1),
               wait(), wait()});
    const std::string name = (c.wiring.empty() ? "as marked" : "reversed") + std::string(", CONTROL MODE ") +
                             std::to_string(c.controlMode);
    // The plate starts at 22.00. The limits of 25.00 and 15.00 lie on either side of it, so a
    // plate that does not move fails both ways.
    if (c.warms) {
      EXPECT_GT(board.read(kTemp), 2500) << name;
    } else {
      EXPECT_LT(board.read(kTemp), 1500) << name;
      // Below 15.00 the plate is more than 15 degrees short of the set point of 30.00, well past
      // the band of 10.00, so the output stands at its limit.
      EXPECT_EQ(board.read(kOutput), -511) << name << ": full heating asked, cooling got";
    }
  }
}

TEST(SimLoop, AlarmsWithTheirDeadbandAndLatch) {
  // The output stays off, so the readings hold still and only the settings move the alarm. It
  // comes on past a limit and goes off once the reading is back inside by more than the deadband:
  // at 22.00 a HIGH of 22.50 keeps it on, 23.50 clears it. Under SET TRACKING the limits are
  // distances from the set point, so LOW 2.00 means 23.00 here. For the latch, the wait before the
  // offset is taken back lets the board see the alarm with the latch on; the clear then works on a
  // reading that is 1.50 inside HIGH.
  BoardOnTheLine board(kFastBoard);
  // TEMP and INPUT 2 read the ambient 22.00; the set point is 25.00.
  board.run({
      write(kUnits, 1),
      expect(kStatus, 0, "NO ALARMS PICKED"),
      write(kAlarmType, 2),
      write(kHighAlarm, 2100),
      wait(),
      expect(kStatus, 0x01, "FIXED VALUE: above HIGH ALARM SETTING 21.00"),
      write(kHighAlarm, 2250),
      wait(),
      expect(kStatus, 0x01, "below 22.50, but by less than the ALARM DEADBAND of 1.00"),
      write(kHighAlarm, 2350),
      wait(),
      expect(kStatus, 0, "1.50 below HIGH"),
      write(kLowAlarm, 2300),
      wait(),
      expect(kStatus, 0x01, "below LOW ALARM SETTING 23.00"),
      write(kLowAlarm, 2150),
      wait(),
      expect(kStatus, 0x01, "0.50 above LOW: within the deadband"),
      write(kLowAlarm, 2050),
      wait(),
      expect(kStatus, 0, "1.50 above LOW"),
      write(kAlarmType, 1),
      wait(),
      expect(kStatus, 0, "SET TRACKING: 3.00 below the set point, within 20.50"),
      write(kLowAlarm, 200),
      wait(),
      expect(kStatus, 0x01, "SET TRACKING: 3.00 below the set point, more than 2.00"),
      write(kLowAlarm, 350),
      wait(),
      expect(kStatus, 0x01, "within 3.50 but by less than the deadband"),
      write(kLowAlarm, 450),
      wait(),
      expect(kStatus, 0, "1.50 within 4.50"),
      write(kFixedSetTemp, 2000),
      write(kHighAlarm, 150),
      wait(),
      expect(kStatus, 0x01, "SET TRACKING: 2.00 above the set point, more than 1.50"),
      write(kHighAlarm, 350),
      wait(),
      expect(kStatus, 0, "1.50 within 3.50"),
      write(kAlarmType, 2),
      write(kHighAlarm, 2350),
      write(kAlarmSensor, 1),
      write(kInput2Offset, 200),
      wait(),
      expect(kStatus, 0x01, "INPUT2 SENSOR: 24.00 above 23.50"),
      write(kAlarmLatch, 1),
      wait(),
      write(kInput2Offset, 0),
      wait(),
      expect(kStatus, 0x01, "ALARM LATCH ON holds it"),
      write(kLatchClear, 1),
      wait(),
      expect(kStatus, 0, "SEND LATCH CLEAR"),
  });
}

TEST(SimLoop, AnAlarmShutsTheOutputDownWhenToldTo) {
  // Holding TEMP at 20.00 keeps the heating from ending the alarm by itself, so each change in the
  // output comes from the settings. The -256 is half heating, 5.00 short over a band of 10.00.
  BoardOnTheLine board(with(kFastBoard, {"--set", "01=2000"}));
  board.run({
      write(kOutputOnOff, 1),
      write(kAlarmType, 2),
      write(kLowAlarm, 2100),
      wait(),
      expect(kStatus, 0x01, "20.00 below LOW 21.00"),
      expect(kOutput, -256, "NO SHUTDOWN IF ALARM"),
      write(kShutdown, 1),
      wait(),
      expect(kOutput, 0, "MAIN OUT SHUTDOWN IF ALARM"),
      write(kAlarmType, 0),
      wait(),
      expect(kStatus, 0, "NO ALARMS PICKED"),
      expect(kOutput, -256, "no alarm, no shutdown"),
  });
}

TEST(SimLoop, OverCurrentCutsTheOutputAndCountsItsRestarts) {
  // The held TEMP is 5.00 below the set point, so current is asked for as soon as the output is
  // switched on, and not before.
  BoardOnTheLine board(with(kFastBoard, {"--fault", "overcurrent", "--set", "01=2000"}));
  board.run({
      wait(),
      expect(kStatus, 0, "no current asked, none too much"),
      expect(kOverCurrentCount, 0, "no trip"),
  });
  // Taken before the switching-on frame is sent, so the time measured from here is never shorter
  // than the time the output was on, and the upper bound on the trips holds on a slow machine too.
  const auto switchedOn = std::chrono::steady_clock::now();
  board.run({
      write(kOutputOnOff, 1),
      wait(),
      expect(kStatus, 0x08, "OVER CURRENT"),
      expect(kOutput, 0, "the output cut"),
  });
  // One trip, then a restart each second of the board's time.
  const std::int32_t trips = board.read(kOverCurrentCount);
  // Read after the count for the same reason. If 0.12 s have passed, that is 6 s of board time,
  // and at most 7 trips: the first and six restarts.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - switchedOn).count() * 50;
  EXPECT_GE(trips, 5);
  EXPECT_LE(trips, seconds + 1);
  board.run({wait()});
  // The count still grows, so the restarts allowed at the start are not yet used up. That makes
  // the stop at three below the work of the new limit, and since at least 5 trips were counted
  // before, a reading of 3 shows that the latch clear began the count anew.
  EXPECT_GT(board.read(kOverCurrentCount), trips);
  // With two restarts left after a latch clear, the count stops at three.
  board.run({write(kRestartAttempts, 2), write(kLatchClear, 1), wait(), wait(),
             expect(kOverCurrentCount, 3, "the first trip and two restarts"),
             expect(kStatus, 0x08, "OVER CURRENT stays set")});
}

TEST(SimLoop, LowVoltageSetsItsBit) {
  BoardOnTheLine board(with(kFastBoard, {"--fault", "lowvoltage"}));
  board.run({wait(), expect(kStatus, 0x40, "LOW VOLTAGE"), write(kLatchClear, 1), wait(),
             expect(kStatus, 0x40, "the supply is still low")});
}

// Sped up, a 10-minute approach takes 12 s. Two runs with one seed give the
// readings that an in-process board with that seed gives at the same
// simulated moments (known within the time a frame takes).
TEST(SimLoop, SpedUpWithASeedItRunsAsTheSimulatedClockSays) {
  // The simulators and the in-process reference are both set up from this one list, so that they
  // cannot differ in a setting.
  const std::vector<std::string> args = {"--plant",  "lagged", "--speed", "50",     "--seed", "7",
                                         "--set",    "4b=1",   "--set",   "46=1",   "--set",  "50=2700",
                                         "--set",    "52=30",  "--set",   "59=0"};
  std::string error;
  const auto options = kt246sim::parseOptions(with(args, {"tty"}), error);
  ASSERT_TRUE(options) << error;
  kt246sim::BoardSetup setup = options->board;
  setup.seed = *options->seed;
  setup.speed = 1;  // the reference is read in simulated seconds
  // The reference starts at the zero of its clock, so the time handed to read() is directly the
  // simulated time since the start.
  kt246sim::RegisterFile reference(kt246sim::Clock::time_point{}, setup);
  for (const auto& preset : options->presets) reference.preset(preset.readCode, preset.value);
  // TEMP at the end of each control period, as far as asked for.
  std::vector<std::int32_t> temps;
  // temps[i] is the reading at i * 50 ms. Calls extend the list and keep what is there, so the
  // reference is read once for each period, in rising order of time.
  const auto tempsTo = [&](double seconds) {
    while (temps.size() * 0.05 <= seconds) {
      temps.push_back(*reference.read("01", kt246sim::Clock::time_point{} + temps.size() * 50ms));
    }
  };
  using Clock = std::chrono::steady_clock;
  // The simulator's clock starts at some moment between spawned and ready, and the test cannot
  // tell which, so both are kept as bounds.
  struct Run {
    Clock::time_point spawned, ready;
    std::unique_ptr<BoardOnTheLine> board;
  };
  std::vector<Run> runs(2);
  for (Run& run : runs) {
    run.spawned = Clock::now();
    run.board = std::make_unique<BoardOnTheLine>(args);
    run.ready = Clock::now();
  }
  for (const auto wall : {2s, 12s}) {
    // Timed from the last board to be ready, so both have run for at least the full wall time: 2 s
    // is 100 s of board time, 12 s is 600 s.
    std::this_thread::sleep_until(runs.back().ready + wall);
    for (Run& run : runs) {
      const auto sent = Clock::now();
      const std::int32_t temp = run.board->read(kTemp);
      const auto received = Clock::now();
      // The simulated moment of the reply lies between these two.
      const double earliest = std::chrono::duration<double>(sent - run.ready).count() * 50;
      const double latest = std::chrono::duration<double>(received - run.spawned).count() * 50;
      // Has to come before the iterators below are taken: it may move the vector's storage, and it
      // fills the list up to the last index they use.
      tempsTo(latest);
      // Dividing by the period and cutting off gives the index in force at a moment, and the + 1
      // takes in the last one: 100.02 s to 100.62 s gives indices 2000 to 2012, 13 readings. The
      // set is sorted, so its ends are the lowest and highest for the message.
      const std::set<std::int32_t> possible(temps.begin() + static_cast<long>(earliest / 0.05),
                                            temps.begin() + static_cast<long>(latest / 0.05) + 1);
      EXPECT_TRUE(possible.contains(temp)) << temp << " is not what the board reads from " << earliest << " s to "
                                          << latest << " s: " << *possible.begin() << " to " << *possible.rbegin();
      if (wall == 12s) {
        EXPECT_NEAR(temp, 2700, 20) << "after 600 s of the board's time";
      } else {
        // Still more than 0.40 short of 27.00 at this point, which shows that the later check sees
        // an approach and not a plate that was there from the start.
        EXPECT_LT(temp, 2660) << "after 100 s of the board's time";
      }
    }
  }
}

}  // namespace
