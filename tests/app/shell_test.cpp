// The shell: caption, menu, status bar, accelerators, about box, closing,
// and the first update's fitting of the frame to the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "about_box.h"
#include "app_fixture.h"
#include "resources.h"
#include "tecset_app.h"

using namespace tecset;
using apptest::ctl;

namespace {

// Gives the frame lock key states chosen by the test instead of the keyboard's. The state is
// public so that a test can change it after the frame has taken ownership of the provider; the
// frame learns of the change when it next asks.
class FixedLockKeys : public LockKeyProvider {
 public:
  explicit FixedLockKeys(LockState s) : s_(s) {}
  LockState state() override { return s_; }
  LockState s_;
};

// Fixture that runs the whole program over a recording link. Its members depend on their order, as
// each of the later ones is taken from the program object. The frame pointer is a plain one and
// dangles once a test has closed the window, which is why the closing test watches the frame
// through a QPointer.
class Shell : public ::testing::Test {
 protected:
  Shell() { tecset.activate(); }

  // The index is the position in the menu bar: 0 File, 1 Settings, 2 View. A menu put in front of
  // these shifts the numbers used in the tests.
  QMenu* menu(int index) { return menuBar()->actions().at(index)->menu(); }
  QMenuBar* menuBar() { return frame->menuBar(); }

  apptest::CallLog link;
  apptest::Tecset tecset{link};
  CTECSETApp& app = tecset.app;
  bool started = tecset.started;
  CMainFrame* frame = app.frame();
};

TEST_F(Shell, StartsWithItsCaptionAndNoPortOpen) {
  ASSERT_TRUE(started);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), "  TEC CONTROL SETUP PROGRAM - KT246 REVD ");
  // Starting makes no call on the link at all, neither an open nor a read.
  EXPECT_TRUE(link.calls.empty());
  EXPECT_FALSE(frame->windowIcon().isNull());
  // A QSettings object made without names takes its place of storage from these two, so changing
  // either would make values stored earlier be looked up elsewhere.
  EXPECT_EQ(QCoreApplication::organizationName(), "Local LUMO APPLICATION");
  EXPECT_EQ(QCoreApplication::applicationName(), "KT246 REV D SETUP FOR TEC CONTROL");
}

TEST_F(Shell, MenuWithItsVisibleLeadingSeparator) {
  QStringList menus;
  for (const QAction* a : menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Settings", "&View", "&Tuning", "&Port", "&Help"}));
  QMenu* file = menu(0);
  ASSERT_EQ(file->actions().size(), 2);
  EXPECT_TRUE(file->actions()[0]->isSeparator());
  EXPECT_EQ(file->actions()[1]->text(), "E&xit");
  // QMenu hides a leading separator by default, so this property has to be off for the first item
  // to show.
  EXPECT_FALSE(file->separatorsCollapsible());
  file->popup(frame->mapToGlobal(QPoint(0, 0)));
  apptest::waitFor([&] { return file->isVisible(); }, 1000);
  const QRect separator = file->actionGeometry(file->actions()[0]);
  const QRect exit = file->actionGeometry(file->actions()[1]);
  EXPECT_GT(separator.height(), 0) << "the separator shows";
  EXPECT_LT(separator.top(), exit.top());
  // Drawn as a line of its own between the popup's border and Exit: below
  // the border's row, a row darker than the menu's ground above Exit.
  const QImage shown = file->grab().toImage();
  // The picture is examined along its middle column. The grey of the row just above Exit serves as
  // the menu's ground.
  const int x = shown.width() / 2;
  const int ground = qGray(shown.pixel(x, exit.top() - 1));
  int lines = 0;
  // Each comparison adds 0 or 1, so this counts the rows clearly darker than the ground. Row 0 is
  // left out as the border, and the margin of 16 grey levels keeps slight shading from counting as
  // a line.
  for (int y = 1; y < exit.top() - 1; ++y) lines += qGray(shown.pixel(x, y)) < ground - 16;
  EXPECT_GE(lines, 1) << "a separator line between the border and Exit";
  EXPECT_GE(separator.top(), file->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, file))
      << "not under the border";
  file->hide();
  EXPECT_EQ(menu(menus.size() - 1)->actions()[0]->text(), "&About KT246...");
}

