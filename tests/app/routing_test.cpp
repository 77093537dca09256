// The routing table at work: every control's notification reaches its
// handler, the port list reacts to the user only, and the sampling timer
// keeps running inside modal loops.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

#include "about_box.h"
#include "app_fixture.h"
#include "command_table.h"

using namespace tecset;
using apptest::ctl;

namespace {

// Fixture for the routing tests: the call log takes the place of the port link and records each
// call as text, and a window is built over it, so a test drives the form's controls and then reads
// what reached the link. The members depend on their order: the window takes the log, and the view
// is a reference taken out of the window.
class Routing : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the frame exists here. A widget has the focus
  // only while its window is active, and several tests rest on focus, hence the wait. Its outcome
  // is not asserted.
  Routing() {
    window.frame->activateWindow();
    apptest::waitFor([&] { return window.frame->isActiveWindow(); }, 1000);
  }
  apptest::CallLog link;
  apptest::Window window{link};
  CTECSETView& view = *window.view;
};

TEST_F(Routing, EveryClickReachesItsHandler) {
  // In this order: INITIALIZE fills zeros, first items and clear boxes, and
  // DOWNLOAD DEFAULTS ticks EEPROM WRITE ENABLE, which the click then clears.
  // DOWNLOAD DEFAULTS keeps the board's 29 settings and asks before its 30
  // writes, and again for its set point outside the board's range, 0 to 0.
  struct Case {
    int id;
    const char* firstCall;  // the first transaction of the handler
    int calls;              // transactions it makes
    int questions;          // answered Yes
  } cases[] = {
      {kIdInitialize, "read 50", 31, 0},
      {kIdSendTuning, "write 1c=0", 5, 0},
      {kIdSendCalibrate, "write 26=0", 4, 0},
      {kIdSendConfigure, "write 29=0", 20, 0},
      {kIdDownloadDefaults, "read 50", 29 + 30, 2},
      {kIdVerifyDefaults, "read 50", 30, 0},
      {kIdEepromWriteEnable, "write 34=0", 1, 0},
      {kIdSendLatchClear, "write 33=1", 1, 0},
      {kIdCommCheck, "read 01", 1, 0},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the first call and the number of calls checked below belong
    // to this click alone.
    link.calls.clear();
    view.RefreshForm();
    // Armed before the click, because a modal box keeps the click from returning until it is
    // answered. The cast is unchecked: a box raised by these handlers has to be a message box that
    // offers Yes.
    auto asked = apptest::answerModals(
        [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); }, c.questions);
    QTest::mouseClick(view.control(c.id), Qt::LeftButton);
    EXPECT_EQ(static_cast<int>(asked->size()), c.questions) << c.id;
    // Calling front() on an empty vector is undefined, so this has to be an ASSERT. It leaves the
    // whole test, and the cases after a silent button are not run.
    ASSERT_FALSE(link.calls.empty()) << c.id;
    EXPECT_EQ(link.calls.front(), c.firstCall) << c.id;
    EXPECT_EQ(static_cast<int>(link.calls.size()), c.calls) << c.id;
  }
}

TEST_F(Routing, EnterOnAFocusedButtonPressesItAsSpaceDoes) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } const keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier}};
  for (const auto& k : keys) {
    link.calls.clear();
    view.control(kIdSendLatchClear)->setFocus();
    QTest::keyClick(view.control(kIdSendLatchClear), k.key, k.modifiers);
    // The whole log is compared, so a key that presses the button twice fails just as one that
    // does nothing.
    EXPECT_EQ(link.calls, std::vector<std::string>{"write 33=1"}) << QKeySequence(k.key).toString().toStdString();
  }
  link.calls.clear();
  view.control(kIdEepromWriteEnable)->setFocus();  // Enter is no click of a check box
  QTest::keyClick(view.control(kIdEepromWriteEnable), Qt::Key_Return);
  EXPECT_TRUE(link.calls.empty());
}

