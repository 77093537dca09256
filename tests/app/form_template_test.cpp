// Form template 101 as built: places, tab order, styles, lists, accessible
// names, and the state of every control right after start-up.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "app_fixture.h"
#include "catalogue.h"
#include "form_template.h"
#include "member_table.h"
#include "routing_table.h"

using namespace tecset;
using apptest::ctl;

namespace {

// Checks the form in two stages: the static tables against each other, then the widgets built from
// them against the template. The FormTables tests read only the tables, so they need no view.
// Tests on this fixture get a fresh view each, so a lit lamp or a stepped progress bar does not
// carry over to the next test. The FormInWindow tests build a whole window instead, because
// keyboard focus needs an active one. Tests that measure popups or drawn text must show the view
// and wait for it first.
class FormTemplate : public ::testing::Test {
 protected:
  // Declared before view because members are initialised in this order and makeView takes the
  // link; on destruction the view goes first.
  apptest::CallLog link;
  std::unique_ptr<CTECSETView> view = apptest::makeView(link);
};

// Cross-checks the three tables through the control id. A row with a negative id can only be a
// label or a group, neither of which can be looked up; the other ids must be unique, or
// findControl could not tell two controls apart.
TEST(FormTables, TemplateMemberAndRoutingTablesAgree) {
  ASSERT_EQ(formTemplate().size(), 104u);
  QSet<int> ids;
  for (const auto& row : formTemplate()) {
    if (row.id < 0) {
      EXPECT_TRUE(row.kind == ControlKind::Label || row.kind == ControlKind::Group) << row.text;
      continue;
    }
    EXPECT_FALSE(ids.contains(row.id)) << "duplicate id " << row.id;
    ids.insert(row.id);
  }
  ASSERT_EQ(memberTable().size(), 48u);
  for (const auto& b : memberTable()) {
    const ControlTemplate* row = findControl(b.control);
    // ASSERT leaves the test on a null row, since row->kind is read just below.
    ASSERT_NE(row, nullptr) << b.name;
    // Derives the control kind each exchange needs: both item exchanges need a list, Check a check
    // box, Control the progress bar, and whatever remains falls through to an edit box. A new
    // Exchange value would therefore be expected on an edit box until it gets a branch here.
    const ControlKind expected = b.kind == Exchange::ItemText || b.kind == Exchange::ItemIndex ? ControlKind::List
                                 : b.kind == Exchange::Check                                    ? ControlKind::Check
                                 : b.kind == Exchange::Control                                  ? ControlKind::Progress
                                                                                                : ControlKind::Edit;
    EXPECT_EQ(row->kind, expected) << b.name;
  }
  // Only Clicked and Activated routes are checked against a control; routes with another
  // notification pass through unchecked.
  for (const auto& route : routingTable()) {
    if (route.notify == Notify::Clicked) {
      ASSERT_NE(findControl(route.source), nullptr) << route.handler;
      EXPECT_TRUE(findControl(route.source)->kind == ControlKind::Button ||
                  findControl(route.source)->kind == ControlKind::Check)
          << route.handler;
    }
    if (route.notify == Notify::Activated) {
      EXPECT_EQ(findControl(route.source)->kind, ControlKind::List);
    }
  }
}

// The one place that spells the controls' dialog numbers: each name keeps its
// number, and every control of the template that has an id has a name.
TEST(FormTables, EveryControlIdIsNamedWithItsDialogNumber) {
  // The numbers have gaps at 1012, 1059 and 1060, which leaves 63 controls. The other 41 of the
  // template's 104 rows are labels and groups without an id.
  const std::pair<int, int> named[] = {
      {kIdFixedSetTemp, 1000},       {kIdInitialize, 1001},         {kIdPropBand, 1002},
      {kIdSendTuning, 1003},         {kIdIntegralGain, 1004},       {kIdDerivativeGain, 1005},
      {kIdControlDeadband, 1006},    {kIdInput1Offset, 1007},       {kIdInput2Offset, 1008},
      {kIdHeatMultiplier, 1009},     {kIdSendCalibrate, 1010},      {kIdSendConfigure, 1011},
      {kIdSetTempType, 1013},        {kIdControlType, 1014},        {kIdControlMode, 1015},
      {kIdSetHighRange, 1016},       {kIdSetLowRange, 1017},        {kIdAlarmType, 1018},
      {kIdAlarmShutdown, 1019},      {kIdHighAlarm, 1020},          {kIdLowAlarm, 1021},
      {kIdAlarmDeadband, 1022},      {kIdAlarmLatch, 1023},         {kIdCoolMultiplier, 1024},
      {kIdComPort, 1025},            {kIdTestSeconds, 1026},        {kIdSample, 1027},
      {kIdOutputOnOff, 1028},        {kIdAlarmSensor, 1029},        {kIdUnits, 1030},
      {kIdSensorType, 1031},         {kIdShutdownCounts, 1032},     {kIdCommCheck, 1033},
      {kIdCommAddress, 1034},        {kIdSendLatchClear, 1035},     {kIdLogTemp, 1036},
      {kIdLogSetTemp, 1037},         {kIdProgressBar, 1038},        {kIdLogBoxEnable, 1039},
      {kIdEepromWriteEnable, 1040},  {kIdLogOutput, 1041},          {kIdLogInput2, 1042},
      {kIdStatusBox, 1043},          {kIdDownloadDefaults, 1044},   {kIdTemp, 1045},
      {kIdOutput, 1046},             {kIdVerifyDefaults, 1047},     {kIdSetTemp, 1048},
      {kIdLog, 1049},                {kIdSampleTime, 1050},         {kIdInput2Temp, 1051},
      {kIdOverCurrentCount, 1052},   {kIdSamplingIndicator, 1053},  {kIdRestartAttempts, 1054},
      {kIdLowVoltageLamp, 1055},     {kIdOverCurrentLamp, 1056},    {kIdContinuous, 1057},
      {kIdDisplayEnable, 1058},      {kIdSendGain, 1061},           {kIdEnableCalibration, 1062},
      {kIdUnlockCode, 1063},         {kIdSendSetRange, 1064},       {kIdGain, 1065},
  };
  std::set<int> numbers;
  for (const auto& [id, number] : named) {
    EXPECT_EQ(id, number) << "the name of control " << number;
    // Collects the literal number rather than the constant, so the comparison below does not
    // depend on the constants being right.
    numbers.insert(number);
  }
  std::set<int> inTemplate;
  for (const auto& row : formTemplate()) {
    if (row.id >= 0) inTemplate.insert(row.id);
  }
  // Equality works both ways: it fails for a template control missing from the list above and for
  // a listed number the template lacks. A set swallows duplicates, so repeated template ids are
  // left to TemplateMemberAndRoutingTablesAgree.
  EXPECT_EQ(numbers, inTemplate);
}

// Goes through the template in both directions: a row that names a member or handler must have
// that entry in the other table, and a row that names none must have no entry there.
TEST(FormTables, MembersAndHandlersAreWhereTheTemplateNamesThem) {
  int bound = 0, routed = 0;
  for (const auto& row : formTemplate()) {
    // Rows without an id are not looked up, so a label that named a member would fail the ASSERT
    // below.
    const MemberBinding* binding = row.id >= 0 ? findBinding(row.id) : nullptr;
    if (row.member) {
      ++bound;
      ASSERT_NE(binding, nullptr) << row.member;
      EXPECT_STREQ(binding->name, row.member) << row.id;
    } else {
      EXPECT_EQ(binding, nullptr) << row.id;
    }
    const Route* route = nullptr;
    // The loop does not stop at a match, so if a control had two such routes the last one would be
    // compared.
    for (const auto& r : routingTable()) {
      if ((r.notify == Notify::Clicked || r.notify == Notify::Activated) && r.source == row.id) route = &r;
    }
    if (row.handler) {
      ++routed;
      ASSERT_NE(route, nullptr) << row.handler;
      EXPECT_STREQ(route->handler, row.handler) << row.id;
      // A list reports a choice and everything else a click, so the expected notification follows
      // from the row's kind alone.
      EXPECT_EQ(route->notify, row.kind == ControlKind::List ? Notify::Activated : Notify::Clicked) << row.id;
    } else {
      EXPECT_EQ(route, nullptr) << row.id;
    }
  }
  // The totals catch an entry dropped from both tables at once, which the row-by-row checks would
  // accept.
  EXPECT_EQ(bound, 48);
  EXPECT_EQ(routed, 14);
  // A few rows as the form template gives them.
  EXPECT_STREQ(findControl(kIdSampleTime)->member, "m_dSampleTime");
  EXPECT_STREQ(findControl(kIdComPort)->member, "m_strComPort");
  EXPECT_STREQ(findControl(kIdComPort)->handler, "OnSelchangeComPort");
  EXPECT_STREQ(findControl(kIdEepromWriteEnable)->handler, "OnEepromWriteEnable");
  EXPECT_STREQ(findControl(kIdProgressBar)->member, "m_progress");
  // A lamp has an id but no member, so an id alone does not imply a binding.
  EXPECT_EQ(findControl(kIdSamplingIndicator)->member, nullptr);
}

// The layout is computed from the constants in kFormUnits, not from the font in use. This test
// ties the two together: with a font that measures differently, controls would keep their places
// while their text outgrew them.
TEST(FormTables, FormFontHasTheFixedBaseUnits) {
  const QSizeF units = measuredBaseUnits(formFont());
  EXPECT_NEAR(units.width(), kFormUnits.baseX, 0.75);
  EXPECT_NEAR(units.height(), kFormUnits.baseY, 1.0);
}

TEST(FormTables, DialogUnitsBecomePixels) {
  struct Case {
    int x, y, w, h;
    QRect px;
  } cases[] = {
      {0, 0, 4, 8, QRect(0, 0, 6, 13)},
      {24, 18, 40, 14, QRect(36, 29, 60, 23)},    // FIXED SET TEMP.'s box
      {21, 253, 48, 14, QRect(32, 411, 72, 23)},  // INITIALIZE: corners rounded on their own
      {0, 0, kFormWidthDu, kFormHeightDu, QRect(0, 0, 890, 915)},
  };
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height, here 6 and 13 pixels. For INITIALIZE, left is 21 * 6 / 4 = 31.5, rounded to 32, and
  // right is 69 * 6 / 4 = 103.5, rounded to 104, giving width 72. Top is 253 * 13 / 8 = 411.1, so
  // 411, and bottom is 267 * 13 / 8 = 433.9, so 434, giving height 23.
  for (const auto& c : cases) EXPECT_EQ(kFormUnits.toPixels(c.x, c.y, c.w, c.h), c.px) << c.x << "," << c.y;
}

// Relies on inTemplateOrder holding one widget per template row, labels and groups included, in
// the same order; the size check guards the indexing in the loop.
TEST_F(FormTemplate, EveryControlSitsWhereTheTemplatePutsIt) {
  const auto& built = view->form();
  ASSERT_EQ(built.inTemplateOrder.size(), 104);
  EXPECT_EQ(built.form->size(), QSize(890, 915));
  int i = 0;
  for (const auto& row : formTemplate()) {
    QWidget* w = built.inTemplateOrder[i++];
    QRect expected = kFormUnits.toPixels(row.x, row.y, row.w, row.h);
    // A list row's height in the template is that of the opened list, so only its place and width
    // apply to the closed box. 14 units become 23 pixels; the full height is checked in
    // OpenedListsDropBelowTheirBoxToTheTemplatesHeight.
    if (row.kind == ControlKind::List) expected.setHeight(kFormUnits.toPixelsY(14));  // the closed list
    EXPECT_EQ(w->geometry(), expected) << "control #" << i << " id " << row.id;
    // Groups are left out because a group box is neither a button nor a label, so shown would stay
    // empty for it.
    if (row.text && row.kind != ControlKind::Group) {
      QString shown;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text();
      if (auto* l = qobject_cast<QLabel*>(w)) shown = l->text();
      EXPECT_EQ(shown, QString::fromLatin1(row.text)) << "control #" << i;
    }
  }
  // The trailing space belongs to the caption and must survive the build.
  EXPECT_EQ(ctl<QPushButton>(*view, kIdInitialize)->text(), QStringLiteral("INITIALIZE "));
}

// Takes the expected stops from the template order and the focus policies, then walks Qt's focus
// chain and compares. Disabled controls count here, because the policy does not depend on the
// enabled state.
TEST_F(FormTemplate, TabFollowsTemplateOrderAndSkipsLampsLabelsAndGroups) {
  QList<QWidget*> expected;
  for (QWidget* w : view->form().inTemplateOrder) {
    if (w->focusPolicy() & Qt::TabFocus) expected << w;
  }
  ASSERT_EQ(expected.size(), 59);  // 28 edit boxes, 12 buttons, 8 check boxes, 11 lists
  QWidget* w = expected.first();
  for (int i = 1; i < expected.size(); ++i) {
    // Steps at least once, then passes over labels, groups, lamps and any helper widgets in the
    // chain that are not template controls. The chain is a ring, so the walk does not run off its
    // end.
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus) || !view->form().inTemplateOrder.contains(w));
    EXPECT_EQ(w, expected[i]) << "tab stop " << i;
  }
  for (int id : {kIdSamplingIndicator, kIdLowVoltageLamp, kIdOverCurrentLamp})
    EXPECT_FALSE(view->control(id)->focusPolicy() & Qt::TabFocus) << id;
}

