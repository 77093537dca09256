// CTECSETDoc: the document, a settings file. Open reads the settings that a
// file names, and refuses a file that is not a settings file, which then
// never becomes the document's file; an empty file opens with nothing read.
// Save writes the settings atomically, so the old file stays whole until the
// new one has taken its place.
#pragma once

#include <QObject>
#include <QString>

#include "settings_file.h"

namespace tecset {

class CTECSETDoc : public QObject {
  Q_OBJECT
 public:
  explicit CTECSETDoc(QObject* parent = nullptr);

  // New: the title returns to the document name; no file.
  bool OnNewDocument();
  // Open: the file's settings become the document's; false, with the
  // reason, when it cannot be read or is not a settings file.
  bool OnOpenDocument(const QString& path);
  // Save: the document's settings replace the file; false, with the reason,
  // when they cannot.
  bool OnSaveDocument(const QString& path);
  // Why the last Open or Save failed, for the file-error message.
  QString GetFileError() const { return fileError_; }

  // The settings that the last Open read (none for an empty file) or that
  // the next Save writes.
  const Settings& settings() const { return settings_; }
  void setSettings(Settings settings) { settings_ = std::move(settings); }

  // Whether a settings file may take the place of what is at path, and why not.
  static ReplaceVerdict JudgeTarget(const QString& path);

  QString GetTitle() const { return title_; }
  QString GetPathName() const { return path_; }
  void SetPathName(const QString& path);
  bool IsModified() const { return false; }

 signals:
  void titleChanged(const QString& title);

 private:
  void SetTitle(const QString& title);

  Settings settings_;
  QString title_;
  QString path_;
  QString fileError_;
};

}  // namespace tecset
