/*
 * Builds a modal message box titled with the application name and returns the button pressed; the
 * notice and the yes/no question are both calls to programMessageBox.
 */
#include "program_message.h"

#include "resources.h"

namespace tecset {

QMessageBox::StandardButton programMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, loadString(ids::kAppName), text, buttons, parent);
  // Without a default given, the choice is left to Qt.
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showProgramMessage(QWidget* parent, const QString& text) {
  programMessageBox(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

// Any answer but Yes counts as No.
bool askProgramQuestion(QWidget* parent, const QString& text) {
  return programMessageBox(parent, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

}  // namespace tecset