TEST(FormInWindow, TabKeyGoesRoundTheControlsOnlyStartingAtTheFirst) {
  apptest::CallLog link;
  apptest::Window window(link);
  window.frame->activateWindow();
  // QApplication::focusWidget() is null until a window of the program is active, so the focus
  // checks below have to wait for that.
  ASSERT_TRUE(apptest::waitFor([&] { return window.frame->isActiveWindow(); }, 1000));
  // The tab stops in template order; GAIN and its Send Box Values are
  // disabled at start and take no focus.
  QList<QWidget*> stops;
  for (QWidget* w : window.view->form().inTemplateOrder) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) stops << w;
  }
  // The 59 tab stops less the two controls disabled at start.
  ASSERT_EQ(stops.size(), 57);
  EXPECT_EQ(QApplication::focusWidget(), window.view->control(kIdFixedSetTemp))
      << "the window starts on the first control";

  stops.first()->setFocus();
  // Runs one step past the last stop so that the wrap is tested too: at i = 57 the index 57 % 57
  // is 0, the first control. This also leaves the focus there for the Shift+Tab check below.
  for (int i = 1; i <= stops.size(); ++i) {
    // The key goes to whichever widget has the focus, so each press builds on the one before. The
    // log box is among the stops and must pass Tab on, where a QPlainTextEdit by default would
    // insert a tab character.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), stops[i % stops.size()])
        << "Tab " << i << " gave " << QApplication::focusWidget()->objectName().toStdString();
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), stops.last()) << "Shift+Tab from the first goes to the last";
}