// The calibration lock in both directions: the wrong case leaves GAIN disabled, while the right
// code enables GAIN and its send button, disables the unlocking button and empties the code box.
TEST_F(Routing, EnableCalibrationThenSendGain) {
  QTest::keyClicks(view.control(kIdUnlockCode), "LUMO");
  QTest::mouseClick(view.control(kIdEnableCalibration), Qt::LeftButton);
  EXPECT_FALSE(view.control(kIdGain)->isEnabled()) << "the code is compared with its case";
  // Typing adds to what the box holds, so a refused code left in it would turn the next entry into
  // LUMOlumo.
  ctl<QLineEdit>(view, kIdUnlockCode)->clear();
  QTest::keyClicks(view.control(kIdUnlockCode), "lumo");
  QTest::mouseClick(view.control(kIdEnableCalibration), Qt::LeftButton);
  EXPECT_TRUE(view.control(kIdGain)->isEnabled());
  EXPECT_TRUE(view.control(kIdSendGain)->isEnabled());
  EXPECT_FALSE(view.control(kIdEnableCalibration)->isEnabled());
  EXPECT_TRUE(ctl<QLineEdit>(view, kIdUnlockCode)->text().isEmpty());
  ctl<QLineEdit>(view, kIdGain)->setText("-12");
  QTest::mouseClick(view.control(kIdSendGain), Qt::LeftButton);
  // The log is not cleared in this test, so this single entry also shows that neither attempt at
  // the code sent anything.
  EXPECT_EQ(link.calls, std::vector<std::string>{"write 10=-12"});
}

TEST_F(Routing, RefreshNeverSelectsAPortButKeysOnTheClosedListDo) {
  auto* ports = ctl<QComboBox>(view, kIdComPort);
  view.m_strComPort = "COM7";
  // The refresh moves the list's selection from code. The empty log below shows that such a change
  // opens no port, unlike the keys that follow.
  view.RefreshForm();
  EXPECT_EQ(ports->currentText(), "COM7");
  EXPECT_TRUE(link.calls.empty());

  ports->setFocus();
  struct Case {
    Qt::Key key;
    const char* opened;
  } keys[] = {{Qt::Key_Down, "open COM8"}, {Qt::Key_Up, "open COM7"}, {Qt::Key_C, "open COM8"},
              {Qt::Key_End, "open COM255"}, {Qt::Key_Home, "open COM1"}};
  // Each key starts from the port the one before it left, so the order of the table matters. From
  // COM7, Down gives COM8 and Up returns to COM7; C goes to the next entry beginning with C, COM8
  // again; End and Home then reach COM255 and COM1.
  for (const auto& k : keys) {
    link.calls.clear();
    QTest::keyClick(ports, k.key);
    EXPECT_EQ(link.count("open"), 1) << k.opened;
    // A lower bound, since more calls may follow the open. It guards the two elements read below.
    ASSERT_GE(link.calls.size(), 2u);
    EXPECT_EQ(link.calls[0], "close") << "the old port is closed first";
    EXPECT_EQ(link.calls[1], k.opened);
    // Adding 5 skips the characters of "open ", so "open COM8" leaves "COM8".
    EXPECT_EQ(view.m_strComPort, std::string(k.opened + 5));
  }
}

TEST_F(Routing, TheWheelChangesAListOnlyWhileItHasTheFocus) {
  auto* ports = ctl<QComboBox>(view, kIdComPort);
  auto* sensor = ctl<QComboBox>(view, kIdSensorType);
  auto turnWheel = [](QWidget* list) {
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    // An angle of -120 is one notch of a common wheel, in eighths of a degree, turned towards the
    // user. On a combo box that means the next entry.
    QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
  };
  // The focus is parked on a third control, so that neither list has it during the first two
  // turns.
  view.control(kIdFixedSetTemp)->setFocus();
  for (QComboBox* list : {ports, sensor}) {
    turnWheel(list);
    // Index -1 means nothing is selected. A turn that got through would have moved the list to its
    // first entry, index 0.
    EXPECT_EQ(list->currentIndex(), -1) << list->accessibleName().toStdString();
    EXPECT_FALSE(list->hasFocus()) << "the wheel gives no focus";
  }
  EXPECT_TRUE(link.calls.empty()) << "no port opened by a passing wheel";

  ports->setFocus();
  turnWheel(ports);
  EXPECT_EQ(link.count("open"), 1);
}

// Records the text a line edit has each time it is painted.
class PaintSpy : public QObject {
 public:
  // The filter needs no removal: Qt drops it when the spy is destroyed, so a spy on the stack may
  // go before the box does.
  explicit PaintSpy(QLineEdit* box) : box_(box) { box->installEventFilter(this); }
  QStringList painted;

