// Working safely on a board, in the window against kt246-sim: the questions
// before a bulk write and Undo, Compare's two buttons, a set point outside the
// board's range, VERIFY DEFAULTS' list, and a board lost during sampling.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "app_fixture.h"
#include "compare_dialog.h"
#include "resources.h"
#include "sim_fixture.h"
#include "tecset_app.h"
#include "tecset_doc.h"

using namespace tecset;
using apptest::ctl;

namespace {

// Presses the button of a message box; for any other dialog, OK.
std::function<void(QWidget*)> press(QMessageBox::StandardButton button) {
  return [button](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box && box->button(button)) {
      box->button(button)->click();
    } else {
      apptest::pressOk(w);
    }
  };
}

class BoardCare : public ::testing::Test {
 protected:
  // TECSET with COM1 mapped to a simulator started with simArgs.
  void Start(const std::vector<std::string>& simArgs) {
    NewBoard(simArgs);
    setenv("KT246_COM1", sim->devicePath().c_str(), 1);
    app.setLockKeysFactory([] { return std::make_unique<apptest::LockKeysOff>(); });
    ASSERT_TRUE(app.InitInstance({"tecset"}));
    view = app.view();
    ChooseCom1();
  }
  ~BoardCare() override {
    if (app.document()) app.document()->SetModifiedFlag(false);
    if (app.frame()) app.frame()->close();
    unsetenv("KT246_COM1");
    // The first board's folder holds the link the later ones took over: it goes last.
    while (!boards.empty()) boards.pop_back();
  }

  // A simulator started with simArgs, on the link of the first one.
  void NewBoard(const std::vector<std::string>& simArgs) {
    boards.push_back(std::make_unique<kt246test::Simulator>(simArgs, boards.empty() ? "" : sim->devicePath()));
    sim = boards.back().get();
  }

  void ChooseCom1() {
    ctl<QComboBox>(*view, kIdComPort)->setCurrentIndex(0);
    view->OnSelchangeComPort();
    ASSERT_EQ(view->m_bPortOpen, 1);
  }
  void Click(int id) { QTest::mouseClick(view->control(id), Qt::LeftButton); }

  // The command codes of the frames the simulator received from the start'th on.
  std::vector<std::string> CodesFrom(std::size_t start) const {
    std::vector<std::string> codes;
    const auto frames = sim->frames();
    for (std::size_t i = start; i < frames.size(); ++i) codes.push_back(frames[i].substr(3, 2));
    return codes;
  }
  // The codes among them that are writes (the catalogue's write codes).
  std::vector<std::string> WritesFrom(std::size_t start) const {
    std::vector<std::string> writes;
    for (const std::string& code : CodesFrom(start)) {
      if (FindByReadCode(code.c_str()) == nullptr) writes.push_back(code);
    }
    return writes;
  }
  QString Pane() const { return app.frame()->paneTexts()[0]; }

  std::vector<std::unique_ptr<kt246test::Simulator>> boards;
  kt246test::Simulator* sim = nullptr;
  CTECSETApp app;
  CTECSETView* view = nullptr;
};

