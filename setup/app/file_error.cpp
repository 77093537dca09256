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

QString fileErrorMessage(FileAction action, const QString& path, const QString& reason) {
  const QString what = action == FileAction::Open ? QStringLiteral("Failed to open document.")
                                                  : QStringLiteral("Failed to save document.");
  const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  return what + QStringLiteral("\n\n") + name + QLatin1Char('\n') + reason;
}

}  // namespace tecset
