// How the window refuses what it cannot send, keeps a rejected sample time
// from sampling, and handles the user's input before the next pass.
#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <chrono>
#include <thread>

#include "app_fixture.h"

using namespace tecset;
using apptest::ctl;

namespace {

const QString kCaption = QStringLiteral("KT246 REV D SETUP FOR TEC CONTROL");

// Runs the window on a recording link, so that an empty call list proves that nothing went to the
// board.
class Failures : public ::testing::Test {
 protected:
  Failures() {
    window.frame->activateWindow();
    apptest::waitFor([&] { return window.frame->isActiveWindow(); }, 1000);
  }

  // Every box and list of the three groups holding something sendable.
  void fillTheGroups() {
    for (Group group : {Group::Tuning, Group::Calibrate, Group::Configure}) {
      for (const Register& row : GroupRows(group)) {
        // A row's control is either a box or a list. The cast to the other type gives null, so one
        // of the two lines does nothing for it.
        if (auto* box = ctl<QLineEdit>(view, row.control)) box->setText("1");
        if (auto* list = ctl<QComboBox>(view, row.control)) list->setCurrentIndex(0);
      }
    }
  }

  apptest::CallLog link;
  apptest::Window window{link};
  CTECSETView& view = *window.view;
};

TEST_F(Failures, ABadEntryInAGroupSendsNothingAndIsNamed) {
  struct Case {
    int button;
    int control;
    const char* text;  // nullptr: a list left with no selection
    const char* message;
  } const cases[] = {
      {kIdSendTuning, kIdFixedSetTemp, "abc",
       "FIXED SET TEMP.: the box does not hold a decimal number. Nothing was sent."},
      {kIdSendCalibrate, kIdInput1Offset, "", "INPUT1 OFFSET: the box is empty. Nothing was sent."},
      {kIdSendConfigure, kIdHighAlarm, "1e999",
       "HIGH ALARM SETTING: the box does not hold a decimal number. Nothing was sent."},
      {kIdSendConfigure, kIdSensorType, nullptr, "SENSOR TYPE: no item is selected. Nothing was sent."},
  };
  for (const Case& c : cases) {
    // Refilled for each case, so the entry spoiled by the case before is sendable again and the
    // new one is the only bad one.
    fillTheGroups();
    if (c.text) {
      ctl<QLineEdit>(view, c.control)->setText(QString::fromLatin1(c.text));
    } else {
      ctl<QComboBox>(view, c.control)->setCurrentIndex(-1);
    }
    // Focus starts on the button, so finding it on the bad control afterwards means that the
    // refusal moved it there.
    view.control(c.button)->setFocus();
    link.calls.clear();
    auto seen = apptest::answerModals(apptest::pressOk);
    QTest::mouseClick(view.control(c.button), Qt::LeftButton);
    EXPECT_TRUE(link.calls.empty()) << c.message;
    ASSERT_EQ(seen->size(), 1u) << c.message;
    EXPECT_EQ((*seen)[0].text.toStdString(), c.message);
    EXPECT_EQ((*seen)[0].title, kCaption);
    EXPECT_EQ((*seen)[0].icon, QMessageBox::Warning);
    EXPECT_EQ(view.window()->focusWidget(), view.control(c.control)) << c.message;
    if (auto* box = ctl<QLineEdit>(view, c.control)) {
      EXPECT_EQ(box->selectedText(), box->text()) << c.message;
    }
    // The waiting text must not be left in the status box, since the entry is refused before any
    // sending starts.
    EXPECT_NE(ctl<QLineEdit>(view, kIdStatusBox)->text(), "Please Wait!!!");
  }
  // The same groups once every entry is sendable; the TUNING send reads the
  // board's set range first, which holds its set point.
  fillTheGroups();
  link.calls.clear();
  link.values["55"] = 10000;
  for (int button : {kIdSendTuning, kIdSendCalibrate, kIdSendConfigure})
    QTest::mouseClick(view.control(button), Qt::LeftButton);
  // The two are the reads of the set range; the other 29 calls come from the three sends together.
  EXPECT_EQ(link.calls.size(), 2u + 29u);
}

TEST_F(Failures, ARejectedSampleTimeNeverStartsSampling) {
  ctl<QLineEdit>(view, kIdSampleTime)->setText("0.05");
  // Up to two messages are answered, so that a repeated one would be recorded and fail the count
  // of one below.
  auto seen = apptest::answerModals(apptest::pressOk, 2, 1500);
  QTest::mouseClick(view.control(kIdSample), Qt::LeftButton);
  // Several sampling periods long, so a timer started in spite of the message would have made
  // reads by now.
  QTest::qWait(400);
  ASSERT_EQ(seen->size(), 1u) << "the message shows once";
  EXPECT_EQ((*seen)[0].text, "Please enter a number between 0.1 and 60.");
  EXPECT_FALSE(view.timerRunning(kSamplingTimerId));
  EXPECT_FALSE(view.IsLampOn(kIdSamplingIndicator));
  EXPECT_TRUE(link.calls.empty());
}

TEST_F(Failures, ASampleTimeRejectedWhileSamplingStopsIt) {
  ctl<QLineEdit>(view, kIdSampleTime)->setText("0.1");
  QTest::mouseClick(view.control(kIdSample), Qt::LeftButton);
  ASSERT_TRUE(apptest::waitFor([&] { return link.count("read 05") >= 1; }, 2000));
  auto seen = apptest::answerModals(apptest::pressOk, 2, 1500);
  ctl<QLineEdit>(view, kIdSampleTime)->setText("abc");
  // The events are not processed between the change of text and this count, so no pass can slip
  // in. The next pass reads the form, meets "abc" and stops before its first read.
  const int readsBefore = link.count("read ");
  ASSERT_TRUE(apptest::waitFor([&] { return !view.timerRunning(kSamplingTimerId); }, 2000));
  QTest::qWait(400);
  ASSERT_EQ(seen->size(), 1u) << "the message shows once";
  EXPECT_EQ((*seen)[0].text, "Please enter a number.");
  EXPECT_FALSE(view.IsLampOn(kIdSamplingIndicator));
  EXPECT_EQ(link.count("read "), readsBefore) << "the rejected pass made no transaction";
}

// Input as the window system delivers it: queued while the window's thread
// is busy, handled when it comes back to its event loop.
void queueClick(QWidget* target) {
  // The native window exists only once the widget's window has been created, so the target's
  // window has to be shown first.
  QWindow* window = target->window()->windowHandle();
  // The event goes to the top-level window, which finds the widget by position. The target
  // therefore has to be scrolled into view, or the click lands elsewhere.
  const QPointF local = target->mapTo(target->window(), QPointF(target->rect().center()));
  const QPointF global = target->mapToGlobal(QPointF(target->rect().center()));
  QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
      window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
  // The first button argument is the state after the event, so it is empty for a release; the
  // second names the button that changed.
  QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
      window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void queueCloseRequest(QWidget* window) {
  QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window->windowHandle());
}

// A board so slow that a pass (six reads of 60 ms) outlasts the 100 ms period;
// input made during the first pass.
struct SlowBoard {
  // The callback set below holds a pointer to this object, so a SlowBoard has to stay where it was
  // made.
  apptest::CallLog link;
  std::function<void()> duringFirstPass;
  SlowBoard() {
    link.onCall = [this](const std::string& call) {
      if (call.rfind("read ", 0) != 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      // The hook is emptied before it runs, so it fires once, at the third of the six reads, and
      // later passes find nothing to call.
      if (call == "read 03" && duringFirstPass) std::exchange(duringFirstPass, nullptr)();
    };
  }
};

// The reads of one pass in their exact order, with 05 last.
const std::vector<std::string> kPass = {"read 01", "read 02", "read 03", "read 06", "read 07", "read 05"};

TEST(InputBeforeTheNextPass, AClickDuringAPassIsHandledWhenItEnds) {
  SlowBoard board;
  apptest::Window window{board.link};
  CTECSETView& view = *window.view;
  view.ensureWidgetVisible(view.control(kIdSendLatchClear));
  ctl<QLineEdit>(view, kIdSampleTime)->setText("0.1");
  QTest::mouseClick(view.control(kIdSample), Qt::LeftButton);
  // Set after the click, which only starts the sampling; the first pass runs later, from the event
  // loop inside waitFor.
  board.duringFirstPass = [&] { queueClick(view.control(kIdSendLatchClear)); };
  ASSERT_TRUE(apptest::waitFor([&] { return board.link.count("write 33") == 1; }, 5000));
  QTest::mouseClick(view.control(kIdSample), Qt::LeftButton);
  std::vector<std::string> expected = kPass;
  expected.push_back("write 33=1");
  // Only the first seven calls are compared, six reads and the write, because another pass may
  // have begun before the second click stopped the sampling.
  const std::vector<std::string> first(board.link.calls.begin(),
                                       board.link.calls.begin() + static_cast<long>(expected.size()));
  EXPECT_EQ(first, expected);
  EXPECT_EQ(view.timerPeriod(kSamplingTimerId), 0);
}

TEST(InputBeforeTheNextPass, ACloseRequestDuringAPassClosesBeforeTheNext) {
  SlowBoard board;
  auto* frame = new CMainFrame(board.link, nullptr);
  frame->OnCreate();
  frame->view()->OnInitialUpdate();
  frame->show();
  // The frame is made with new and is destroyed by its own closing; the guard turns null when that
  // happens. From then on frame and view must not be used, and only the link, which outlives them,
  // is examined.
  QPointer<CMainFrame> guard(frame);
  CTECSETView& view = *frame->view();
  ctl<QLineEdit>(view, kIdSampleTime)->setText("0.1");
  QTest::mouseClick(view.control(kIdSample), Qt::LeftButton);
  board.duringFirstPass = [&] { queueCloseRequest(frame); };
  ASSERT_TRUE(apptest::waitFor([&] { return guard.isNull(); }, 5000));
  std::vector<std::string> expected = kPass;
  expected.push_back("close");
  // The whole list is compared here: one pass, then the port closed, with no read of a second pass
  // between or after.
  EXPECT_EQ(board.link.calls, expected);
}

}  // namespace