TEST_F(BoardCare, DownloadDefaultsAsksThenUndoPutsTheBoardBack) {
  Start({"--set", "50=3075", "--set", "5d=101", "--set", "43=4"});
  Click(kIdInitialize);
  const std::string fixed = view->m_strFixedSetTemp;
  QAction* undo = nullptr;
  for (QAction* a : app.frame()->menuBar()->actions()[1]->menu()->actions()) {
    if (a->text() == "&Undo Last Write to Board") undo = a;
  }
  ASSERT_NE(undo, nullptr);

  // Cancel: nothing written, the form as it was.
  std::size_t start = sim->frames().size();
  auto asked = apptest::answerModals(press(QMessageBox::Cancel));
  Click(kIdDownloadDefaults);
  ASSERT_EQ(asked->size(), 1u);
  const QRegularExpression question(
      "^DOWNLOAD DEFAULTS changes 3 of the board's 29 settings\\. The board's present settings are kept in "
      "(.+/kt246/backups/\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.\\d{3}_COM1\\.tecset)\\. Write them\\?$");
  EXPECT_TRUE(question.match((*asked)[0].text).hasMatch()) << (*asked)[0].text.toStdString();
  EXPECT_EQ((*asked)[0].icon, QMessageBox::Question);
  EXPECT_TRUE(WritesFrom(start).empty());
  EXPECT_EQ(CodesFrom(start).size(), 29u);
  EXPECT_EQ(view->m_strFixedSetTemp, fixed);
  app.frame()->menuBar()->actions()[1]->menu()->popup({});
  EXPECT_FALSE(undo->isEnabled()) << "no write made";
  app.frame()->menuBar()->actions()[1]->menu()->hide();

  // Yes: the 30 writes, and Undo is offered.
  start = sim->frames().size();
  asked = apptest::answerModals(press(QMessageBox::Yes));
  Click(kIdDownloadDefaults);
  ASSERT_EQ(asked->size(), 1u);
  EXPECT_EQ(WritesFrom(start).size(), 30u);
  EXPECT_EQ(view->m_strFixedSetTemp, " 25.00");
  app.frame()->menuBar()->actions()[1]->menu()->popup({});
  EXPECT_TRUE(undo->isEnabled());
  app.frame()->menuBar()->actions()[1]->menu()->hide();

  // Undo asks, writes the backup back, and the form shows it again.
  asked = apptest::answerModals(press(QMessageBox::Yes));
  app.frame()->OnCommand(ids::kSettingsUndoWrite);
  ASSERT_EQ(asked->size(), 1u);
  EXPECT_TRUE((*asked)[0].text.startsWith("Undo Last Write to Board changes 3 of the board's 29 settings back to "
                                          "what it held before DOWNLOAD DEFAULTS"))
      << (*asked)[0].text.toStdString();
  EXPECT_EQ(view->m_strFixedSetTemp, fixed);
  view->m_strFixedSetTemp.clear();
  Click(kIdInitialize);
  EXPECT_EQ(view->m_strFixedSetTemp, fixed) << "the board holds it again";
  EXPECT_EQ(view->m_strCoolMultiplier, "  1.01");
  EXPECT_EQ(view->m_nSensorType, 4);
}

TEST_F(BoardCare, ABoardThatHoldsTheSettingsIsNotWritten) {
  Start({});
  Click(kIdInitialize);
  const std::size_t start = sim->frames().size();
  auto told = apptest::answerModals(apptest::pressOk);
  app.frame()->OnCommand(ids::kSettingsSendAll);
  ASSERT_EQ(told->size(), 1u);
  EXPECT_EQ((*told)[0].text, "The board already holds the settings Send All to Board writes: nothing was written.");
  EXPECT_EQ((*told)[0].icon, QMessageBox::Information);
  EXPECT_TRUE(WritesFrom(start).empty());
}

TEST_F(BoardCare, CompareReadsTheBoardIntoTheFormOrSendsTheDifferences) {
  Start({"--set", "5d=101"});
  Click(kIdInitialize);
  const auto compareThenPress = [&](const char* button, int modals) {
    ctl<QLineEdit>(*view, kIdCoolMultiplier)->setText("1.00");
    auto seen = apptest::answerModals(
        [button](QWidget* w) {
          if (auto* dialog = qobject_cast<CCompareDialog*>(w)) {
            QPushButton* b = std::string(button) == "send" ? dialog->sendButton() : dialog->readButton();
            ASSERT_NE(b, nullptr);
            b->click();
          } else {
            press(QMessageBox::Yes)(w);
          }
        },
        modals);
    app.frame()->OnCommand(ids::kSettingsCompare);
    return seen;
  };

  auto seen = compareThenPress("read", 1);
  EXPECT_EQ(seen->size(), 1u);
  EXPECT_EQ(ctl<QLineEdit>(*view, kIdCoolMultiplier)->text(), "  1.01");

  const std::size_t start = sim->frames().size();
  seen = compareThenPress("send", 2);
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ((*seen)[1].text.left(70), "Send Differences to Board changes 1 of the board's 29 settings. The bo");
  EXPECT_EQ(WritesFrom(start), std::vector<std::string>{"0d"}) << "only the setting that differs";
  view->m_strCoolMultiplier.clear();
  Click(kIdInitialize);
  EXPECT_EQ(view->m_strCoolMultiplier, "  1.00");
}

