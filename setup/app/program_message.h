// The program's own message boxes: caption the application name.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace tecset {

// Shows text over parent with icon and buttons, defaultButton taken by
// Enter; the button pressed.
QMessageBox::StandardButton programMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// Tells text over parent (exclamation icon) and waits for OK.
void showProgramMessage(QWidget* parent, const QString& text);
// Asks text over parent (exclamation icon) with Yes and No, No the default;
// true for Yes.
bool askProgramQuestion(QWidget* parent, const QString& text);

}  // namespace tecset
