// TECSET against kt246-sim over a real pseudo-terminal: the whole program as
// a technician uses it, COM1 mapped to the simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>

#include "app_fixture.h"
#include "tecset_app.h"
#include "tecset_on_sim.h"
#include "tecset_doc.h"

using namespace tecset;
using apptest::ctl;

namespace {

// A fixture over the whole program with a running simulator behind it. The base supplies the
// window, the view and the record of frames that the simulator received. A test first checks
// started, then calls chooseCom1, since both sampling and the buttons need an open port.
class AgainstTheSimulator : public ::testing::Test, public apptest::TecsetOnSim {
 protected:
  AgainstTheSimulator() { tecset.activate(); }

  // Chooses COM1 with the keyboard on the closed port list; the status
  // texts shown meanwhile.
  QStringList chooseCom1() {
    // The connected lambda writes into this local list, so it has to be disconnected before the
    // return; a later status change would otherwise write to a list that is gone. One Down key
    // picks the first port, and the texts are gathered while that key press is handled.
    QStringList shown;
    auto* status = ctl<QLineEdit>(*view, kIdStatusBox);
    auto c = QObject::connect(status, &QLineEdit::textChanged, [&](const QString& t) { shown << t; });
    auto* ports = ctl<QComboBox>(*view, kIdComPort);
    ports->setFocus();
    QTest::keyClick(ports, Qt::Key_Down);
    QObject::disconnect(c);
    return shown;
  }

  // The command code is the two characters at offset 3: in "*0010fffffffd" that is "10".
  int framesWithCode(const std::string& code) const {
    int n = 0;
    for (const auto& f : sim.frames()) n += f.substr(3, 2) == code;
    return n;
  }

};

TEST_F(AgainstTheSimulator, ChooseCom1WithTheKeyboardThenInitialize) {
  ASSERT_TRUE(started);
  const QStringList shown = chooseCom1();
  EXPECT_EQ(shown, (QStringList{"OPEN OK", "TESTING PLEASE WAIT", ""}));
  EXPECT_EQ(ctl<QComboBox>(*view, kIdComPort)->currentText(), "COM1");
  EXPECT_EQ(view->m_bPortOpen, 1);
  bool isNumber = false;
  // toInt gives 0 for text that is no number, so the flag is what tells a true 0 from an empty
  // box.
  const int seconds = ctl<QLineEdit>(*view, kIdTestSeconds)->text().toInt(&isNumber);
  EXPECT_TRUE(isNumber);
  EXPECT_GE(seconds, 0);

  QTest::mouseClick(view->control(kIdInitialize), Qt::LeftButton);
  EXPECT_EQ(static_cast<int>(sim.frames().size()), 31);
  // The factory set of the simulated board.
  struct Shown {
    int id;
    const char* text;
  } boxes[] = {{kIdFixedSetTemp, " 25.00"},   {kIdPropBand, " 10.00"},        {kIdControlDeadband, "  2.00"},
               {kIdHeatMultiplier, "  1.00"}, {kIdSetHighRange, "100.00"},    {kIdCommAddress, "    98"},
               {kIdShutdownCounts, "    14"}, {kIdRestartAttempts, "   300"}, {kIdStatusBox, ""}};
  // The blanks count: each number is padded on the left to six characters, as in "    98".
  for (const auto& b : boxes) EXPECT_EQ(ctl<QLineEdit>(*view, b.id)->text(), b.text) << b.id;
  EXPECT_EQ(ctl<QComboBox>(*view, kIdControlType)->currentText(), "PID CONTROL");
  EXPECT_EQ(ctl<QComboBox>(*view, kIdSensorType)->currentText(), "THERMISTOR 2 15K");
  EXPECT_EQ(ctl<QComboBox>(*view, kIdOutputOnOff)->currentText(), "OFF");
  EXPECT_TRUE(ctl<QCheckBox>(*view, kIdContinuous)->isChecked());
  EXPECT_EQ(view->progressBar()->value(), 0);
}

TEST_F(AgainstTheSimulator, SamplingWritesTheHeaderThenRows) {
  ASSERT_TRUE(started);
  chooseCom1();
  QTest::mouseClick(view->control(kIdLogBoxEnable), Qt::LeftButton);
  QTest::mouseClick(view->control(kIdLogTemp), Qt::LeftButton);
  QTest::mouseClick(view->control(kIdLogOutput), Qt::LeftButton);
  auto* time = ctl<QLineEdit>(*view, kIdSampleTime);
  time->selectAll();
  QTest::keyClicks(time, "0.2");
  QTest::mouseClick(view->control(kIdSample), Qt::LeftButton);
  auto* log = ctl<QPlainTextEdit>(*view, kIdLog);
  // Three line ends mean the header and two complete rows, so rows[1] and rows[2] below exist and
  // are not half written.
  ASSERT_TRUE(apptest::waitFor([&] { return log->toPlainText().count('\n') >= 3; }, 5000));
  QTest::mouseClick(view->control(kIdSample), Qt::LeftButton);
  const QStringList rows = log->toPlainText().split('\n');
  EXPECT_EQ(rows[0], "TEMP1\tPOWER");
  const QRegularExpression row(QStringLiteral(R"(^ *-?\d+\.\d\d\t *-?\d+\.\d$)"));
  EXPECT_TRUE(row.match(rows[1]).hasMatch()) << rows[1].toStdString();
  EXPECT_TRUE(row.match(rows[2]).hasMatch()) << rows[2].toStdString();
  // Thirteen characters are 5 + 1 + 5 and the CR LF. The member keeps CR LF where the box gives
  // back a bare line feed.
  EXPECT_EQ(view->m_strLog.substr(0, 13), "TEMP1\tPOWER\r\n");
  EXPECT_FALSE(ctl<QLineEdit>(*view, kIdTemp)->text().isEmpty());
  EXPECT_GE(framesWithCode("05"), 3);
}

TEST_F(AgainstTheSimulator, EnableCalibrationWithTheRightCodeThenSendGain) {
  ASSERT_TRUE(started);
  chooseCom1();
  QTest::keyClicks(view->control(kIdUnlockCode), "lumo");
  QTest::mouseClick(view->control(kIdEnableCalibration), Qt::LeftButton);
  ASSERT_TRUE(view->control(kIdGain)->isEnabled());
  auto* gain = ctl<QLineEdit>(*view, kIdGain);
  gain->selectAll();
  QTest::keyClicks(gain, "-3");
  QTest::mouseClick(view->control(kIdSendGain), Qt::LeftButton);
  const auto frames = sim.frames();
  ASSERT_FALSE(frames.empty());
  // The gain goes out as 32-bit two's complement in hex, so -3 is fffffffd. Only the first 13
  // characters are compared; what follows the value is left out.
  EXPECT_EQ(frames.back().substr(0, 13), "*0010fffffffd");
}

}  // namespace
