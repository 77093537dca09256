#include "tecset_app.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <cstdio>

#include "about_box.h"
#include "board_backup.h"
#include "controller_link.h"
#include "file_error.h"
#include "main_frame.h"
#include "profile.h"
#include "program_message.h"
#include "resources.h"
#include "tecset_doc.h"
#include "tecset_view.h"

namespace tecset {

namespace {

const char kRecentSection[] = "Recent File List";
const char kRecentEntry[] = "File%1";

}  // namespace

CTECSETApp::CTECSETApp(QObject* parent)
    : QObject(parent), link_(&SetupProgramLink()), lockKeys_(&makePlatformLockKeys) {}

CTECSETApp::~CTECSETApp() {
  delete frame_.data();
  delete doc_;
}

bool CTECSETApp::InitInstance(const QStringList& arguments) {
  // Hosting embedded controls and the three-dimensional control look need
  // nothing here: Qt's controls are drawn by the platform style.
  QCoreApplication::setOrganizationName(QString::fromLatin1(kProfileRoot));
  QCoreApplication::setApplicationName(loadString(ids::kAppName));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
  keepToolkitSettingsOff();
  LoadStdProfileSettings(kRecentFileCount);
  // The document template: one document, one frame, one view, made below.
  const CCommandLineInfo info = ParseCommandLine(arguments);
  if (!ProcessShellCommand(info)) return false;
  frame_->show();
  frame_->repaint();
  return true;
}

int CTECSETApp::ExitInstance() {
  SaveStdProfileSettings();
  return 0;
}

CCommandLineInfo CTECSETApp::ParseCommandLine(const QStringList& arguments) {
  CCommandLineInfo info;
  bool print = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // "/p" and "-p" are the print switch; a path may begin with "/", so
    // only the switch itself is taken as one.
    if (a.compare(QLatin1String("/p"), Qt::CaseInsensitive) == 0 ||
        a.compare(QLatin1String("-p"), Qt::CaseInsensitive) == 0) {
      print = true;
    } else if (a.startsWith(QLatin1Char('-'))) {
      continue;  // a switch the program does not know is passed over, never taken for the file
    } else if (info.fileName.isEmpty()) {
      info.fileName = a;
    }
  }
  if (!info.fileName.isEmpty()) info.shellCommand = print ? CCommandLineInfo::FilePrint : CCommandLineInfo::FileOpen;
  return info;
}

bool CTECSETApp::ProcessShellCommand(const CCommandLineInfo& info) {
  switch (info.shellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      return frame_ != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.fileName);
    case CCommandLineInfo::FilePrint:
      // Printed without the dialog and without showing the window; then the
      // program ends, with a failure to print on standard error.
      exitStatus_ = 1;
      if (!OpenDocumentFile(info.fileName)) return false;
      frame_->OnCommand(ids::kFilePrintDirect);
      if (const auto& failure = view()->printFailure()) {
        QString text = QStringLiteral("tecset: cannot print %1").arg(QDir::toNativeSeparators(info.fileName));
        if (!failure->file.isEmpty()) text += QStringLiteral(" into %1").arg(QDir::toNativeSeparators(failure->file));
        std::fprintf(stderr, "%s: %s\n", text.toLocal8Bit().constData(), failure->reason.toLocal8Bit().constData());
      } else {
        exitStatus_ = 0;
      }
      return false;
  }
  return false;
}

bool CTECSETApp::createFrame() {
  if (frame_) return true;
  if (!doc_) doc_ = new CTECSETDoc;
  auto* frame = new CMainFrame(*link_, lockKeys_ ? lockKeys_() : nullptr);
  if (frame->OnCreate() != 0) {
    delete frame;
    showProgramMessage(nullptr, tr("Failed to create empty document."));
    return false;
  }
  frame_ = frame;
  frame->setApplication(this);
  connect(doc_, &CTECSETDoc::titleChanged, frame, [this] { updateCaption(); });
  connect(doc_, &CTECSETDoc::modifiedChanged, frame, [this] { updateCaption(); });
  connect(doc_, &CTECSETDoc::titleChanged, frame, [this] { view()->setDocumentFile(doc_->GetPathName()); });
  // The document is modified by the user's edits of a setting, and by any
  // operation that leaves the form's settings other than they were saved.
  CTECSETView* view = frame->view();
  connect(view, &CTECSETView::settingEdited, doc_, [this] { doc_->SetModifiedFlag(true); });
  connect(view, &CTECSETView::formRefreshed, doc_, [this, view] {
    if (!doc_->IsModified() && SettingMembersOf(*view) != doc_->savedMembers()) doc_->SetModifiedFlag(true);
  });
  frame->setCloseGuard([this] { return SaveModified(); });
  frame->setRecentFiles([this] { return recentFiles(); });
  connect(frame, &CMainFrame::openRecentFile, this, &CTECSETApp::OnOpenRecentFile);
  connect(frame, &CMainFrame::clearRecentFiles, this, &CTECSETApp::OnClearRecentFiles);
  updateCaption();
  return true;
}

