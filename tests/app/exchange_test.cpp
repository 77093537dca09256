// The form's exchanges: every kind in both directions, the validation
// messages, and where focus, selection and the members stand after a failure.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <climits>
#include <optional>

#include "app_fixture.h"

using namespace tecset;
using apptest::ctl;

namespace {

const QString kCaption = QStringLiteral("KT246 REV D SETUP FOR TEC CONTROL");
const QString kInteger = QStringLiteral("Please enter an integer.");
const QString kNumber = QStringLiteral("Please enter a number.");
const QString kRange = QStringLiteral("Please enter a number between 0.1 and 60.");

// Runs the form against a recording link instead of a board. RefreshForm carries members to boxes
// and ReadForm carries boxes to members, so a test sets one side, calls one of them and looks at
// the other.
class Exchange : public ::testing::Test {
 protected:
  Exchange() {
    window.frame->activateWindow();
    // The result is not checked: if the window does not become active within a second, the test
    // goes on regardless.
    apptest::waitFor([&] { return window.frame->isActiveWindow(); }, 1000);
  }

  // Reads the form while answering any message with OK; the messages shown.
  std::vector<apptest::ModalSeen> readAnswering(bool* ok = nullptr) {
    // The answer has to be arranged before ReadForm, because a rejected entry puts up a message
    // that waits inside that call. The later wait lets the box disappear before the next read
    // begins.
    auto seen = apptest::answerModals(apptest::pressOk, 1, 3000);
    const bool result = view.ReadForm();
    if (ok) *ok = result;
    apptest::waitFor([] { return QApplication::activeModalWidget() == nullptr; }, 1000);
    return *seen;
  }

