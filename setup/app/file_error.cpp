#include "file_error.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace tecset {

QString fileErrorReason(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR: return QStringLiteral("The file or its folder does not exist.");
    case EACCES:
    case EPERM: return QStringLiteral("Permission denied.");
    case EISDIR: return notAFileReason(true);
    case EROFS: return QStringLiteral("The disk is read-only.");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("The disk is full.");
    case ENAMETOOLONG: return QStringLiteral("The name is too long.");
    default: break;
  }
  QString text = QString::fromLocal8Bit(std::strerror(systemError));
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text + QLatin1Char('.');
}

QString notAFileReason(bool isFolder) {
  return isFolder ? QStringLiteral("This is a folder, not a file.") : QStringLiteral("This is not a file.");
}

QString fileResultReason(const FileResult& result) {
  switch (result.status) {
    case FileStatus::Ok: break;
    case FileStatus::Folder: return notAFileReason(true);
    case FileStatus::NotAFile: return notAFileReason(false);
    case FileStatus::TooLarge: return QStringLiteral("The file is too large.");
    case FileStatus::ReadOnly:
    case FileStatus::SystemError: return fileErrorReason(result.systemError);
  }
  return {};
}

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
  const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  return what + QStringLiteral("\n\n") + name + QLatin1Char('\n') + reason;
}

}  // namespace tecset
