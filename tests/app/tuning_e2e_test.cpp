// The Tuning menu's windows offscreen against kt246-sim's fast mount at
// twenty times the wall clock's speed: a step test and an autotune followed
// through the form's sampling passes, their endings, and in the simulator's
// frame log every register they touched written back as it was, also when
// the window or the program closes mid-run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app_fixture.h"
#include "autotune_window.h"
#include "run_watch.h"
#include "sim_fixture.h"
#include "step_test_window.h"
#include "written_frames.h"

using namespace tecset;
using apptest::ctl;
using kt246test::LeftChanged;
using kt246test::WritesIn;
using Args = std::vector<std::string>;
using Writes = std::map<std::string, std::int32_t>;

namespace {

// The list is taken by value, so kBoard stays as it is and the caller gets a longer copy. The
// additions go last on purpose: kRelayBoard repeats "--set 50" with 2200 after kBoard's 3000, and
// kRelayBefore expects the 2200.
Args With(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The fast mount in DEG C, its output on, under PID CONTROL for 30.00
// (PROPORTIONAL BANDWIDTH 4.00, INTEGRAL GAIN 4.00, no deadband).
const Args kBoard = {"--plant", "fast", "--speed", "20", "--seed", "1", "--set", "4b=1", "--set", "46=1",
                     "--set", "50=3000", "--set", "51=200", "--set", "52=400", "--set", "59=0"};
// Keyed by write code, whereas the --set arguments above use read codes: 50 is written as 1c, 51
// as 1d, 52 as 1e and 59 as 25. LeftChanged compares the log with these raw values, so a change to
// kBoard must be made here too. Raw 200 is 4.00 for the bandwidth, counted in fiftieths, but raw
// 400 is 4.00 for the gain, counted in hundredths.
const Writes kBefore = {{"1c", 3000}, {"1d", 200}, {"1e", 400}, {"1f", 0},   {"25", 0},
                        {"2b", 1},    {"0c", 100}, {"0d", 100}};
// Its dead time 12 s and its time constant 200 s: a relay cycle of about 2.5 s
// of the wall clock, some 25 passes at the fastest sample time.
const Args kRelayBoard = With(kBoard, {"--plant-set", "mass=100,dead_time=12", "--set", "50=2200"});
// Differs from kBefore in 1c alone, the set point that kRelayBoard overrides.
const Writes kRelayBefore = {{"1c", 2200}, {"1d", 200}, {"1e", 400}, {"1f", 0},   {"25", 0},
                             {"2b", 1},    {"0c", 100}, {"0d", 100}};

// Runs one simulator and one program window per test. Derived fixtures pass the simulator's
// arguments up and then open their own tuning window through the menu command, as a user would.
class TuningWindows : public ::testing::Test {
 protected:
  // The simulator has to be up before opencom, since its device path exists only then; the
  // initializer list sees to that. A sample time of 0.1 s of the wall clock is 2 s of the
  // simulated plant at speed 20.
  explicit TuningWindows(const Args& simArgs) : sim(simArgs) {
    window = std::make_unique<apptest::Window>(SetupProgramLink());
    EXPECT_EQ(SetupProgramLink().opencom(sim.devicePath().c_str()), 1) << "the port opened";
    ctl<QLineEdit>(*view(), kIdSampleTime)->setText("0.1");
  }
  // The window goes while the port is still open, then the port closes, and the simulator, a
  // member, goes last.
  ~TuningWindows() override {
    window.reset();
    SetupProgramLink().closecom();
  }

  CTECSETView* view() { return window->view; }
  CMainFrame* frame() { return window->frame; }
  RunWatch& watch() { return *frame()->watch(); }
  // Buttons are found by object name, so a name changed in the window has to change in these tests
  // as well; findChild returns null for an unknown one.
  void click(QWidget* parent, const char* name) {
    QTest::mouseClick(parent->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  void set(QWidget* parent, const char* name, double value) {
    parent->findChild<QDoubleSpinBox*>(QString::fromLatin1(name))->setValue(value);
  }
  // Waits until the simulator has seen the write `code=value`.
  bool written(const std::string& code, std::int32_t value, int timeoutMs = 10000) {
    // Polled, because the simulator logs a frame in its own time. Code and value must both match:
    // 1c goes out with the stepped set point and again with the old one.
    return apptest::waitFor([&] {
      for (const auto& w : WritesIn(sim.frames())) {
        if (w.code == code && w.value == value) return true;
      }
      return false;
    }, timeoutMs);
  }
  // The program closed, and its port with it.
  void closeProgram() {
    // A predicate that is never true turns waitFor into a plain wait of 100 ms. Afterwards frame()
    // returns null and watch() would dereference it, so the tests that call this keep "program" as
    // their last ending.
    frame()->close();
    apptest::waitFor([] { return false; }, 100);
    window->frame = nullptr;
  }

  // Declared before window, because members are destroyed in reverse order and the simulator must
  // outlive the program talking to it.
  kt246test::Simulator sim;
  std::unique_ptr<apptest::Window> window;
};

// Opens the Step Test window on the 30.00 board, with a short hold so that a settled run ends
// soon.
class StepTestWindowTest : public TuningWindows {
 protected:
  StepTestWindowTest(const Args& more = {}) : TuningWindows(With(kBoard, more)) {
    frame()->OnCommand(ids::kTuningStepTest);
    step = frame()->stepTestWindow();
    set(step, "hold", 1.0);
  }
  // Borrowed from the frame. The closing test goes on using this pointer after close() and a
  // second menu command, so it relies on the window object surviving its own closing.
  StepTestWindow* step = nullptr;
};

// Follows one whole run from 30.00 to 31.00 and checks every place it leaves a trace: status,
// trials table, trend marks, frame log, form and CSV export.
TEST_F(StepTestWindowTest, SettlesMarksTheTrendAddsATrialAndPutsTheSetPointBack) {
  ASSERT_TRUE(step && step->isVisible());
  click(step, "startButton");
  EXPECT_TRUE(view()->m_bSampling) << "sampling started for the test";
  // Thirty seconds of the wall clock are 600 s of the simulated plant.
  ASSERT_TRUE(apptest::waitFor([&] { return !step->running(); }, 30000)) << step->statusText().toStdString();
  EXPECT_TRUE(step->statusText().startsWith("settled: settled within \u00b10.10 \u00b0C in ")) << step->statusText().toStdString();
  ASSERT_EQ(step->trials().size(), 1u);
  EXPECT_EQ(step->trials()[0].status, "settled");
  EXPECT_EQ(step->findChild<QTableWidget*>("trialsTable")->rowCount(), 1);
  ASSERT_EQ(watch().marks().all().size(), 2u);
  EXPECT_EQ(watch().marks().all()[0].label, "step to 31.00 \u00b0C");
  EXPECT_EQ(watch().marks().all()[1].label, "settled");
  EXPECT_GT(watch().trend().size(), 3u) << "the trend saw the passes";
  // TUNING's path, out and back, and the form shows the board's set point again.
  std::vector<std::string> writes;
  // Flattened to "code=value" so that one comparison covers order, count and values. TUNING sends
  // its five registers as a group, so ten writes are expected although 1c alone changes, from 3000
  // to 3100 and back.
  for (const auto& w : WritesIn(sim.frames())) writes.push_back(w.code + "=" + std::to_string(w.value));
  EXPECT_EQ(writes, (std::vector<std::string>{"1c=3100", "1d=200", "1e=400", "1f=0", "25=0", "1c=3000", "1d=200",
                                               "1e=400", "1f=0", "25=0"}));
  EXPECT_EQ(ctl<QLineEdit>(*view(), kIdFixedSetTemp)->text(), " 30.00");

  // mkdtemp replaces the X's in place, so this must be a writable array and not a string literal.
  char name[] = "/tmp/kt246-trials-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(name);
  const std::string csv = (folder / "trials.csv").string();
  std::string error;
  ASSERT_TRUE(ExportTrialsCsv(step->trials(), csv, error)) << error;
  std::ifstream in(csv);
  std::stringstream text;
  text << in.rdbuf();
  // rfind with position 0 can match at the start alone, which makes it a "begins with" test.
  EXPECT_EQ(text.str().rfind("trial,from,to,unit,proportional_bandwidth,", 0), 0u) << text.str();
  EXPECT_NE(text.str().find("\r\n1,30.00,31.00,\u00b0C,4.00,4.00,0.00,0.00,settled,"), std::string::npos) << text.str();
  std::filesystem::remove_all(folder);
}

// A hold of 30 s keeps the run from settling before the test ends it, so all three endings come
// mid-run.
TEST_F(StepTestWindowTest, StopTheWindowClosedOrTheProgramClosedPutTheSetPointBack) {
  set(step, "hold", 30.0);
  for (const char* ending : {"stop", "window", "program"}) {
    click(step, "startButton");
    ASSERT_TRUE(written("1c", 3100)) << ending;
    apptest::waitFor([] { return false; }, 300);  // some passes
    if (std::string(ending) == "stop") {
      click(step, "stopButton");
      EXPECT_TRUE(step->statusText().startsWith("stopped: stopped by the user")) << step->statusText().toStdString();
    } else if (std::string(ending) == "window") {
      step->close();
      EXPECT_FALSE(step->running());
      // Reopens the window for the next ending, which clicks its Start button again.
      frame()->OnCommand(ids::kTuningStepTest);
    } else {
      closeProgram();
    }
    // An empty string means that no register was left at a value other than kBefore's.
    EXPECT_EQ(LeftChanged(sim.frames(), kBefore), "") << ending;
    // 25 is the fifth register of TUNING's group, so its being last shows that the write-back went
    // through to the end of the group.
    EXPECT_EQ(WritesIn(sim.frames()).back().code, "25") << ending << ": the group written back last";
  }
}

// Setting 42 to 4 makes the board take its set point from a source other than FIXED SET TEMP, so a
// step written to 1c would not move the temperature.
class StepTestRefused : public StepTestWindowTest {
 protected:
  StepTestRefused() : StepTestWindowTest({"--set", "42=4"}) {}
};

// The refusal must come before the first write: an empty log shows that nothing needed putting
// back.
TEST_F(StepTestRefused, AnotherSetPointSourceWritesNothing) {
  click(step, "startButton");
  EXPECT_TRUE(step->statusText().startsWith("refused: the set point in force (SET TEMP 52.00 \u00b0C) does not "
                                            "follow FIXED SET TEMP (30.00 \u00b0C)"))
      << step->statusText().toStdString();
  EXPECT_TRUE(WritesIn(sim.frames()).empty());
  EXPECT_TRUE(step->trials().empty());
  EXPECT_FALSE(step->running());
}

// Opens the Autotune window on the slower board, whose relay cycle is long enough to be sampled
// some 25 times.
class AutotuneWindowTest : public TuningWindows {
 protected:
  AutotuneWindowTest(const Args& more = {}) : TuningWindows(With(kRelayBoard, more)) {
    frame()->OnCommand(ids::kTuningAutotune);
    tune = frame()->autotuneWindow();
  }
  AutotuneWindow* tune = nullptr;
};

// Checks two states in turn: the registers all back once the relay has finished, then just the
// three proposed gains changed once Apply is clicked.
TEST_F(AutotuneWindowTest, FindsProposesAppliesAndPutsBackWhatTheRelayChanged) {
  ASSERT_TRUE(tune && tune->isVisible());
  click(tune, "startButton");
  ASSERT_TRUE(apptest::waitFor([&] { return !tune->running(); }, 90000)) << tune->statusText().toStdString();
  ASSERT_TRUE(tune->statusText().startsWith("done: 4 cycles of ")) << tune->statusText().toStdString();
  EXPECT_TRUE(tune->resultText().contains("computed for the law in kt246-sim(1); confirm on your board with a Step Test"));
  EXPECT_EQ(LeftChanged(sim.frames(), kRelayBefore), "");
  click(tune, "applyButton");
  const ProposedSettings& proposed = tune->autotune()->result()->proposed;
  // Starts from the old values and replaces three, so the comparison also fails if Apply touches
  // the set point, deadband, control type or multipliers.
  Writes after = kRelayBefore;
  after["1d"] = proposed.propBandRaw;
  after["1e"] = proposed.integralGainRaw;
  after["1f"] = proposed.derivativeGainRaw;
  EXPECT_EQ(LeftChanged(sim.frames(), after), "");
  // The form pads its numbers to six characters, hence the trim before comparing.
  EXPECT_EQ(ctl<QLineEdit>(*view(), kIdPropBand)->text().trimmed().toStdString(),
            QString::number(proposed.propBand(), 'f', 2).toStdString());
}

TEST_F(AutotuneWindowTest, CancelTheWindowClosedOrTheProgramClosedPutBackWhatTheRelayChanged) {
  for (const char* ending : {"cancel", "window", "program"}) {
    click(tune, "startButton");
    // 2b is CONTROL TYPE; its change from 1 to 0 takes the board out of PID CONTROL. The wait is
    // longer than usual because the autotune measures the noise before it writes anything.
    ASSERT_TRUE(written("2b", 0, 20000)) << ending << ": the relay began";
    apptest::waitFor([] { return false; }, 300);
    if (std::string(ending) == "cancel") {
      click(tune, "cancelButton");
      EXPECT_TRUE(tune->statusText().startsWith("stopped: cancelled by the user")) << tune->statusText().toStdString();
    } else if (std::string(ending) == "window") {
      tune->close();
      EXPECT_FALSE(tune->running());
      frame()->OnCommand(ids::kTuningAutotune);
    } else {
      closeProgram();
    }
    EXPECT_EQ(LeftChanged(sim.frames(), kRelayBefore), "") << ending;
  }
}

// Reversed wiring makes the output heat where it should cool, which the run can find out only
// after the relay has changed registers.
class AutotuneWrongWay : public AutotuneWindowTest {
 protected:
  AutotuneWrongWay() : AutotuneWindowTest({"--wiring", "reversed"}) {}
};

TEST_F(AutotuneWrongWay, SaysSoAndPutsBackWhatTheRelayChanged) {
  click(tune, "startButton");
  ASSERT_TRUE(apptest::waitFor([&] { return !tune->running(); }, 60000)) << tune->statusText().toStdString();
  EXPECT_EQ(tune->statusText(),
            "wrong way: the output drives the wrong way: check CONTROL MODE and the module's wiring.");
  EXPECT_EQ(LeftChanged(sim.frames(), kRelayBefore), "");
}

}  // namespace