TEST_F(Shell, SettingsMenuShowsItsCommandsKeysAndPrompts) {
  QMenu* settings = menu(1);
  struct Item {
    const char* text;
    const char* prompt;
  } const items[] = {
      {"&Open...\tCtrl+O", "Open a settings file and show its settings in the form"},
      {"Open &Recent", "Open a settings file opened or saved lately"},
      {"&Save\tCtrl+S", "Save the form's settings in the settings file"},
      {"Save &As...", "Save the form's settings in a settings file of another name"},
      {"&Print...\tCtrl+P", "Print the settings sheet"},
      {nullptr, nullptr},
      {"Se&nd All to Board", "Send the TUNING, CALIBRATE and CONFIGURE settings to the board"},
      {"&Compare with Board", "Compare the board's settings with the form's"},
      {"&Undo Last Write to Board", "Put back the settings the board held before the last write to it"},
  };
  // An ASSERT, since the loop below indexes the menu's actions by the table's rows.
  ASSERT_EQ(settings->actions().size(), static_cast<qsizetype>(std::size(items)));
  menuBar()->setActiveAction(menuBar()->actions()[1]);
  apptest::waitFor([&] { return settings->isVisible(); }, 1000);
  for (std::size_t i = 0; i < std::size(items); ++i) {
    QAction* action = settings->actions()[static_cast<qsizetype>(i)];
    // A row without a text stands for a separator.
    if (!items[i].text) {
      EXPECT_TRUE(action->isSeparator());
      continue;
    }
    EXPECT_EQ(action->text(), items[i].text);
    // Undo is the one command that may be greyed at this point; the text check makes any other
    // disabled item fail. Its prompt is read from the action, because highlighting it would show
    // nothing in the pane.
    if (!action->isEnabled()) {
      // Undo before any write to the board: greyed, which shows no prompt.
      EXPECT_EQ(action->text(), "&Undo Last Write to Board");
      EXPECT_EQ(action->statusTip(), items[i].prompt);
      continue;
    }
    // Highlighting the item sends its prompt to the first pane of the status bar, as moving
    // through the menu does.
    settings->setActiveAction(action);
    EXPECT_EQ(frame->paneTexts()[0], items[i].prompt) << items[i].text;
  }
  settings->hide();
  // The keys the items show are the accelerator table's: no shortcut of their own.
  for (QAction* action : settings->actions()) EXPECT_TRUE(action->shortcut().isEmpty());
}

TEST_F(Shell, StatusBarShowsReadyPromptsAndLockKeys) {
  EXPECT_EQ(frame->paneTexts(), (QStringList{"Ready", "", "", ""}));
  QMenu* file = menu(0);
  menuBar()->setActiveAction(menuBar()->actions()[0]);
  apptest::waitFor([&] { return file->isVisible(); }, 1000);
  EXPECT_EQ(frame->paneTexts()[0], "") << "nothing while no command is highlighted";
  file->setActiveAction(file->actions()[1]);
  EXPECT_EQ(frame->paneTexts()[0], "Quit the application; prompts to save documents");
  file->hide();
  // The pane may change back only after the menu's closing has gone through the event loop, so the
  // text is waited for before it is checked.
  apptest::waitFor([&] { return frame->paneTexts()[0] == "Ready"; }, 1000);
  EXPECT_EQ(frame->paneTexts()[0], "Ready");

  auto keys = std::make_unique<FixedLockKeys>(LockState{true, false, true});
  // The plain pointer is taken before ownership moves into the frame. It stays usable as long as
  // that frame lives.
  FixedLockKeys* state = keys.get();
  CMainFrame locked(link, std::move(keys));
  locked.OnCreate();
  // The three states fill the panes in the order caps, num, scroll: true, false, true gives CAP,
  // an empty pane and SCRL.
  EXPECT_EQ(locked.paneTexts(), (QStringList{"Ready", "CAP", "", "SCRL"}));
  state->s_ = LockState{false, true, false};  // NUM LOCK pressed: the panes follow its release
  // The release makes the frame ask its provider again; changing the state alone would leave the
  // old texts in the panes.
  QTest::keyRelease(&locked, Qt::Key_NumLock);
  EXPECT_EQ(locked.paneTexts(), (QStringList{"Ready", "", "NUM", ""}));
}