  // The order of these three matters: the window is built on the link and the view is taken from
  // the window, so the link is constructed first and destroyed last.
  apptest::CallLog link;
  apptest::Window window{link};
  CTECSETView& view = *window.view;
};

TEST_F(Exchange, SampleTimeIsReadByTheNumberRulesThenTheRange) {
  // Two checks run in turn. Text that is no number leaves the member alone, so "abc" keeps 1.0. A
  // number out of range is stored first and refused afterwards, so "0.05" leaves 0.05 and "1e999"
  // leaves infinity. Zero depends on its spelling: "0" and "0e5" are numbers that fail the range,
  // while ".0" and "-0" are refused as numbers.
  struct Case {
    const char* text;
    std::optional<QString> message;
    double member;  // the member after the read, starting from 1.0
  } cases[] = {
      {"0.05", kRange, 0.05}, {"abc", kNumber, 1.0},   {"", kNumber, 1.0},       {".0", kNumber, 1.0},
      {"0", kRange, 0.0},     {".5", {}, 0.5},         {"60", {}, 60.0},         {"60.0001", kRange, 60.0001},
      {"0.1", {}, 0.1},       {" \t2.5\t ", {}, 2.5},  {"-0", kNumber, 1.0},     {"+.5", {}, 0.5},
      {"1e1", {}, 10.0},      {"1e", kNumber, 1.0},    {"1.5x", kNumber, 1.0},   {"-3", kRange, -3.0},
      {"1e999", kRange, HUGE_VAL}, {"0e5", kRange, 0.0}, {"00.20", {}, 0.2},
  };
  auto* box = ctl<QLineEdit>(view, kIdSampleTime);
  for (const auto& c : cases) {
    view.m_dSampleTime = 1.0;
    box->setText(QString::fromLatin1(c.text));
    bool ok = false;
    const auto seen = readAnswering(&ok);
    EXPECT_EQ(ok, !c.message.has_value()) << c.text;
    EXPECT_EQ(view.m_dSampleTime, c.member) << c.text;
    if (c.message) {
      ASSERT_EQ(seen.size(), 1u) << c.text;
      EXPECT_EQ(seen[0].text, *c.message) << c.text;
      EXPECT_EQ(seen[0].title, kCaption);
      EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
      // Asking the window for its focus widget works even when the window is not the active one.
      EXPECT_EQ(box->window()->focusWidget(), box) << c.text;
      // For the empty entry both sides are empty, so this says something only about the cases with
      // text.
      EXPECT_EQ(box->selectedText(), box->text()) << c.text;
    } else {
      EXPECT_TRUE(seen.empty()) << c.text;
    }
  }
}

TEST_F(Exchange, WholeNumbersAreReadByTheirRules) {
  // Values too large for 32 bits are accepted and held at the limit, so 99999999999 gives INT_MAX.
  // In the longest entry the x is the 32nd character and is cut off before the check, which leaves
  // 31 digits that also end at INT_MAX. A signed zero is refused, a plain one is taken.
  struct Case {
    int id;
    const char* text;
    bool accepted;
    std::int32_t member;  // starting from 7
  } cases[] = {
      {kIdGain, "", false, 7},      {kIdGain, " 12 ", true, 12},     {kIdGain, "-0", false, 7},
      {kIdGain, "+0", false, 7},    {kIdGain, "0", true, 0},         {kIdGain, "\t-45\t", true, -45},
      {kIdGain, "1.5", false, 7},   {kIdGain, "12 3", false, 7},     {kIdGain, "99999999999", true, INT_MAX},
      {kIdGain, "-99999999999", true, INT_MIN},
      {kIdGain, "1234567890123456789012345678901x", true, INT_MAX},  // only 31 characters count
      {kIdTestSeconds, "abc", false, 7}, {kIdTestSeconds, "42", true, 42},
  };
  view.EnableControl(kIdGain, true);  // as after ENABLE CALIBRATION
  for (const auto& c : cases) {
    auto& member = c.id == kIdGain ? view.m_nGain : view.m_nTestSeconds;
    view.RefreshForm();
    // Set after the refresh, so 7 stands in the member only and never in the box; finding 7 after
    // the read shows that nothing was stored.
    member = 7;
    auto* box = ctl<QLineEdit>(view, c.id);
    box->setText(QString::fromLatin1(c.text));
    bool ok = false;
    const auto seen = readAnswering(&ok);
    EXPECT_EQ(ok, c.accepted) << c.text;
    EXPECT_EQ(member, c.member) << c.text;
    if (!c.accepted) {
      ASSERT_EQ(seen.size(), 1u) << c.text;
      EXPECT_EQ(seen[0].text, kInteger);
      EXPECT_EQ(box->window()->focusWidget(), box) << c.text;
      EXPECT_EQ(box->selectedText(), box->text()) << c.text;
    }
    box->setText(QStringLiteral("0"));
  }
}

// The exchange goes through the controls in a fixed order and stops at the first failure. Nothing
// is rolled back, so after a false result the members are a mix of new and old values, and the
// sample time holds the very value that was refused.
TEST_F(Exchange, AFailureKeepsTheMembersBeforeItAndLeavesThoseAfterIt) {
  view.m_strSetTemp = "old set";
  view.m_nAlarmSensor = -1;
  view.m_bContinuous = 0;
  view.RefreshForm();
  ctl<QLineEdit>(view, kIdFixedSetTemp)->setText("25.50");  // before the sample time
  ctl<QLineEdit>(view, kIdAlarmDeadband)->setText("3.00");  // before it too
  ctl<QLineEdit>(view, kIdSampleTime)->setText("0.05");     // fails the range
  ctl<QLineEdit>(view, kIdSetTemp)->setText("new set");     // after it
  ctl<QComboBox>(view, kIdAlarmSensor)->setCurrentIndex(1);
  ctl<QCheckBox>(view, kIdContinuous)->setChecked(true);
  // Starts as true, so the false expected below has to come from the read.
  bool ok = true;
  const auto seen = readAnswering(&ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, kRange);
  EXPECT_EQ(view.m_strFixedSetTemp, "25.50");
  EXPECT_EQ(view.m_strAlarmDeadband, "3.00");
  EXPECT_DOUBLE_EQ(view.m_dSampleTime, 0.05);
  EXPECT_EQ(view.m_strSetTemp, "old set");
  EXPECT_EQ(view.m_nAlarmSensor, -1);
  EXPECT_EQ(view.m_bContinuous, 0);
}

TEST_F(Exchange, ListsAndChecksInBothDirections) {
  auto* sensor = ctl<QComboBox>(view, kIdSensorType);
  // The list has seven items, so 6 is the last index that selects one. A member of 7 or -5 shows
  // no selection, and reading the form then turns it into -1.
  struct ListCase {
    std::int32_t member;
    int shown;
  } lists[] = {{-1, -1}, {0, 0}, {6, 6}, {7, -1}, {-5, -1}};
  for (const auto& c : lists) {
    view.m_nSensorType = c.member;
    view.RefreshForm();
    EXPECT_EQ(sensor->currentIndex(), c.shown) << c.member;
    view.ReadForm();
    EXPECT_EQ(view.m_nSensorType, c.shown) << c.member;
  }
  auto* box = ctl<QCheckBox>(view, kIdContinuous);
  struct CheckCase {
    std::int32_t member;
    std::int32_t after;
    bool ticked;
  } checks[] = {{-1, 0, false}, {0, 0, false}, {1, 1, true}, {2, 2, true}, {3, 0, false}, {INT_MIN, 0, false}};
  for (const auto& c : checks) {
    view.m_bContinuous = c.member;
    view.RefreshForm();
    // No ReadForm comes between, so the refresh itself corrects the member: 3 becomes 0, while 2
    // stays 2 and shows as ticked.
    EXPECT_EQ(view.m_bContinuous, c.after) << c.member;
    EXPECT_EQ(box->isChecked(), c.ticked) << c.member;
  }
}

TEST_F(Exchange, PortListSelectsTheFirstItemBeginningWithTheText) {
  auto* ports = ctl<QComboBox>(view, kIdComPort);
  // The match ignores case and takes the first item that begins with the text: "com2" finds COM2
  // at index 1, and "COM" finds COM1 at index 0. An empty text selects nothing.
  struct Case {
    const char* member;
    int shown;  // starting from no selection
  } cases[] = {{"", -1}, {"COM3", 2}, {"com2", 1}, {"COM25", 24}, {"XYZ", -1}, {"COM", 0}};
  for (const auto& c : cases) {
    // Cleared for each case, because a text without a match keeps the selection that was there.
    ports->setCurrentIndex(-1);
    view.m_strComPort = c.member;
    view.RefreshForm();
    EXPECT_EQ(ports->currentIndex(), c.shown) << c.member;
  }
  ports->setCurrentIndex(4);
  view.m_strComPort = "nothing like it";
  view.RefreshForm();
  EXPECT_EQ(ports->currentIndex(), 4) << "no match leaves the selection";
  view.ReadForm();
  EXPECT_EQ(view.m_strComPort, "COM5");
  ports->setCurrentIndex(-1);
  view.ReadForm();
  EXPECT_EQ(view.m_strComPort, "");
  EXPECT_TRUE(link.calls.empty()) << "refreshing never opens a port";
}

TEST_F(Exchange, RefreshShowsNumbersAndLeavesEqualShortTextsAlone) {
  struct Case {
    double member;
    const char* shown;
  } numbers[] = {{1.0, "1"}, {0.5, "0.5"}, {60.0, "60"}, {0.1, "0.1"}, {1.005, "1.005"}, {1e-5, "1e-05"}};
  for (const auto& c : numbers) {
    view.m_dSampleTime = c.member;
    view.RefreshForm();
    EXPECT_EQ(ctl<QLineEdit>(view, kIdSampleTime)->text(), c.shown);
  }
  view.m_nTestSeconds = -59;
  view.RefreshForm();
  EXPECT_EQ(ctl<QLineEdit>(view, kIdTestSeconds)->text(), "-59");

  auto* edit = ctl<QLineEdit>(view, kIdFixedSetTemp);
  view.m_strFixedSetTemp = " 25.00";
  view.RefreshForm();
  // Setting a line edit's text moves the cursor to the end, so a cursor still at 2 after the
  // refresh proves that the box was not written. With 300 characters the cursor lands at 300,
  // which shows the opposite.
  edit->setCursorPosition(2);
  view.RefreshForm();
  EXPECT_EQ(edit->cursorPosition(), 2) << "an equal text is left alone";
  view.m_strFixedSetTemp = std::string(300, 'x');
  view.RefreshForm();
  edit->setCursorPosition(2);
  view.RefreshForm();
  EXPECT_EQ(edit->cursorPosition(), 300) << "a long text is written again";
  EXPECT_EQ(edit->text().size(), 300);
}

TEST_F(Exchange, StatusBoxTakesTypedTextAndIsWrittenDirectly) {
  auto* status = ctl<QLineEdit>(view, kIdStatusBox);
  status->setText("typed");
  view.ReadForm();
  EXPECT_EQ(view.m_strStatus, "typed");
  view.m_strStatus = "OPEN OK";
  // Only the status box is written here, with no refresh of the form between the member and the
  // check.
  view.ShowStatusNow();
  EXPECT_EQ(status->text(), "OPEN OK");
  view.m_strStatus.clear();
  view.RefreshForm();
  EXPECT_EQ(status->text(), "");
}

TEST_F(Exchange, NotificationsDuringAnExchangeNeverReachHandlers) {
  ctl<QLineEdit>(view, kIdSampleTime)->setText("abc");
  auto seen = apptest::answerModals([&](QWidget* box) {
    // Whatever happens while the message waits is inside the exchange.
    ctl<QPushButton>(view, kIdSendLatchClear)->click();
    // Emitted by hand: the signal arrives as if the user had chosen the fourth port, without the
    // list being touched.
    emit ctl<QComboBox>(view, kIdComPort)->activated(3);
    apptest::pressOk(box);
  });
  view.ReadForm();
  apptest::waitFor([] { return QApplication::activeModalWidget() == nullptr; }, 1000);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_TRUE(link.calls.empty());
  // The same click now gets through. The single write shows both that the block ends with the
  // exchange and that the earlier click was dropped, not kept for later.
  ctl<QPushButton>(view, kIdSendLatchClear)->click();
  EXPECT_EQ(link.calls, std::vector<std::string>{"write 33=1"});
}

}  // namespace
