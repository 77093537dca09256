/*
 * Runs a modal save dialog, which blocks the caller until it closes, and gives back one path or an
 * empty string.
 */
#include "file_choice.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace tecset {

QString askFileToWrite(QWidget* parent, const QString& objectName, const QString& caption, const QString& filter,
                       const QString& suggestedName) {
  QFileDialog dialog(parent, caption);
  dialog.setObjectName(objectName);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({filter, QFileDialog::tr("All Files (*)")});
  // The first "*." followed by word characters gives the suffix: "CSV Files (*.csv)" yields "csv",
  // while "All Files (*)" would yield none.
  const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral(R"(\*\.(\w+))")).match(filter);
  if (suffix.hasMatch()) dialog.setDefaultSuffix(suffix.captured(1));
  dialog.selectFile(suggestedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace tecset