TEST_F(Shell, TheMessagePaneShowsReadyAgainAfterABoxRaisedWhileAMenuIsOpen) {
  CTECSETView& view = *app.view();
  QMenu* viewMenu = menu(2);
  // The style's flash of a chosen item runs the event loop for a moment with
  // the menu's signals blocked; a sampling pass raises its box in that moment.
  struct Flash : QProxyStyle {
    // Mutable because styleHint is const and still has to empty this hook.
    mutable std::function<void()> duringFlash;
    int styleHint(StyleHint hint, const QStyleOption* o, const QWidget* w, QStyleHintReturn* r) const override {
      if (hint != SH_Menu_FlashTriggeredItem) return QProxyStyle::styleHint(hint, o, w, r);
      // The exchange empties the hook first, so it runs once even if the hint is asked for again.
      // The zero timer moves the call out of this function and into the event loop that runs
      // during the flash.
      if (duringFlash) QTimer::singleShot(0, std::exchange(duringFlash, nullptr));
      return 1;
    }
  };
  // setStyle does not take ownership of a style, so the test deletes it at the end, after the menu
  // has been given back its default.
  Flash* flash = new Flash;
  viewMenu->setStyle(flash);
  // A number far below the lowest sample time, so the pass started next ends in the message box
  // checked below.
  ctl<QLineEdit>(view, kIdSampleTime)->setText("-1e308");
  // The timer's handler is called directly, so sampling does not have to be running.
  flash->duringFlash = [&] { view.OnTimer(kSamplingTimerId); };
  auto seen = apptest::answerModals(apptest::pressOk);
  menuBar()->setActiveAction(menuBar()->actions()[2]);
  ASSERT_TRUE(apptest::waitFor([&] { return viewMenu->isVisible(); }, 1000));
  QTest::mouseClick(viewMenu, Qt::LeftButton, {}, viewMenu->actionGeometry(viewMenu->actions()[0]).center());  // Trend
  // Both conditions are needed: the box has been seen, and it has closed again. With the first
  // alone the click below could meet a box that is still open.
  ASSERT_TRUE(apptest::waitFor([&] { return seen->size() == 1 && !QApplication::activeModalWidget(); }, 3000));
  EXPECT_EQ((*seen)[0].text, "Please enter a number between 0.1 and 60.");
  QTest::mouseClick(view.control(kIdFixedSetTemp), Qt::LeftButton);
  EXPECT_TRUE(apptest::waitFor([&] { return frame->paneTexts()[0] == "Ready"; }, 1000));
  // And after every menu opened and closed afterwards.
  menuBar()->setActiveAction(menuBar()->actions()[2]);
  apptest::waitFor([&] { return viewMenu->isVisible(); }, 1000);
  EXPECT_EQ(frame->paneTexts()[0], "");
  viewMenu->hide();
  EXPECT_TRUE(apptest::waitFor([&] { return frame->paneTexts()[0] == "Ready"; }, 1000));
  viewMenu->setStyle(nullptr);
  delete flash;
}

TEST_F(Shell, EditingKeysAreTakenByTheAcceleratorTableEvenInAnEditBox) {
  auto* edit = ctl<QLineEdit>(*app.view(), kIdFixedSetTemp);
  edit->setFocus();
  apptest::waitFor([&] { return edit->hasFocus(); }, 1000);
  QTest::keyClicks(edit, "abc");
  // The clipboard differs from the box's text, so a copy that got through would show on the
  // clipboard and a paste in the box.
  QApplication::clipboard()->setText("zzz");
  const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_Z,        Qt::CTRL | Qt::Key_X,      Qt::CTRL | Qt::Key_C,
                                  Qt::CTRL | Qt::Key_V,        Qt::ALT | Qt::Key_Backspace, Qt::SHIFT | Qt::Key_Delete,
                                  Qt::CTRL | Qt::Key_Insert,   Qt::SHIFT | Qt::Key_Insert, QKeyCombination(Qt::Key_F6),
                                  Qt::SHIFT | Qt::Key_F6};
  for (const auto& k : keys) {
    // Everything is selected before each key, so a cut, a delete or a paste that reached the box
    // would change its text. The focus check below is for keys that would move to another pane or
    // control.
    edit->selectAll();
    QTest::keyClick(edit, k.key(), k.keyboardModifiers());
    EXPECT_EQ(edit->text(), "abc") << QKeySequence(k).toString().toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), "zzz") << QKeySequence(k).toString().toStdString();
    EXPECT_TRUE(edit->hasFocus()) << QKeySequence(k).toString().toStdString();
  }
  EXPECT_TRUE(link.calls.empty());
}

