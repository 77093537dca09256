#include "file_choice.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace tecset {

namespace {

// Qt's file dialog keeps its history in the user's native settings of
// "QtProject", read when it is made and written when it goes. Meanwhile
// those settings live under a device, where no folder can be made: nothing
// is read and nothing written. The path of the program's own settings is
// put back afterwards.
class DialogSettingsDiscarded {
 public:
  DialogSettingsDiscarded()
      : previous_(QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QtProject"))
                                .fileName())
                      .absolutePath()) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null/nothing"));
  }
  ~DialogSettingsDiscarded() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, previous_); }
  DialogSettingsDiscarded(const DialogSettingsDiscarded&) = delete;
  DialogSettingsDiscarded& operator=(const DialogSettingsDiscarded&) = delete;

 private:
  QString previous_;
};

}  // namespace

QString askFileToWrite(QWidget* parent, const QString& objectName, const QString& caption, const QString& filter,
                       const QString& suggestedName) {
  DialogSettingsDiscarded discarded;
  QFileDialog dialog(parent, caption);
  dialog.setObjectName(objectName);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({filter, QFileDialog::tr("All Files (*)")});
  const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral(R"(\*\.(\w+))")).match(filter);
  if (suffix.hasMatch()) dialog.setDefaultSuffix(suffix.captured(1));
  dialog.selectFile(suggestedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace tecset