TEST_F(BoardCare, ASetPointOutsideTheBoardsRangeIsQuestioned) {
  Start({"--set", "54=1000", "--set", "55=4000"});
  Click(kIdInitialize);
  for (const auto answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
    ctl<QLineEdit>(*view, kIdFixedSetTemp)->setText("50");
    const std::size_t start = sim->frames().size();
    auto asked = apptest::answerModals(press(answer));
    Click(kIdSendTuning);
    ASSERT_EQ(asked->size(), 1u);
    EXPECT_EQ((*asked)[0].text,
              "FIXED SET TEMP 50.00 lies outside the board's set range 10.00 to 40.00; the board will hold the "
              "nearer limit. Send anyway?");
    EXPECT_EQ(CodesFrom(start).empty(), answer == QMessageBox::Cancel) << "the range was known from INITIALIZE";
  }
}

TEST_F(BoardCare, VerifyDefaultsNamesTheSettingsThatDiffer) {
  Start({"--set", "5d=101", "--set", "48=1"});
  Click(kIdVerifyDefaults);
  auto* status = ctl<QLineEdit>(*view, kIdStatusBox);
  EXPECT_EQ(status->text(), "ERRORS= 40080");
  const QString list = "Settings that differ from the defaults: COOL SIDE MULTIPLIER, ALARM LATCH";
  EXPECT_EQ(status->toolTip(), list);
  EXPECT_EQ(Pane(), list);
  Click(kIdCommCheck);  // CommCheck replaces the verdict
  EXPECT_EQ(status->toolTip(), "");
  EXPECT_EQ(Pane(), "Ready");
}

// The board unplugged during sampling: the boxes keep their last values,
// greyed, and say when they were read; the status bar says what failed and
// where; both come back once a new board answers on the port chosen again.
TEST_F(BoardCare, ALostBoardGreysItsReadingsAndTheStatusBarSaysWhy) {
  Start({});
  ctl<QLineEdit>(*view, kIdSampleTime)->setText("60");  // passes only when the test makes them
  Click(kIdSample);
  auto* temp = ctl<QLineEdit>(*view, kIdTemp);
  const QColor text = temp->palette().color(QPalette::Text);
  view->OnTimer(kSamplingTimerId);
  const QString shown = temp->text();
  EXPECT_FALSE(shown.trimmed().isEmpty());
  EXPECT_FALSE(temp->property("stale").toBool());

  sim->kill();
  view->OnTimer(kSamplingTimerId);
  EXPECT_EQ(temp->text(), shown) << "the last value stays";
  EXPECT_TRUE(temp->property("stale").toBool());
  EXPECT_EQ(temp->palette().color(QPalette::Text), temp->palette().color(QPalette::Disabled, QPalette::Text));
  EXPECT_NE(temp->palette().color(QPalette::Text), text);
  EXPECT_TRUE(QRegularExpression("^last read at \\d\\d:\\d\\d:\\d\\d$").match(temp->toolTip()).hasMatch())
      << temp->toolTip().toStdString();
  EXPECT_TRUE(QRegularExpression("^No reply from the board on COM1 since \\d\\d:\\d\\d:\\d\\d: check the cable, "
                                 "the power and the board's address$")
                  .match(Pane())
                  .hasMatch())
      << Pane().toStdString();

  // A new board on the same port, chosen again, and a sound pass.
  NewBoard({});
  ChooseCom1();
  view->OnTimer(kSamplingTimerId);
  EXPECT_FALSE(temp->property("stale").toBool());
  EXPECT_EQ(temp->toolTip(), "");
  EXPECT_EQ(temp->palette().color(QPalette::Text), text);
  EXPECT_EQ(Pane(), "Ready");

  // Garbled replies have their own word.
  sim->kill();
  NewBoard({"--fault", "garbage"});
  ChooseCom1();
  view->OnTimer(kSamplingTimerId);
  EXPECT_EQ(Pane(), "Garbled replies from the board on COM1");
  EXPECT_TRUE(temp->property("stale").toBool());
}

}  // namespace