void CTECSETApp::updateCaption() {
  if (frame_) frame_->OnUpdateFrameTitle(doc_->GetTitle(), doc_->IsModified());
}

void CTECSETApp::markUnmodified() {
  doc_->SetSavedMembers(SettingMembersOf(*frame_->view()));
  doc_->SetModifiedFlag(false);
}

bool CTECSETApp::SaveModified() {
  if (!doc_ || !doc_->IsModified()) return true;
  const QString name = doc_->GetPathName().isEmpty() ? doc_->GetTitle().trimmed()
                                                     : QDir::toNativeSeparators(doc_->GetPathName());
  switch (programMessageBox(frame_, QMessageBox::Warning, tr("Save changes to %1?").arg(name),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save: return save(false);
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

CMainFrame* CTECSETApp::frame() const { return frame_; }
CTECSETView* CTECSETApp::view() const { return frame_ ? frame_->view() : nullptr; }

void CTECSETApp::OnFileNew() {
  if (frame_ && !SaveModified()) return;
  if (!createFrame()) return;
  doc_->OnNewDocument();
  markUnmodified();
  frame_->view()->OnInitialUpdate();
}

void CTECSETApp::OnFileOpen() {
  if (!SaveModified()) return;
  const QString path = askFileName(QFileDialog::AcceptOpen);
  if (!path.isEmpty()) OpenDocumentFile(path);
}

void CTECSETApp::OnOpenRecentFile(const QString& path) {
  if (!SaveModified()) return;
  // A file that no longer opens leaves the list, as it does on every desktop.
  if (OpenDocumentFile(path)) return;
  const qsizetype at = recent_.indexOf(path);
  if (at < 0) return;
  recent_.removeAt(at);
  recent_.append(QString());
}

void CTECSETApp::OnClearRecentFiles() { recent_.fill(QString()); }

// The folder of the file opened or saved last; the home folder before any.
QString CTECSETApp::lastFolder() const {
  const QStringList files = recentFiles();
  return files.isEmpty() ? QDir::homePath() : QFileInfo(files.first()).absolutePath();
}

// Qt's own file dialog for settings files: the file chosen, or nothing when
// the dialog was cancelled.
QString CTECSETApp::askFileName(QFileDialog::AcceptMode mode) {
  const bool save = mode == QFileDialog::AcceptSave;
  QFileDialog dialog(frame_, save ? tr("Save As") : tr("Open"));
  dialog.setObjectName(save ? QStringLiteral("saveAsDialog") : QStringLiteral("openDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setNameFilters({tr("Settings files (*%1)").arg(QString::fromLatin1(kSettingsExtension)), tr("All files (*)")});
  dialog.setDirectory(lastFolder());
  if (save) {
    // Replacing a file is asked afterwards, with what the file holds in mind.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString::fromLatin1(kSettingsExtension).mid(1));
    if (doc_->GetPathName().isEmpty()) {
      const std::string& port = frame_->view()->m_strComPort;
      const QString name = QStringLiteral("%1 %2%3")
                               .arg(port.empty() ? tr("settings") : QString::fromStdString(port),
                                    QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                    QString::fromLatin1(kSettingsExtension));
      dialog.selectFile(QDir(lastFolder()).filePath(name));
    } else {
      dialog.selectFile(doc_->GetPathName());
    }
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

bool CTECSETApp::OpenDocumentFile(const QString& path) {
  if (!createFrame()) return false;
  // A file that is refused changes nothing and never becomes the document's
  // file, so that no later Save can overwrite it.
  if (!doc_->OnOpenDocument(path)) {
    showFileError(fileErrorMessage(FileAction::Open, path, doc_->GetFileError()));
    return false;
  }
  doc_->SetPathName(path);
  AddToRecentFileList(doc_->GetPathName());
  // The file's settings go into the form; nothing goes to the board.
  frame_->view()->PutSettings(doc_->settings());
  markUnmodified();
  frame_->view()->OnInitialUpdate();
  return true;
}

void CTECSETApp::OnFileSave() { save(false); }
void CTECSETApp::OnFileSaveAs() { save(true); }

bool CTECSETApp::save(bool askForName) {
  CTECSETView* view = frame_->view();
  // The form is read as the group writes read it: an entry the form rejects
  // or one that cannot be sent stops the save with its message, before any
  // file is chosen.
  if (!view->ReadForm()) return false;
  std::optional<Settings> settings = view->TakeSettings();
  if (!settings) return false;
  QString path = askForName ? QString() : doc_->GetPathName();
  const bool named = path.isEmpty();
  if (named) path = askFileName(QFileDialog::AcceptSave);
  if (path.isEmpty() || !confirmReplace(path, named)) return false;
  doc_->setSettings(std::move(*settings));
  if (!saveTo(path)) return false;
  markUnmodified();
  return true;
}

bool CTECSETApp::confirmReplace(const QString& path, bool ask) {
  const ReplaceVerdict verdict = CTECSETDoc::JudgeTarget(path);
  if (verdict.replacing == Replacing::Refused) {
    showFileError(fileErrorMessage(FileAction::Save, path, reasonSentence(verdict.reason)));
    return false;
  }
  const bool foreign = verdict.replacing == Replacing::NotSettings;
  if (!foreign && (!ask || !QFileInfo::exists(path))) return true;
  const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  const QString text =
      !foreign ? tr("%1 already exists.\nDo you want to replace it?").arg(name)
               : tr("%1 is not a settings file.\n%2\n\nReplacing it loses what it holds. Do you want to replace it?")
                     .arg(name, reasonSentence(verdict.reason));
  return askProgramQuestion(frame_, text);
}

bool CTECSETApp::saveTo(const QString& path) {
  if (!doc_->OnSaveDocument(path)) {
    showFileError(fileErrorMessage(FileAction::Save, path, doc_->GetFileError()));
    return false;
  }
  doc_->SetPathName(path);
  AddToRecentFileList(doc_->GetPathName());
  return true;
}

void CTECSETApp::showFileError(const QString& text) { showProgramMessage(frame_, text); }

void CTECSETApp::OnAppAbout() {
  CAboutBox about(frame_);
  about.DoModal();
}

// The list keeps its numbered places: an entry is read into the place of
// its number and written back under the same name, gaps and all.
void CTECSETApp::LoadStdProfileSettings(int recentFiles) {
  maxRecent_ = recentFiles;
  recent_ = QStringList(maxRecent_, QString());
  const auto settings = openProfile();
  settings->beginGroup(QString::fromLatin1(kRecentSection));
  for (int i = 0; i < maxRecent_; ++i) recent_[i] = settings->value(QString::fromLatin1(kRecentEntry).arg(i + 1)).toString();
}

void CTECSETApp::SaveStdProfileSettings() {
  const auto settings = openProfile();
  settings->remove(QString::fromLatin1(kRecentSection));
  settings->beginGroup(QString::fromLatin1(kRecentSection));
  for (int i = 0; i < recent_.size(); ++i) {
    if (!recent_[i].isEmpty()) settings->setValue(QString::fromLatin1(kRecentEntry).arg(i + 1), recent_[i]);
  }
  settings->endGroup();
  settings->sync();
}

// The file goes to place 1; the entries above its old place (or above the
// last place, which then drops out) move down by one.
void CTECSETApp::AddToRecentFileList(const QString& path) {
  if (maxRecent_ <= 0) return;
  qsizetype from = recent_.indexOf(path);
  if (from < 0) from = recent_.size() - 1;
  for (qsizetype i = from; i > 0; --i) recent_[i] = recent_[i - 1];
  recent_[0] = path;
}

QStringList CTECSETApp::recentFiles() const {
  QStringList files;
  for (const QString& f : recent_) {
    if (!f.isEmpty()) files << f;
  }
  return files;
}

}  // namespace tecset
