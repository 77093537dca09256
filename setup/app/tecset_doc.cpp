#include "tecset_doc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "file_error.h"
#include "resources.h"

namespace tecset {

namespace {

// Opens path with flags and closes it again. A path that names anything but
// a file (a folder, a device, a pipe) is refused before it is opened: opening
// a device may act on it. Returns the reason of a failure, empty on success.
QString openAndClose(const QString& path, int flags) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return notAFileReason(S_ISDIR(st.st_mode));
  } else if (errno != ENOENT || !(flags & O_CREAT)) {
    return fileErrorReason(errno);
  }
  const int fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return fileErrorReason(errno);
  ::close(fd);
  return {};
}

}  // namespace

CTECSETDoc::CTECSETDoc(QObject* parent) : QObject(parent), title_(documentName()) {}

bool CTECSETDoc::OnNewDocument() {
  path_.clear();
  SetTitle(documentName());
  return true;
}

bool CTECSETDoc::OnOpenDocument(const QString& path) {
  fileError_ = openAndClose(path, O_RDONLY);
  return fileError_.isEmpty();
}

bool CTECSETDoc::OnSaveDocument(const QString& path) {
  fileError_ = openAndClose(path, O_WRONLY | O_CREAT | O_TRUNC);
  return fileError_.isEmpty();
}

void CTECSETDoc::SetPathName(const QString& path) {
  path_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
}

void CTECSETDoc::SetTitle(const QString& title) {
  title_ = title;
  emit titleChanged(title_);
}

}  // namespace tecset
