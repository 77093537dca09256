// One board shared for a minute by TECSET sampling every 0.1 s, kt246 watch
// and a C program over the library that writes and reads back, all through
// kt246 share in front of kt246-sim. Every client checks each reply against
// the values it wrote or that were preset for its registers, and the board
// sees exactly one frame per transaction.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "app_fixture.h"
#include "run_program.h"
#include "run_watch.h"
#include "share_process.h"
#include "sim_fixture.h"
#include "tecset_app.h"

using namespace tecset;
using apptest::ctl;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMinute = std::chrono::seconds(60);

// Held by the simulator: TEMP 11.11, OUTPUT -22.2 %, INPUT 2 33.33; FIXED
// SET TEMP 44.44 gives SET TEMP; COOL SIDE MULTIPLIER for the C program.
const std::vector<std::string> kPresets = {"--set", "01=1111", "--set", "02=-222", "--set", "06=3333",
                                           "--set", "50=4444", "--set", "5d=4321"};

TEST(SharedBoardForAMinute, EveryClientGetsItsOwnReplies) {
  kt246test::Simulator sim(kPresets);
  kt246test::SharedBoard share(sim.devicePath(), {"t", "w", "c"});

  // kt246 watch, raw: TEMP, SET TEMP and OUTPUT every 0.1 s for the minute.
  kt246test::ProgramRun watched;
  std::thread watch([&] {
    watched = kt246test::runProgram(KT246_TOOL_PATH, {"--raw", "-p", share.link("w"), "watch", "-i", "0.1",
                                                      "-n", "600", "--csv"});
  });
  // The C program: INTEGRAL GAIN written and read back, COOL SIDE MULTIPLIER read.
  kt246test::ProgramRun program;
  std::thread c([&] {
    program = kt246test::runProgram(SHARE_CLIENT_PATH, {share.link("c"), "1e", "52", "5d", "4321", "60"});
  });

  setenv("KT246_COM11", share.link("t").c_str(), 1);
  {
    CTECSETApp app;
    app.setLockKeysFactory([] { return std::make_unique<apptest::LockKeysOff>(); });
    ASSERT_TRUE(app.InitInstance({"TECSET"}));
    CTECSETView* view = app.view();
    auto* ports = ctl<QComboBox>(*view, kIdComPort);
    ports->setCurrentIndex(9);
    ports->setFocus();
    QTest::keyClick(ports, Qt::Key_Down);
    ASSERT_EQ(ports->currentText(), QStringLiteral("COM11"));
    ctl<QLineEdit>(*view, kIdSampleTime)->setText("0.1");
    QTest::mouseClick(view->control(kIdSample), Qt::LeftButton);
    const auto end = Clock::now() + kMinute;
    apptest::waitFor([&] { return Clock::now() >= end; }, 70000);
    QTest::mouseClick(view->control(kIdSample), Qt::LeftButton);

    const TrendBuffer& trend = app.frame()->watch()->trend();
    EXPECT_GE(trend.size(), 200u) << "passes in a minute at 0.1 s";
    const std::int32_t expected[kTrendSeriesCount] = {4444, 1111, -222, 3333};  // SET TEMP, TEMP, OUTPUT, INPUT 2
    int wrong = 0;
    for (std::size_t i = 0; i < trend.size(); ++i) {
      for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
        if (!trend.present(i, s) || trend.raw(i, s) != expected[s]) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "TECSET's readings that failed or were not its own";
    app.frame()->close();
  }
  unsetenv("KT246_COM11");
  watch.join();
  c.join();

  EXPECT_EQ(program.exitCode, 0) << program.out << program.err;
  EXPECT_EQ(watched.exitCode, 0) << watched.err;
  std::istringstream rows(watched.out);
  std::string row;
  std::getline(rows, row);  // the header
  int watchedRows = 0;
  while (std::getline(rows, row)) {
    EXPECT_EQ(row, "1111,4444,-222") << "row " << watchedRows;
    ++watchedRows;
  }
  EXPECT_EQ(watchedRows, 600);

  // One frame on the line per transaction, each answered, none failed.
  const std::vector<std::string> log = share.log();
  std::size_t failures = 0;
  for (const std::string& line : log) failures += line.find(" failure: ") != std::string::npos;
  EXPECT_EQ(failures, 0u);
  EXPECT_EQ(sim.frames().size(), log.size());
}

}  // namespace
