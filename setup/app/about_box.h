// CAboutBox: dialog 100, run modally by the About command.
#pragma once

#include <QDialog>

#include "form_builder.h"

namespace tecset {

class CAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutBox(QWidget* parent = nullptr);
  int DoModal() { return exec(); }
};

}  // namespace tecset