 protected:
  // A filter runs before the box handles the event, so the text read here is the one about to be
  // drawn. Neighbouring repeats are dropped: paints of A, A, B, A are kept as A, B, A. Returning
  // false lets the paint go on.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && (painted.isEmpty() || painted.back() != box_->text())) {
      painted << box_->text();
    }
    return false;
  }

 private:
  QLineEdit* box_;
};

TEST_F(Routing, ChoosingAPortPaintsTheOpenResultThenTheTest) {
  // The value the link's open returns decides how the status box ends: with 1 it is empty after
  // the test, with 0 the failure text comes back.
  struct Case {
    int opened;
    QStringList shown;
  } const cases[] = {{1, {"OPEN OK", "TESTING PLEASE WAIT", ""}},
                     {0, {"OPEN FAIL", "TESTING PLEASE WAIT", "OPEN FAIL"}}};
  auto* status = ctl<QLineEdit>(view, kIdStatusBox);
  // A box scrolled out of sight gets no paint events, and the spy would record nothing.
  view.ensureWidgetVisible(status);
  for (const Case& c : cases) {
    QStringList shown;
    auto changed = QObject::connect(status, &QLineEdit::textChanged, [&](const QString& t) { shown << t; });
    PaintSpy spy(status);
    // 99 is a marker: the last check of the loop shows that the port's test has put something else
    // in its place.
    ctl<QLineEdit>(view, kIdTestSeconds)->setText("99");
    link.openResult = c.opened;
    view.control(kIdComPort)->setFocus();
    QTest::keyClick(view.control(kIdComPort), Qt::Key_Down);
    // The slot writes to a list local to this round, so the connection has to end before the list
    // does.
    QObject::disconnect(changed);
    EXPECT_EQ(shown, c.shown) << c.opened;
    // Painted, not only set: the open result was on the screen before the test's text.
    const qsizetype result = spy.painted.indexOf(c.shown[0]);
    // indexOf gives -1 for a text that was not painted. A missing result fails the first
    // condition, and a missing test text fails the second, since no position is below -1.
    EXPECT_TRUE(result >= 0 && result < spy.painted.indexOf(c.shown[1]))
        << "painted: " << spy.painted.join('|').toStdString();
    EXPECT_NE(ctl<QLineEdit>(view, kIdTestSeconds)->text(), "99");
  }
}

// The port's timing test keeps the window's thread; the form under the
// opened list is painted again when the list closes, before the port is
// touched, so no remains of the list stay over the status box meanwhile.
TEST_F(Routing, ChoosingInTheOpenedPortListRepaintsTheFormUnderItFirst) {
  auto* ports = ctl<QComboBox>(view, kIdComPort);
  QWidget* popup = nullptr;
  std::vector<std::string> seen;
  struct Watch : QObject {
    std::vector<std::string>* seen;
    QWidget* popup = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o->objectName() == "ctl1001") seen->push_back("paint INITIALIZE");
      if (e->type() == QEvent::Hide && o == popup) seen->push_back("list closed");
      return false;
    }
  } watch;
  watch.seen = &seen;
  // Both event filters and the link's hook append to the same vector, so positions in it give the
  // order of events across the list, the form and the port.
  view.control(kIdInitialize)->installEventFilter(&watch);
  link.onCall = [&](const std::string& call) { seen.push_back(call); };

  ports->showPopup();
  popup = ports->view()->window();
  watch.popup = popup;
  popup->installEventFilter(&watch);
  ASSERT_TRUE(apptest::waitFor([&] { return popup->isVisible(); }, 1000));
  // A precondition of the test: if the list did not cover INITIALIZE, closing it would uncover
  // nothing there and no repaint would be due. Both rectangles are in screen coordinates, as the
  // popup is a window of its own.
  ASSERT_TRUE(QRect(popup->geometry())
                  .intersects(QRect(view.control(kIdInitialize)->mapToGlobal(QPoint(0, 0)),
                                    view.control(kIdInitialize)->size())))
      << "the opened list lies over INITIALIZE";
  QAbstractItemView* items = ports->view();
  // Drops the paints made while the list was opening, so the searches below find events that
  // follow the choice.
  seen.clear();
  // Row 2 is the third entry, COM3, because the list begins with COM1 at row 0.
  QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(2, 0)).center());
  const auto closed = std::find(seen.begin(), seen.end(), "list closed");
  const auto painted = std::find(seen.begin(), seen.end(), "paint INITIALIZE");
  const auto portClosed = std::find(seen.begin(), seen.end(), "close");
  ASSERT_NE(closed, seen.end());
  ASSERT_NE(portClosed, seen.end()) << "the choice reached OnSelchangeComPort";
  std::string order;
  for (const auto& s : seen) order += s + "; ";
  // A missing repaint needs no check of its own: its iterator would be end(), which does not lie
  // before the port's close.
  EXPECT_TRUE(closed < painted && painted < portClosed) << "list closed, form repainted, then the port: " << order;
  EXPECT_EQ(link.count("open COM3"), 1);
  view.control(kIdInitialize)->removeEventFilter(&watch);
  popup->removeEventFilter(&watch);
}

