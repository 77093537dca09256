// CTECSETDoc: the document, a settings file. Open reads the settings that a
// file names, and refuses a file that is not a settings file, which then
// never becomes the document's file; an empty file opens with nothing read.
// Save writes the settings atomically, so the old file stays whole until the
// new one has taken its place.
#pragma once

#include <QObject>
#include <QString>

#include "settings_file.h"
#include "view_core.h"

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

  // Modified: the form's settings changed since the document's file was
  // last opened or saved (or since the start or New without one).
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified);
  // The setting members as they stood at that moment; the form's settings
  // differ from them when the document is modified.
  const SettingMembers& savedMembers() const { return savedMembers_; }
  void SetSavedMembers(SettingMembers members) { savedMembers_ = std::move(members); }

 signals:
  void titleChanged(const QString& title);
  void modifiedChanged(bool modified);

 private:
  void SetTitle(const QString& title);

  Settings settings_;
  SettingMembers savedMembers_;
  bool modified_ = false;
  QString title_;
  QString path_;
  QString fileError_;
};

}  // namespace tecset
