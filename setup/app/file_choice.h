// The file dialogs of the trend: Qt's own dialog, the same on every desktop,
// kept from writing the history and folders it would otherwise remember in a
// settings file of Qt's. The program stores nothing but its recent-file list.
#pragma once

#include <QString>

class QWidget;

namespace tecset {

// Asks for a file to write; empty when the user cancels. filter names the
// kind ("CSV Files (*.csv)"), whose suffix a name without one gets.
QString askFileToWrite(QWidget* parent, const QString& objectName, const QString& caption, const QString& filter,
                       const QString& suggestedName);

}  // namespace tecset
