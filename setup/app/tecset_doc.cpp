#include "tecset_doc.h"

#include <QFile>
#include <QFileInfo>

#include "file_error.h"
#include "resources.h"

namespace tecset {

namespace {

std::string localName(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString reasonOf(const FileResult& result) {
  switch (result.status) {
    case FileStatus::Ok: break;
    case FileStatus::Folder: return notAFileReason(true);
    case FileStatus::NotAFile: return notAFileReason(false);
    case FileStatus::TooLarge: return QStringLiteral("The file is too large to be a settings file.");
    case FileStatus::ReadOnly:
    case FileStatus::SystemError: return fileErrorReason(result.systemError);
  }
  return {};
}

// "Line 4: no setting has the code "1a"."
QString refusalText(const SettingsRefusal& refusal) {
  return QStringLiteral("Line %1: %2.").arg(refusal.line).arg(QString::fromStdString(refusal.reason));
}

}  // namespace

CTECSETDoc::CTECSETDoc(QObject* parent) : QObject(parent), title_(documentName()) {}

bool CTECSETDoc::OnNewDocument() {
  path_.clear();
  SetTitle(documentName());
  return true;
}

bool CTECSETDoc::OnOpenDocument(const QString& path) {
  const SettingsFileRead read = ReadSettingsFile(localName(path));
  fileError_.clear();
  if (!read.file.ok()) {
    fileError_ = reasonOf(read.file);
  } else if (!read.empty && !read.settings) {
    fileError_ = refusalText(read.refusal);
  }
  if (!fileError_.isEmpty()) return false;
  // A file saved before the document held settings is empty: nothing to read.
  settings_ = read.settings.value_or(Settings{});
  return true;
}

bool CTECSETDoc::OnSaveDocument(const QString& path) {
  fileError_ = reasonOf(WriteFileAtomically(localName(path), SettingsText(settings_)));
  return fileError_.isEmpty();
}

QString CTECSETDoc::ForeignFileReason(const QString& path) {
  const SettingsFileRead read = ReadSettingsFile(localName(path));
  if (read.file.status == FileStatus::TooLarge) return reasonOf(read.file);
  // A file that cannot be read is left to the save, which says why it fails.
  if (!read.file.ok() || read.empty || read.settings) return {};
  return refusalText(read.refusal);
}

void CTECSETDoc::SetPathName(const QString& path) {
  path_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
}

void CTECSETDoc::SetModifiedFlag(bool modified) {
  if (modified == modified_) return;
  modified_ = modified;
  emit modifiedChanged(modified_);
}

void CTECSETDoc::SetTitle(const QString& title) {
  title_ = title;
  emit titleChanged(title_);
}

}  // namespace tecset