// Down and Right go forward through the group, Up and Left go back, and both wrap at its ends.
// From INITIALIZE both directions reach the same box, because the first group has only two
// controls to move between.
TEST(FormInWindow, ArrowKeysMoveWithinTheGroupThatALabelStarts) {
  apptest::CallLog link;
  apptest::Window window(link);
  window.frame->activateWindow();
  ASSERT_TRUE(apptest::waitFor([&] { return window.frame->isActiveWindow(); }, 1000));
  struct Case {
    int from;
    Qt::Key key;
    int to;
  } const cases[] = {
      {kIdInitialize, Qt::Key_Down, kIdFixedSetTemp},  // INITIALIZE is the last of the first group: round to its start
      {kIdInitialize, Qt::Key_Up, kIdFixedSetTemp},
      // TUNING's Send Box Values, then the CALIBRATE boxes of its group
      {kIdSendTuning, Qt::Key_Down, kIdInput1Offset},
      {kIdSendTuning, Qt::Key_Up, kIdHeatMultiplier},  // wraps to the group's end
      {kIdSendConfigure, Qt::Key_Right, kIdSetHighRange},
      {kIdSendConfigure, Qt::Key_Left, kIdSetLowRange},
      {kIdEepromWriteEnable, Qt::Key_Down, kIdSendLatchClear},  // a check box, then the buttons after it
      {kIdSendLatchClear, Qt::Key_Right, kIdCommCheck},
      {kIdEepromWriteEnable, Qt::Key_Up, kIdTestSeconds},  // the seconds box, with no label of its own
      // the disabled Send Box Values of OVER CURRENT CALIBRATE is passed over
      {kIdSendSetRange, Qt::Key_Down, kIdEnableCalibration},
      {kIdDisplayEnable, Qt::Key_Up, kIdUnlockCode},  // ... and so is the disabled GAIN box
  };
  for (const auto& c : cases) {
    // Each case sets its own starting focus, so the cases do not depend on their order.
    window.view->control(c.from)->setFocus();
    ASSERT_TRUE(apptest::waitFor([&] { return window.view->control(c.from)->hasFocus(); }, 1000)) << c.from;
    QTest::keyClick(window.view->control(c.from), c.key);
    EXPECT_EQ(QApplication::focusWidget(), window.view->control(c.to))
        << c.from << " key " << QKeySequence(c.key).toString().toStdString() << " gave "
        << QApplication::focusWidget()->objectName().toStdString();
  }
  // An edit box keeps its arrow keys for the caret.
  auto* edit = ctl<QLineEdit>(*window.view, kIdInput1Offset);
  // With the caret after "12", Left must move it from 2 to 1; if the group rule took the key, the
  // focus would leave the box instead.
  edit->setText("12");
  edit->setFocus();
  edit->setCursorPosition(2);
  QTest::keyClick(edit, Qt::Key_Left);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST_F(FormTemplate, OpenedListsDropBelowTheirBoxToTheTemplatesHeight) {
  view->show();
  ASSERT_TRUE(apptest::waitFor([&] { return view->isVisible(); }));
  for (const auto& row : formTemplate()) {
    if (row.kind != ControlKind::List) continue;
    auto* list = ctl<QComboBox>(*view, row.id);
    list->showPopup();
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(apptest::waitFor([&] { return popup->isVisible(); }, 1000)) << row.id;
    // The popup is a window of its own with global coordinates, so the closed box is mapped to the
    // same system before they are compared.
    const QRect box(list->mapToGlobal(QPoint(0, 0)), list->size());
    const QRect opened = popup->geometry();
    // QRect::bottom() is the last row inside the rectangle, so the first row below the box is
    // bottom() + 1.
    EXPECT_EQ(opened.top(), box.bottom() + 1) << row.id << ": below the closed box, not over it";
    EXPECT_EQ(opened.left(), box.left()) << row.id;
    // The closed box and the popup together must make up the template's height, so the popup gets
    // what the 23 pixels of the closed box leave.
    EXPECT_EQ(box.height() + opened.height(), kFormUnits.toPixels(row.x, row.y, row.w, row.h).height()) << row.id;
    EXPECT_GE(opened.width(), box.width()) << row.id;
    for (int i = 0; i < list->count(); ++i) {
      EXPECT_LE(list->view()->sizeHintForIndex(list->model()->index(i, 0)).width(),
                list->view()->viewport()->width())
          << row.id << ": item " << list->itemText(i).toStdString() << " is shown whole";
    }
    QScrollBar* bar = list->view()->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible()) << row.id;
    // Multiplies the height of the first row by the item count, which holds because the rows of a
    // list are equally high.
    const bool allFit = list->count() * list->view()->sizeHintForRow(0) <= list->view()->viewport()->height();
    EXPECT_EQ(bar->isEnabled(), !allFit) << row.id << ": the scroll bar is disabled while every item fits";
    // Each list is closed, and seen to be closed, before the next opens, so no two popups are up
    // at once.
    list->hidePopup();
    ASSERT_TRUE(apptest::waitFor([&] { return !popup->isVisible(); }, 1000)) << row.id;
  }
  // The port list shows a few of its 255 ports and scrolls; a two-item list shows both.
  EXPECT_TRUE(ctl<QComboBox>(*view, kIdComPort)->view()->verticalScrollBar()->isEnabled());
  EXPECT_FALSE(ctl<QComboBox>(*view, kIdAlarmShutdown)->view()->verticalScrollBar()->isEnabled());
}

