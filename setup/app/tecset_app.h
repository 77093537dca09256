// CTECSETApp: the application object. It runs the start-up sequence over
// the running QApplication, keeps the recent-file list of the profile, and
// takes the document commands New and Open, Save and About.
#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "lock_keys.h"

namespace tecset {

class CMainFrame;
class CTECSETDoc;
class CTECSETView;
class ControllerLink;

// The command line: a file to open, or to print with /p.
struct CCommandLineInfo {
  enum Command { FileNew, FileOpen, FilePrint } shellCommand = FileNew;
  QString fileName;
};

class CTECSETApp : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRecentFileCount = 4;

  explicit CTECSETApp(QObject* parent = nullptr);
  ~CTECSETApp() override;

  // The start-up sequence; false when the program is to end at once.
  bool InitInstance(const QStringList& arguments);
  // The end: the recent-file list goes back to the profile.
  int ExitInstance();
  // The program's exit status when InitInstance ended it: 1 when the
  // command line's print did not print, else 0.
  int exitStatus() const { return exitStatus_; }

  static CCommandLineInfo ParseCommandLine(const QStringList& arguments);
  bool ProcessShellCommand(const CCommandLineInfo& info);

  // Commands.
  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnAppAbout();
  bool OpenDocumentFile(const QString& path);
  // Open Recent: a file of the recent-file list, and Clear.
  void OnOpenRecentFile(const QString& path);
  void OnClearRecentFiles();
  // Before the document's settings go (Open, New, closing the window): a
  // modified document asks "Save changes to FILE?" with Save, Discard and
  // Cancel. False when the user cancels or the save fails.
  bool SaveModified();

  void LoadStdProfileSettings(int recentFiles);
  void SaveStdProfileSettings();
  void AddToRecentFileList(const QString& path);
  // The recent files, most recent first, without the empty places.
  QStringList recentFiles() const;

  CMainFrame* frame() const;
  CTECSETView* view() const;
  CTECSETDoc* document() const { return doc_; }

  // What tests put in the place of the link and the lock keys.
  void setLink(ControllerLink& link) { link_ = &link; }
  void setLockKeysFactory(std::function<std::unique_ptr<LockKeyProvider>()> factory) {
    lockKeys_ = std::move(factory);
  }

 private:
  bool createFrame();
  void showFileError(const QString& text);
  // Save and Save As: the form's settings, then the file's name; true once saved.
  bool save(bool askForName);
  // The file dialog for settings files; Save proposes "<port> <date>.tecset"
  // in the folder last used.
  QString askFileName(QFileDialog::AcceptMode mode);
  QString lastFolder() const;
  // The form's settings as they now stand become the document's unmodified state.
  void markUnmodified();
  void updateCaption();
  // Whether the file at path may be replaced: never what no settings file
  // can replace (a folder, a device, a read-only file: the file-error message
  // says why), a file that is not a settings file only when the user says so,
  // and with ask any file that exists.
  bool confirmReplace(const QString& path, bool ask);
  bool saveTo(const QString& path);

  ControllerLink* link_;
  std::function<std::unique_ptr<LockKeyProvider>()> lockKeys_;
  CTECSETDoc* doc_ = nullptr;
  QPointer<CMainFrame> frame_;
  QStringList recent_;  // one place per number, empty where there is none
  int maxRecent_ = 0;
  int exitStatus_ = 0;
};

}  // namespace tecset
