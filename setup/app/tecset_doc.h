// CTECSETDoc: the document the framework requires. It holds no data: Open
// opens and closes the file without reading, Save creates or empties it
// without writing. Only its file name and title change.
#pragma once

#include <QObject>
#include <QString>

namespace tecset {

class CTECSETDoc : public QObject {
  Q_OBJECT
 public:
  explicit CTECSETDoc(QObject* parent = nullptr);

  // New: the title returns to the document name; no file.
  bool OnNewDocument();
  // Open: the file is opened for reading and closed; false when it cannot be.
  bool OnOpenDocument(const QString& path);
  // Save: the file is created or emptied and closed; false when it cannot be.
  bool OnSaveDocument(const QString& path);
  // Why the last Open or Save failed, for the file-error message.
  QString GetFileError() const { return fileError_; }
  // Nothing is read or written in either direction.
  void Serialize() {}

  QString GetTitle() const { return title_; }
  QString GetPathName() const { return path_; }
  void SetPathName(const QString& path);
  bool IsModified() const { return false; }

 signals:
  void titleChanged(const QString& title);

 private:
  void SetTitle(const QString& title);

  QString title_;
  QString path_;
  QString fileError_;
};

}  // namespace tecset