// Fills the box through the member and RefreshForm with the header and four rows of wide values,
// then checks both the layout and the pixels actually drawn.
TEST_F(FormTemplate, TheLogBoxShowsFourColumnsWithinItsWidth) {
  view->show();
  ASSERT_TRUE(apptest::waitFor([&] { return view->isVisible(); }));
  view->m_strLog = "SET\tTEMP1\tPOWER\tTEMP2\r\n";
  for (int i = 0; i < 4; ++i) view->m_strLog += " 25.00\t 24.87\t-100.0\t-123.45\r\n";
  view->RefreshForm();
  auto* log = ctl<QPlainTextEdit>(*view, kIdLog);
  // Lets pending layout and paint events run before positions are read from the box.
  QApplication::processEvents();
  EXPECT_EQ(log->tabStopDistance(), kFormUnits.toPixelsX(32)) << "a tab stop every 32 dialog units";
  // The text ends in a line break, so the document's last block is empty and the fourth data row
  // is the one before it.
  QTextCursor row(log->document()->lastBlock().previous());  // the fourth data row
  row.movePosition(QTextCursor::EndOfBlock);
  const QRect end = log->cursorRect(row);
  EXPECT_GT(end.left(), 0);
  EXPECT_LE(end.right(), log->viewport()->width()) << "TEMP2 is seen without scrolling sideways";
  EXPECT_EQ(log->horizontalScrollBar()->value(), 0);
  // And it is drawn there: dark text pixels in the fourth column of that row.
  const QImage shown = log->viewport()->grab().toImage();
  // Three tab stops of 32 units, 48 pixels each, make 144; with the 4 added, the scan starts at x
  // = 148 and leaves out the first three columns.
  const int fourth = 3 * kFormUnits.toPixelsX(32) + 4;
  int dark = 0;
  for (int y = end.top(); y <= end.bottom() && y < shown.height(); ++y) {
    for (int x = fourth; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 128;
  }
  // Asks for more than a few dark pixels, so that a stray one does not pass for text.
  EXPECT_GT(dark, 10);
}

TEST_F(FormTemplate, StartUpStateOfEveryControl) {
  for (const auto& row : formTemplate()) {
    if (row.id < 0) continue;
    QWidget* w = view->control(row.id);
    const bool disabledAtStart = row.id == kIdSendGain || row.id == kIdGain;
    EXPECT_EQ(w->isEnabled(), !disabledAtStart) << row.id;
    // The casts form one chain, so a widget is checked by the first type that fits. Push buttons
    // match none of them and have only their enabled state checked.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // Three boxes start with a number and the rest are blank. GAIN shows its 0 although it is
      // disabled.
      const QString expected = row.id == kIdSampleTime                           ? "1"
                               : (row.id == kIdTestSeconds || row.id == kIdGain) ? "0"
                                                                                 : "";
      EXPECT_EQ(e->text(), expected) << row.id;
    } else if (auto* log = qobject_cast<QPlainTextEdit*>(w)) {
      EXPECT_TRUE(log->toPlainText().isEmpty());
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
      // The lists are already filled at this point but have nothing chosen; -1 is QComboBox's
      // index for no selection.
      EXPECT_EQ(list->currentIndex(), -1) << row.id;
    } else if (auto* lamp = qobject_cast<Lamp*>(w)) {
      EXPECT_FALSE(lamp->isChecked()) << row.id;
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
      EXPECT_FALSE(check->isChecked()) << row.id;
    } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
      EXPECT_EQ(bar->value(), 0);
      EXPECT_EQ(bar->minimum(), 0);
      EXPECT_EQ(bar->maximum(), 100);
    }
  }
  EXPECT_EQ(view->progressBar(), view->control(kIdProgressBar));  // attached by the first exchange
  EXPECT_FALSE(view->timerRunning(kSamplingTimerId));
}

