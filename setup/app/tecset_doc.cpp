/*
 * Moves settings between memory and a file, turning each failure into a sentence kept in
 * fileError_, where empty means success. Open and Save leave path_ alone; the caller sets it
 * through SetPathName once they succeed.
 */
#include "tecset_doc.h"

#include <QFile>
#include <QFileInfo>

#include "file_error.h"
#include "replacement_file.h"
#include "resources.h"

namespace tecset {

namespace {

std::string localName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

CTECSETDoc::CTECSETDoc(QObject* parent) : QObject(parent), title_(documentName()) {}

bool CTECSETDoc::OnNewDocument() {
  path_.clear();
  SetTitle(documentName());
  return true;
}

bool CTECSETDoc::OnOpenDocument(const QString& path) {
  const SettingsFileRead read = ReadSettingsFile(localName(path));
  fileError_ = reasonSentence(SettingsFileProblem(read));
  // A refused file returns before settings_ is assigned, so the document keeps the settings it
  // had.
  if (!fileError_.isEmpty()) return false;
  // A file saved before the document held settings is empty: nothing to read.
  settings_ = read.settings.value_or(Settings{});
  return true;
}

bool CTECSETDoc::OnSaveDocument(const QString& path) {
  fileError_ = fileReason(kt246files::WriteFileAtomically(localName(path), SettingsText(settings_)));
  return fileError_.isEmpty();
}

ReplaceVerdict CTECSETDoc::JudgeTarget(const QString& path) { return JudgeSettingsFileTarget(localName(path)); }

void CTECSETDoc::SetPathName(const QString& path) {
  // Set before the title, because SetTitle emits titleChanged and the application's slot reads
  // GetPathName() while handling it.
  path_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
}

void CTECSETDoc::SetTitle(const QString& title) {
  title_ = title;
  emit titleChanged(title_);
}

}  // namespace tecset