TEST_F(Shell, NewShowsTheMembersAgainAndRestoresTheCaption) {
  auto* edit = ctl<QLineEdit>(*app.view(), kIdFixedSetTemp);
  // Only the member is set; the refresh then puts it into the box. The blank in front is kept, as
  // the check after New shows.
  app.view()->m_strFixedSetTemp = " 25.00";
  app.view()->RefreshForm();
  edit->setFocus();
  // This changes the box and not the member, so New can bring back the member's value.
  edit->setText("typed, never read");
  // The form's settings changed: New asks first.
  EXPECT_EQ(frame->windowTitle(), "  TEC CONTROL SETUP PROGRAM* - KT246 REVD ");
  auto asked = apptest::answerModals(
      [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Discard)->click(); });
  // The key goes to the edit box, which has the focus, and still has to reach the New command.
  QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(asked->size(), 1u);
  EXPECT_EQ((*asked)[0].text, "Save changes to TEC CONTROL SETUP PROGRAM?");
  EXPECT_EQ(edit->text(), " 25.00");
  EXPECT_EQ(frame->windowTitle(), "  TEC CONTROL SETUP PROGRAM - KT246 REVD ");
  EXPECT_TRUE(link.calls.empty()) << "port and sampling are not touched";
}

TEST_F(Shell, AboutBoxIsDialog100AndEndsFourWays) {
  struct Way {
    const char* name;
    std::function<void(QDialog*)> end;
  } ways[] = {
      {"OK", [](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("ctl1"), Qt::LeftButton); }},
      {"Enter", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); }},
      {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"close box", [](QDialog* d) { d->close(); }},
  };
  for (const auto& way : ways) {
    QString caption, text;
    QSize size;
    bool isDefault = false;
    // The handler reads the dialog's properties first and ends it last, since the dialog may not
    // be used once it has been closed.
    auto seen = apptest::answerModals([&](QWidget* w) {
      auto* d = qobject_cast<QDialog*>(w);
      caption = d->windowTitle();
      size = d->size();
      for (auto* l : d->findChildren<QLabel*>()) {
        // Labels without a text are skipped, so one that holds only a picture does not overwrite
        // the caption found.
        if (!l->text().isEmpty()) text = l->text();
      }
      isDefault = d->findChild<QPushButton*>("ctl1")->isDefault();
      way.end(d);
    });
    // Returns once the dialog has ended, so the values filled in by the handler are complete from
    // here on.
    frame->OnCommand(ids::kAppAbout);
    ASSERT_EQ(seen->size(), 1u) << way.name;
    EXPECT_EQ((*seen)[0].className, "tecset::CAboutBox");
    EXPECT_EQ(caption, "About KT246");
    EXPECT_EQ(size, QSize(353, 89));
    EXPECT_EQ(text, "KT246");
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << way.name;
  }
}

TEST(ShellAlone, EveryCloseRequestClosesThePortBeforeTheWindowGoes) {
  // Exit from the menu; the close box, the window menu's Close and Alt+F4
  // all reach the window as a close request.
  const std::function<void(CMainFrame*)> ways[] = {
      [](CMainFrame* f) { f->OnCommand(ids::kAppExit); },
      [](CMainFrame* f) { f->close(); },
  };
  for (const auto& way : ways) {
    apptest::CallLog link;
    // Made with new, because the frame destroys itself after closing. A frame on the stack would
    // be destroyed a second time at the end of the scope.
    auto* frame = new CMainFrame(link, nullptr);
    frame->OnCreate();
    frame->show();
    // Turns null when the frame is destroyed, which is how the test learns of it without touching
    // a dead object.
    QPointer<CMainFrame> guard(frame);
    way(frame);
    // Checked before any further events are processed, so the port has been closed by the time the
    // close request returns.
    EXPECT_EQ(link.calls, std::vector<std::string>{"close"});
    apptest::waitFor([&] { return guard.isNull(); }, 1000);
    EXPECT_TRUE(guard.isNull());
  }
}