// The exact counts are what prove a single filling: a second one would double them.
TEST_F(FormTemplate, ListsAreFilledOnceInTheirOrder) {
  auto* ports = ctl<QComboBox>(*view, kIdComPort);
  ASSERT_EQ(ports->count(), 255);
  // Index i holds port i + 1, so index 0 is COM1 and index 254 is COM255. ASSERT stops at the
  // first wrong item instead of reporting each one that follows.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(ports->itemText(i), QStringLiteral("COM%1").arg(i + 1));
  for (const auto& list : kItemLists) {
    auto* box = ctl<QComboBox>(*view, list.control);
    // Has to stop the test on a mismatch, because the loop below indexes list.items by the box's
    // own count.
    ASSERT_EQ(box->count(), static_cast<int>(list.items.size())) << list.caption;
    for (int i = 0; i < box->count(); ++i) EXPECT_EQ(box->itemText(i), QString::fromLatin1(list.items[i]));
  }
  auto* onOff = ctl<QComboBox>(*view, kIdOutputOnOff);
  // Spelled out here rather than read from a table, so that swapping the two items at their source
  // fails the test.
  EXPECT_EQ(onOff->itemText(0), "OFF");
  EXPECT_EQ(onOff->itemText(1), "ON");
}

TEST_F(FormTemplate, StyleNotes) {
  EXPECT_EQ(ctl<QLineEdit>(*view, kIdUnlockCode)->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(ctl<QLineEdit>(*view, kIdStatusBox)->hasFrame());
  // An ordinary edit box for contrast: having no frame is particular to the status box.
  EXPECT_TRUE(ctl<QLineEdit>(*view, kIdFixedSetTemp)->hasFrame());
  auto* log = ctl<QPlainTextEdit>(*view, kIdLog);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(FormTemplate, EveryBoxListAndLampIsNamedForAccessibility) {
  for (const auto& row : formTemplate()) {
    // Push buttons and check boxes are left out because Qt offers their own text as the accessible
    // name; these three kinds have no such caption.
    if (row.kind != ControlKind::Edit && row.kind != ControlKind::List && row.kind != ControlKind::Lamp) continue;
    QWidget* w = view->control(row.id);
    EXPECT_FALSE(w->accessibleName().isEmpty()) << row.id;
  }
  EXPECT_EQ(view->control(kIdSampleTime)->accessibleName(), "SAMPLE TIME IN SECONDS");
  EXPECT_EQ(view->control(kIdComPort)->accessibleName(), "SELECT COMM PORT");
  EXPECT_EQ(view->control(kIdSamplingIndicator)->accessibleName(), "SAMPLING INDICATOR");
  EXPECT_FALSE(view->control(kIdTestSeconds)->accessibleName().isEmpty());
  EXPECT_FALSE(view->control(kIdUnlockCode)->accessibleName().isEmpty());
}

TEST_F(FormTemplate, LampsTurnOnByClickAndOffOnlyByTheProgram) {
  view->show();
  auto* lamp = ctl<Lamp>(*view, kIdLowVoltageLamp);
  QTest::mouseClick(lamp, Qt::LeftButton);
  EXPECT_TRUE(lamp->isChecked());
  // The second click is the point of the test: an ordinary check box would toggle back to off
  // here.
  QTest::mouseClick(lamp, Qt::LeftButton);
  EXPECT_TRUE(lamp->isChecked()) << "a second click leaves it on";
  EXPECT_FALSE(ctl<Lamp>(*view, kIdOverCurrentLamp)->isChecked()) << "lamps are not exclusive";
  view->SetLamp(kIdLowVoltageLamp, false);
  EXPECT_FALSE(view->IsLampOn(kIdLowVoltageLamp));
  // Lights two lamps from the program, showing that SetLamp does not make them exclusive either.
  view->SetLamp(kIdSamplingIndicator, true);
  view->SetLamp(kIdOverCurrentLamp, true);
  EXPECT_TRUE(view->IsLampOn(kIdSamplingIndicator));
  EXPECT_TRUE(view->IsLampOn(kIdOverCurrentLamp));
}

TEST_F(FormTemplate, ProgressBarStepsByTenAndStartsOverPastTheEnd) {
  auto* bar = view->progressBar();
  // Ten steps take the bar from 10 to 100, so reaching its maximum does not reset it. The eleventh
  // step starts over at 10, not at 0, so a restarted bar already shows one step.
  for (int i = 1; i <= 10; ++i) {
    view->StepProgress();
    EXPECT_EQ(bar->value(), 10 * i);
  }
  view->StepProgress();
  EXPECT_EQ(bar->value(), 10);
  view->SetProgressPos(0);
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
