/*
 * Turns system error numbers, file results and reason texts into the wording of the error
 * messages. The reasons get their sentences from kt246files; fileErrorMessage joins title, path
 * and a reason that the caller has already worded.
 */
#include "file_error.h"

#include <QDir>
#include <QFileInfo>

namespace tecset {

QString fileErrorReason(int systemError) {
  return fileReason({kt246files::FileStatus::SystemError, systemError});
}

QString fileReason(const kt246files::FileResult& result) {
  return QString::fromStdString(kt246files::FileReasonSentence(result));
}

QString reasonSentence(const std::string& reason) { return QString::fromStdString(kt246files::AsSentence(reason)); }

QString fileFailureTitle(FileAction action) {
  switch (action) {
    case FileAction::Open: return QStringLiteral("Failed to open document.");
    case FileAction::Save: return QStringLiteral("Failed to save document.");
    case FileAction::Print: return QStringLiteral("Failed to print document.");
  }
  return {};
}

QString fileErrorMessage(FileAction action, const QString& path, const QString& reason) {
  const QString what = fileFailureTitle(action);
  // absoluteFilePath works from the current directory without needing the file, so a missing file
  // still gets its full name.
  const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  return what + QStringLiteral("\n\n") + name + QLatin1Char('\n') + reason;
}

}  // namespace tecset