TEST_F(Shell, ClosingClosesThePortFirstAlsoWhileSampling) {
  ctl<QLineEdit>(*app.view(), kIdSampleTime)->setText("0.1");
  QTest::mouseClick(app.view()->control(kIdSample), Qt::LeftButton);
  // Waits for a first pass, so that the window is closed while sampling is at work.
  apptest::waitFor([&] { return link.count("read 05") >= 1; }, 2000);
  QPointer<CMainFrame> guard(frame);
  frame->OnCommand(ids::kAppExit);
  ASSERT_FALSE(link.calls.empty());
  EXPECT_EQ(link.calls.back(), "close");
  const std::size_t atClose = link.calls.size();
  // 300 ms is three periods at 0.1 s. A timer that had survived the closing would have added calls
  // in that time.
  QTest::qWait(300);
  EXPECT_EQ(link.calls.size(), atClose) << "no pass after the port closed";
  apptest::waitFor([&] { return guard.isNull(); }, 1000);
  EXPECT_TRUE(guard.isNull()) << "the window is destroyed";
}

TEST(ShellAlone, TheFrameStartsAtTheSizeThatShowsTheWholeForm) {
  apptest::CallLog link;
  // The false argument leaves showing the window and the first update to the test, so the frame
  // can be measured before either.
  apptest::Window window(link, false);
  const QSize whole = window.frame->wholeFormSize();
  // boundedTo takes the smaller width and the smaller height separately, so a low, wide screen
  // limits the height alone.
  EXPECT_EQ(window.frame->size(), whole.boundedTo(window.frame->screen()->availableSize()))
      << "the whole form where the screen allows, the screen's area where it does not";
  // At that size the form and the status bar show whole and the first
  // update has nothing to take away.
  window.frame->resize(whole);
  window.frame->show();
  ASSERT_TRUE(apptest::waitFor([&] { return window.frame->isVisible(); }));
  window.view->OnInitialUpdate();
  // Lets the pending resize and layout events run, so the sizes below are the final ones.
  QApplication::processEvents();
  EXPECT_EQ(window.frame->size(), whole);
  EXPECT_EQ(window.view->viewport()->size(), window.view->form().form->size());
  EXPECT_FALSE(window.view->verticalScrollBar()->isVisible());
  EXPECT_FALSE(window.view->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(window.frame->statusBar()->isVisible());
}

TEST(ShellAlone, FirstUpdateShrinksTheFrameToTheFormAndNeverGrowsIt) {
  apptest::CallLog link;
  apptest::Window big(link, false);
  // Larger than the form both ways, so the first update brings the visible area down to the form's
  // 890 by 915.
  big.frame->resize(1600, 1400);
  big.frame->show();
  apptest::waitFor([&] { return big.frame->isVisible(); });
  big.view->OnInitialUpdate();
  QApplication::processEvents();
  EXPECT_EQ(big.view->viewport()->size(), QSize(890, 915));
  EXPECT_FALSE(big.view->verticalScrollBar()->isVisible());

  apptest::Window small(link, false);
  // Smaller than the form both ways: the frame keeps its size, and both scroll bars appear.
  small.frame->resize(500, 400);
  small.frame->show();
  apptest::waitFor([&] { return small.frame->isVisible(); });
  small.view->OnInitialUpdate();
  QApplication::processEvents();
  EXPECT_EQ(small.frame->size(), QSize(500, 400));
  EXPECT_TRUE(small.view->verticalScrollBar()->isVisible());
  EXPECT_TRUE(small.view->horizontalScrollBar()->isVisible());

  apptest::Window wide(link, false);  // wide but low: only the width shrinks
  wide.frame->resize(1600, 500);
  wide.frame->show();
  apptest::waitFor([&] { return wide.frame->isVisible(); });
  wide.view->OnInitialUpdate();
  QApplication::processEvents();
  EXPECT_EQ(wide.frame->height(), 500);
  // At a height of 500 the form needs its vertical scroll bar. The visible area is measured
  // without that bar, so the frame has to leave room for it beside the form's 890 to avoid a
  // horizontal one.
  EXPECT_EQ(wide.view->viewport()->width(), 890);
  EXPECT_FALSE(wide.view->horizontalScrollBar()->isVisible());
}

}  // namespace
