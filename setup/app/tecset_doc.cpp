#include "tecset_doc.h"

#include <QFile>
#include <QFileInfo>

#include "resources.h"

namespace tecset {

CTECSETDoc::CTECSETDoc(QObject* parent) : QObject(parent), title_(documentName()) {}

bool CTECSETDoc::OnNewDocument() {
  path_.clear();
  SetTitle(documentName());
  return true;
}

bool CTECSETDoc::OnOpenDocument(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  file.close();
  return true;
}

bool CTECSETDoc::OnSaveDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.close();
  return true;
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