TEST_F(Routing, SamplingTimerRunsPassesAlsoInsideAModalBox) {
  ctl<QLineEdit>(view, kIdSampleTime)->setText("0.1");
  QTest::mouseClick(view.control(kIdSample), Qt::LeftButton);
  EXPECT_TRUE(view.timerRunning(kSamplingTimerId));
  // The box takes seconds and the timer milliseconds, so 0.1 becomes 100.
  EXPECT_EQ(view.timerPeriod(kSamplingTimerId), 100);
  EXPECT_TRUE(view.IsLampOn(kIdSamplingIndicator));
  EXPECT_TRUE(link.calls.empty()) << "no pass at the click";

  int passesInside = 0;
  // This runs while the about box is open. Passes are counted from that moment, so earlier ones do
  // not help, and the box is closed even when the wait runs out; the shortfall then shows in
  // passesInside and not as a test that hangs.
  auto seen = apptest::answerModals([&](QWidget* box) {
    const int before = link.count("read 05");
    apptest::waitFor([&] { return link.count("read 05") >= before + 2; }, 3000);
    passesInside = link.count("read 05") - before;
    apptest::pressOk(box);
  });
  CAboutBox about(window.frame);
  about.DoModal();
  EXPECT_GE(passesInside, 2);

  QTest::mouseClick(view.control(kIdSample), Qt::LeftButton);
  EXPECT_FALSE(view.timerRunning(kSamplingTimerId));
  EXPECT_FALSE(view.IsLampOn(kIdSamplingIndicator));
}

TEST_F(Routing, SendSetRangeWritesTwiceAboutThreeSecondsApart) {
  QElapsedTimer clock;
  std::vector<qint64> at;
  link.onCall = [&](const std::string&) { at.push_back(clock.elapsed()); };
  clock.start();
  QTest::mouseClick(view.control(kIdSendSetRange), Qt::LeftButton);
  EXPECT_EQ(link.calls, (std::vector<std::string>{"write 70=4", "write 70=6"}));
  ASSERT_EQ(at.size(), 2u);
  // Milliseconds between the two writes. Without a pause the difference would be close to 0 and
  // fail here, while the upper bound catches a pause that drags on.
  EXPECT_GT(at[1] - at[0], 1900);
  EXPECT_LE(at[1] - at[0], 3500);
}

// Every command of the menu and the accelerators has one route, to the
// target that holds its handler; the edit keys have none.
TEST(CommandTable, EveryMenuCommandHasOneRouteAndTheEditKeysNone) {
  for (const MenuItem& item : mainMenu()) {
    if (item.command == 0 || item.command == ids::kFileMruFile1) continue;  // a separator, the recent files' submenu
    const CommandRoute* route = findCommandRoute(item.command);
    ASSERT_NE(route, nullptr) << item.text;
    // The lookup returns a single route even if a command stood in the table twice, so the rows
    // are counted as well.
    EXPECT_EQ(std::count_if(commandTable().begin(), commandTable().end(),
                            [&](const CommandRoute& r) { return r.command == item.command; }),
              1)
        << item.text;
  }
  for (int id : {ids::kEditCopy, ids::kEditCut, ids::kEditPaste, ids::kEditUndo, ids::kNextPane}) {
    EXPECT_EQ(findCommandRoute(id), nullptr) << id;
  }
  EXPECT_EQ(findCommandRoute(ids::kFileNew)->target, CommandTarget::Application);
  EXPECT_EQ(findCommandRoute(ids::kFilePrint)->target, CommandTarget::View);
  EXPECT_EQ(findCommandRoute(ids::kPortMap)->target, CommandTarget::Frame);
  // A command of a target that is missing is not carried out.
  EXPECT_FALSE(dispatchCommand(ids::kFileNew, {nullptr, nullptr, nullptr}));
}

}  // namespace
