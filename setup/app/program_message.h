// The program's own message boxes: caption the application name, exclamation
// icon.
#pragma once

#include <QString>

class QWidget;

namespace tecset {

// Tells text over parent and waits for OK.
void showProgramMessage(QWidget* parent, const QString& text);
// Asks text over parent with Yes and No, No the default; true for Yes.
bool askProgramQuestion(QWidget* parent, const QString& text);

}  // namespace tecset
