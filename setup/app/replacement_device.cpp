/*
 * Passes what Qt writes through a QIODevice on to a replacement file: writeData remembers the
 * first failure, and Commit lets the file take its final name only when none was remembered.
 */
#include "replacement_device.h"

#include <QFile>
#include <QFileInfo>

namespace tecset {

ReplacementDevice::~ReplacementDevice() { file_.Close(); }

kt246files::FileResult ReplacementDevice::Start(const QString& path) {
  failure_ = {};
  const kt246files::FileResult opened = file_.Open(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
  if (opened.ok()) open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  return opened;
}

qint64 ReplacementDevice::writeData(const char* data, qint64 size) {
  // After one failed write later blocks are refused, so no data follows a gap.
  if (!failure_.ok()) return -1;
  failure_ = file_.Write(std::string_view(data, static_cast<std::size_t>(size)));
  return failure_.ok() ? size : -1;
}

kt246files::FileResult ReplacementDevice::Commit() {
  close();
  const kt246files::FileResult result = failure_.ok() ? file_.Commit() : failure_;
  file_.Close();
  return result;
}

}  // namespace tecset
