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

QString fileErrorMessage(FileAction action, const QString& path, const QString& reason) {
  const QString what = action == FileAction::Open ? QStringLiteral("Failed to open document.")
                                                  : QStringLiteral("Failed to save document.");
  const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  return what + QStringLiteral("\n\n") + name + QLatin1Char('\n') + reason;
}

}  // namespace tecset
