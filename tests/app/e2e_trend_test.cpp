// The trend fed by sampling against kt246-sim: the values of the boxes, and
// gaps where the board's replies fail.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>

#include "app_fixture.h"
#include "run_watch.h"
#include "tecset_app.h"
#include "tecset_on_sim.h"
#include "tecset_doc.h"

using namespace tecset;
using apptest::ctl;

namespace {

// A form box's text as the trend's files write it.
std::string boxText(CTECSETView& view, int id) { return ctl<QLineEdit>(view, id)->text().trimmed().toStdString(); }

class TrendAgainstTheSimulator : public ::testing::Test, public apptest::TecsetOnSim {
 protected:
  explicit TrendAgainstTheSimulator(std::vector<std::string> simArgs = {})
      : TecsetOnSim(std::move(simArgs), {QStringLiteral("TECSET")}) {}

  // COM1 chosen, then passes every 0.1 s until count have been made.
  void samplePasses(std::size_t count) {
    auto* ports = ctl<QComboBox>(*view, kIdComPort);
    ports->setFocus();
    QTest::keyClick(ports, Qt::Key_Down);
    ctl<QLineEdit>(*view, kIdSampleTime)->setText("0.1");
    QTest::mouseClick(view->control(kIdSample), Qt::LeftButton);
    apptest::waitFor([&] { return watch().trend().size() >= count; }, 10000);
    QTest::mouseClick(view->control(kIdSample), Qt::LeftButton);
  }
  RunWatch& watch() { return *app.frame()->watch(); }

};

TEST_F(TrendAgainstTheSimulator, EveryPassReachesTheTrendAsTheBoxesShowIt) {
  ASSERT_TRUE(started);
  int compared = 0;
  // Connected after the trend: it sees each pass once the trend holds it.
  QObject::connect(view, &CTECSETView::readingsTaken, [&](const PassReadings&) {
    const TrendBuffer& t = watch().trend();
    const std::size_t i = t.size() - 1;
    const int boxes[kTrendSeriesCount] = {kIdSetTemp, kIdTemp, kIdOutput, kIdInput2Temp};
    for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
      ASSERT_TRUE(t.present(i, s)) << "pass " << i << " series " << s;
      EXPECT_EQ(TrendValueText(s, t.raw(i, s)), boxText(*view, boxes[s])) << "pass " << i << " series " << s;
    }
    ++compared;
  });
  samplePasses(5);
  EXPECT_GE(compared, 5);
  // The board as it leaves the factory: OUTPUT OFF and DEG F, so TEMP reads
  // the ambient 22 degC as 71.60.
  const TrendBuffer& t = watch().trend();
  EXPECT_NEAR(t.raw(t.size() - 1, 1), 7160, 5);
  EXPECT_EQ(t.raw(t.size() - 1, 0), 2500);
}

class TrendWithFailingReplies : public TrendAgainstTheSimulator {
 protected:
  // Nine sound frames: one pass, then TEMP, OUTPUT and SET TEMP of the next.
  TrendWithFailingReplies() : TrendAgainstTheSimulator({"--fault", "xmarker", "--fault-after", "9"}) {}
};

TEST_F(TrendWithFailingReplies, AFailedReadIsAGapNeverAZero) {
  ASSERT_TRUE(started);
  samplePasses(4);
  const TrendBuffer& t = watch().trend();
  ASSERT_GE(t.size(), 4u);
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) EXPECT_TRUE(t.present(0, s)) << s;
  EXPECT_TRUE(t.present(1, 1));   // TEMP, read before the fault
  EXPECT_FALSE(t.present(1, 3));  // INPUT 2, read after it
  for (std::size_t i = 2; i < t.size(); ++i) {
    for (std::size_t s = 0; s < kTrendSeriesCount; ++s) EXPECT_FALSE(t.present(i, s)) << "pass " << i << " series " << s;
  }
  // The boxes keep the last sound readings; so does the trend's last value.
  EXPECT_EQ(TrendValueText(1, t.raw(1, 1)), boxText(*view, kIdTemp));
}

}  // namespace
