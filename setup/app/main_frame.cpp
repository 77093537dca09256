#include "main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "app_icon.h"
#include "command_table.h"
#include "autotune_window.h"
#include "controller_link.h"
#include "port_list_hints.h"
#include "port_map_dialog.h"
#include "program_message.h"
#include "resources.h"
#include "run_watch.h"
#include "step_test_window.h"
#include "tecset_view.h"
#include "trend_window.h"

namespace tecset {

namespace {

constexpr int kMenuMargin = 3;  // pixels
constexpr int kLockPaneIds[3] = {ids::kIndicatorCaps, ids::kIndicatorNum, ids::kIndicatorScrl};

// The command of the accelerator table that keys stand for; 0 for none.
int acceleratorCommand(const QKeyEvent* event) {
  const QKeyCombination keys(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
  for (const Accelerator& a : acceleratorTable()) {
    if (a.keys == keys) return a.command;
  }
  return 0;
}

// Shows a window of the program's own, raised above the others with the focus.
void bringToFront(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

CMainFrame::CMainFrame(ControllerLink& link, std::unique_ptr<LockKeyProvider> lockKeys)
    : link_(link), lockKeys_(std::move(lockKeys)) {
  setObjectName(QStringLiteral("CMainFrame"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(appIcon());
  qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
  // A tuning run puts back what it changed while the view it works through is
  // still there.
  delete stepTest_;
  delete autotune_;
  qApp->removeEventFilter(this);
}

int CMainFrame::OnCreate() {
  view_ = new CTECSETView(this, link_);
  setCentralWidget(view_);
  // The trend and the recording take what each sampling pass read.
  watch_ = new RunWatch(this);
  connect(view_, &CTECSETView::readingsTaken, watch_, &RunWatch::takePass);
  connect(watch_, &RunWatch::recordingChanged, this, &CMainFrame::recordingChanged);
  // Shown after the pass has ended, so that sampling goes on while it waits.
  connect(watch_, &RunWatch::recordingFailed, this, [this](const QString& text) { showProgramMessage(this, text); },
          Qt::QueuedConnection);
  buildMenu();
  createStatusBar();
  connect(view_, &CTECSETView::portProblem, this, &CMainFrame::showPortProblem);
  connect(view_, &CTECSETView::boardMessage, this, &CMainFrame::showBoardMessage);
  connect(view_, &CTECSETView::defaultsDifferences, this, &CMainFrame::showDefaultsDifferences);
  // While the port list is open, its item's device shows in the status bar.
  connect(view_->portHints(), &PortListHints::message, this, [this](const QString& text) {
    if (text.isEmpty()) {
      statusBar()->clearMessage();
    } else {
      statusBar()->showMessage(text);
    }
  });
  resize(wholeFormSize().boundedTo(availableSize()));
  recordingChanged(false);
  return 0;
}

// The default size for the new window: the whole form with the menu and the
// status bar, so that the first update's shrink-to-fit has nothing to take
// away where the screen is large enough.
QSize CMainFrame::wholeFormSize() const {
  if (!view_) return size();
  const int edge = 2 * view_->frameWidth();
  const QSize form = view_->form().form->size();
  const int bars = (menuWidget() ? menuWidget()->sizeHint().height() : 0) + statusBar()->sizeHint().height();
  return {form.width() + edge, form.height() + edge + bars};
}

// The screen's area for windows, less the window's own frame where the
// window system has given it one.
QSize CMainFrame::availableSize() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return wholeFormSize();
  const QSize decoration = frameGeometry().size() - geometry().size();
  return s->availableSize() - decoration.expandedTo(QSize(0, 0));
}

void CMainFrame::buildMenu() {
  QMenu* menu = nullptr;
  QString current;
  for (const MenuItem& item : mainMenu()) {
    if (!menu || current != QLatin1String(item.popup)) {
      current = QLatin1String(item.popup);
      menu = menuBar()->addMenu(current);
      menu->setSeparatorsCollapsible(false);
      // A margin inside the popup's border, so that a separator in the first
      // line is drawn as a line of its own, not into the border.
      menu->setContentsMargins(0, kMenuMargin, 0, kMenuMargin);
      menus_ << menu;  // their showing and hiding reach eventFilter
      connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandStates);
    }
    if (!item.text) {
      menu->addSeparator();
      continue;
    }
    if (item.command == ids::kFileMruFile1) {
      // The recent files, as they stand when the submenu opens.
      recentMenu_ = menu->addMenu(QString::fromLatin1(item.text));
      recentMenu_->setObjectName(QStringLiteral("recentFilesMenu"));
      recentMenu_->menuAction()->setStatusTip(promptOf(item.command));
      connect(recentMenu_, &QMenu::aboutToShow, this, &CMainFrame::fillRecentFilesMenu);
      fillRecentFilesMenu();
      continue;
    }
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setStatusTip(promptOf(item.command));
    actions_.insert(item.command, action);
    const int id = item.command;
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
}

void CMainFrame::fillRecentFilesMenu() {
  recentMenu_->clear();
  const QStringList files = recentFiles_ ? recentFiles_() : QStringList();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    QAction* entry = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
    entry->setStatusTip(promptOf(ids::kFileMruFile1));
    connect(entry, &QAction::triggered, this, [this, path] { emit openRecentFile(path); });
  }
  if (files.isEmpty()) recentMenu_->addAction(tr("No recent files"))->setEnabled(false);
  recentMenu_->addSeparator();
  QAction* clear = recentMenu_->addAction(tr("&Clear"));
  clear->setObjectName(QStringLiteral("clearRecentFiles"));
  clear->setEnabled(!files.isEmpty());
  connect(clear, &QAction::triggered, this, &CMainFrame::clearRecentFiles);
}

void CMainFrame::updateCommandStates() {
  if (QAction* undo = actions_.value(ids::kSettingsUndoWrite)) undo->setEnabled(view_ && view_->CanUndoLastWrite());
}

void CMainFrame::createStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusBar%1").arg(ids::kStatusBar));
  messagePane_ = new QLabel(idleText(), bar);
  // A long reason is cut at the pane's end rather than widening the window.
  messagePane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(messagePane_, 1);
  for (int i = 0; i < 3; ++i) {
    auto* pane = new QLabel(bar);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(loadString(kLockPaneIds[i])) + 8);
    bar->addPermanentWidget(pane);
    lockPanes_[i] = pane;
  }
  updateLockPanes();
}

void CMainFrame::updateLockPanes() {
  if (!lockPanes_[0]) return;
  const LockState s = lockKeys_ ? lockKeys_->state() : LockState{};
  const bool on[3] = {s.caps, s.num, s.scroll};
  for (int i = 0; i < 3; ++i) lockPanes_[i]->setText(on[i] ? loadString(kLockPaneIds[i]) : QString());
}

QStringList CMainFrame::paneTexts() const {
  QStringList texts;
  const QString message = statusBar()->currentMessage();
  texts << (message.isEmpty() ? messagePane_->text() : message);
  for (QLabel* pane : lockPanes_) texts << pane->text();
  return texts;
}

// While a menu is open the pane shows the highlighted command's prompt and
// nothing otherwise; when the menus close it shows the idle text again. The
// menus' own showing and hiding tell, not their signals: a menu can be
// hidden with its signals blocked (the style's flash of a chosen item runs
// the event loop meanwhile, and a message box raised then closes the menu).
void CMainFrame::menuShownOrHidden(const QMenu* menu, bool shown) {
  menuOpen_ = shown;
  for (const QMenu* other : menus_) menuOpen_ = menuOpen_ || (other != menu && other->isVisible());
  messagePane_->setText(menuOpen_ ? QString() : idleText());
  if (!menuOpen_) statusBar()->clearMessage();
}

QString CMainFrame::idleText() const {
  if (!portProblem_.isEmpty()) return portProblem_;
  if (!boardMessage_.isEmpty()) return boardMessage_;
  if (!defaultsDifferences_.isEmpty()) return defaultsDifferences_;
  if (watch_ && watch_->recording()) return loadString(ids::kRecordingPane).arg(watch_->recordingPath());
  return loadString(ids::kIdleMessage);
}

void CMainFrame::recordingChanged(bool recording) {
  if (QAction* record = actions_.value(ids::kViewRecordToFile)) record->setEnabled(!recording);
  if (QAction* stop = actions_.value(ids::kViewStopRecording)) stop->setEnabled(recording);
  if (messagePane_ && !menuOpen_) messagePane_->setText(idleText());
}

TrendWindow* CMainFrame::trendWindow() const { return trend_; }

void CMainFrame::OnViewTrend() {
  if (!trend_) {
    // The board's unit as the form last read it.
    trend_ = new TrendWindow(*watch_, [this]() -> QString {
      const TemperatureUnit* unit = TemperatureUnitOf(view_->m_nUnits);
      return unit != nullptr ? QString::fromUtf8(unit->symbol) : QString();
    }, this);
  }
  bringToFront(trend_);
}

StepTestWindow* CMainFrame::stepTestWindow() const { return stepTest_; }
AutotuneWindow* CMainFrame::autotuneWindow() const { return autotune_; }

// The two tuning windows never run at once: each asks the other first.
void CMainFrame::OnTuningStepTest() {
  if (!stepTest_) {
    stepTest_ = new StepTestWindow(*view_, *watch_, [this] {
      return autotune_ && autotune_->running() ? tr("an autotune is running") : QString();
    }, this);
  }
  bringToFront(stepTest_);
}

void CMainFrame::OnTuningAutotune() {
  if (!autotune_) {
    autotune_ = new AutotuneWindow(*view_, *watch_, [this] {
      return stepTest_ && stepTest_->running() ? tr("a step test is running") : QString();
    }, this);
  }
  bringToFront(autotune_);
}

bool CMainFrame::event(QEvent* event) {
  // A status tip outside an open menu (a hovered control) leaves the idle text.
  if (event->type() == QEvent::StatusTip && !menuOpen_) return true;
  return QMainWindow::event(event);
}

void CMainFrame::OnUpdateFrameTitle(const QString& documentTitle, bool modified) {
  setWindowTitle(documentTitle + (modified ? QStringLiteral("*") : QString()) + QStringLiteral(" - ") + frameTitle());
}

void CMainFrame::showPortProblem(const QString& problem) {
  portProblem_ = problem;
  messagePane_->setToolTip(problem);
  if (menuOpen_) return;
  messagePane_->setText(idleText());
  messagePane_->repaint();  // at once: the timing test follows the choice
}

void CMainFrame::showBoardMessage(const QString& text) {
  boardMessage_ = text;
  if (menuOpen_) return;
  messagePane_->setText(idleText());
  messagePane_->repaint();  // at once: the operation that failed may go on
}

void CMainFrame::showDefaultsDifferences(const QString& list) {
  defaultsDifferences_ = list;
  if (!menuOpen_) messagePane_->setText(idleText());
}

void CMainFrame::OnPortMap() {
  CPortMapDialog dialog(this);
  dialog.DoModal();
  if (view_) view_->portHints()->refresh();
}

void CMainFrame::OnCommand(int id) { dispatchCommand(id, {view_, this, app_}); }

void CMainFrame::OnRecordToFile() { watch_->RecordToFile(this); }
void CMainFrame::OnStopRecording() { watch_->StopRecording(); }
void CMainFrame::OnAppExit() { close(); }

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Lock keys may change in any window of the program; the panes follow.
    if (type == QEvent::KeyRelease) {
      updateLockPanes();
      return false;
    }
    if (!widget || widget->window() != this) return false;
    // The accelerator table takes its keys before any control sees them,
    // also those that would otherwise edit a box.
    if (const int command = acceleratorCommand(static_cast<QKeyEvent*>(event))) {
      OnCommand(command);
      return true;
    }
  } else if (type == QEvent::WindowActivate && watched == this) {
    updateLockPanes();
  } else if (type == QEvent::Show || type == QEvent::Hide) {
    if (auto* menu = qobject_cast<QMenu*>(watched); menu && menus_.contains(menu)) {
      menuShownOrHidden(menu, type == QEvent::Show);
    }
  }
  return false;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Changes not saved are asked about first; Cancel keeps everything as it is.
  if (mayClose_ && !mayClose_()) {
    event->ignore();
    return;
  }
  OnClose();
  event->accept();
}

void CMainFrame::OnClose() {
  // A tuning run puts back what it changed while the port is still open.
  if (stepTest_) stepTest_->EndRun();
  if (autotune_) autotune_->EndRun();
  link_.closecom();
  // The sampling timer ends with the window: no pass after the port closed.
  if (view_) view_->StopTimer(kSamplingTimerId);
  if (watch_) watch_->StopRecording();
}

}  // namespace tecset
