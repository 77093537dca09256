// CMainFrame: the main window. It holds the form view, the status bar with
// the message pane and the three lock-key panes, menu 128 and accelerator
// table 128, and closes the port before the window goes. It also holds what
// watches the run (the trend and the recording) and the Trend window.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "lock_keys.h"

class QLabel;
class QMenu;

namespace tecset {

class CTECSETApp;
class AutotuneWindow;
class CTECSETView;
class ControllerLink;
class RunWatch;
class StepTestWindow;
class TrendWindow;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit CMainFrame(ControllerLink& link, std::unique_ptr<LockKeyProvider> lockKeys = makePlatformLockKeys());
  ~CMainFrame() override;

  // Window creation: the view, then the status bar and its panes. 0 on
  // success, -1 on failure.
  int OnCreate();
  // The close request: the port first, then the window goes.
  void OnClose();
  // A command of the menu or of the accelerator table, carried out by
  // whichever the command table names.
  void OnCommand(int id);
  // The application that takes its commands; none for a frame on its own.
  void setApplication(CTECSETApp* app) { app_ = app; }

  CTECSETView* view() const { return view_; }
  // The frame's size that shows the whole form, the menu and the status bar.
  QSize wholeFormSize() const;
  RunWatch* watch() const { return watch_; }
  // The Trend window once the View menu has opened it.
  TrendWindow* trendWindow() const;
  // View, Trend: opens the Trend window or brings it to the front.
  void OnViewTrend();
  void OnRecordToFile();
  void OnStopRecording();
  // Exit: the window closes, the port first.
  void OnAppExit();
  // The texts of the status bar's four panes, message pane first.
  QStringList paneTexts() const;
  void updateLockPanes();
  // The caption from the document's title, with an asterisk after it while
  // the document holds changes not saved.
  void OnUpdateFrameTitle(const QString& documentTitle, bool modified = false);
  // Port Map: the dialog, then the port list's tool tips afresh.
  void OnPortMap();
  // Tuning, Step Test and Autotune: each opens its window or brings it to
  // the front.
  void OnTuningStepTest();
  void OnTuningAutotune();
  StepTestWindow* stepTestWindow() const;
  AutotuneWindow* autotuneWindow() const;
  // The message pane's text while no menu is open: why the port chosen last
  // did not open, or the idle text when problem is empty.
  void showPortProblem(const QString& problem);
  // The status bar's word on the board (what failed on the line), and VERIFY
  // DEFAULTS' list of settings that differ; each empty for none.
  void showBoardMessage(const QString& text);
  void showDefaultsDifferences(const QString& list);
  // Asked before the window closes; false keeps it open (the document's
  // changes not saved, and the user cancelled).
  void setCloseGuard(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }
  // Where Open Recent takes its entries from, most recent first.
  void setRecentFiles(std::function<QStringList()> recentFiles) { recentFiles_ = std::move(recentFiles); }
  // Open Recent's submenu as it is filled when it opens.
  QMenu* recentFilesMenu() const { return recentMenu_; }

 signals:
  // Open Recent: a file of the list chosen, or the list cleared.
  void openRecentFile(const QString& path);
  void clearRecentFiles();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void buildMenu();
  void fillRecentFilesMenu();
  // The Settings menu's items that depend on what has been done.
  void updateCommandStates();
  void createStatusBar();
  // A menu of the menu bar was shown or hidden: whether any is open now.
  void menuShownOrHidden(const QMenu* menu, bool shown);
  QSize availableSize() const;
  // The message pane's text while no menu is open: why the chosen port did
  // not open, else what failed on the line, else the settings VERIFY DEFAULTS
  // found differing, else the file being recorded to, else the idle text.
  QString idleText() const;
  void recordingChanged(bool recording);

  ControllerLink& link_;
  std::unique_ptr<LockKeyProvider> lockKeys_;
  CTECSETView* view_ = nullptr;
  CTECSETApp* app_ = nullptr;
  RunWatch* watch_ = nullptr;
  QPointer<TrendWindow> trend_;
  QPointer<StepTestWindow> stepTest_;
  QPointer<AutotuneWindow> autotune_;
  QHash<int, QAction*> actions_;  // the menu's items by command
  QLabel* messagePane_ = nullptr;
  QLabel* lockPanes_[3] = {};
  QList<QMenu*> menus_;  // the menu bar's menus
  bool menuOpen_ = false;
  QString portProblem_;  // why the last port choice did not open; empty when it opened
  QString boardMessage_;  // what failed on the line; empty while it answers
  QString defaultsDifferences_;
  std::function<bool()> mayClose_;
  std::function<QStringList()> recentFiles_;
  QMenu* recentMenu_ = nullptr;
};

}  // namespace tecset
