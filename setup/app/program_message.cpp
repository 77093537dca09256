#include "program_message.h"

#include <QMessageBox>

#include "resources.h"

namespace tecset {

void showProgramMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, loadString(ids::kAppName), text, QMessageBox::Ok, parent);
  box.exec();
}

bool askProgramQuestion(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, loadString(ids::kAppName), text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace tecset
