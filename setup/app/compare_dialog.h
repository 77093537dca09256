// The verdict of Compare with Board: a table of the settings whose value on
// the board differs from the form's (caption, form, board), or the word that
// the board holds the settings shown.
#pragma once

#include <QDialog>
#include <vector>

#include "view_core.h"

class QTreeWidget;

namespace tecset {

class CCompareDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CCompareDialog(const std::vector<SettingDifference>& differences, QWidget* parent = nullptr);
  // The differences as shown, one row of three cells each; nullptr for none.
  QTreeWidget* table() const { return table_; }

 private:
  QTreeWidget* table_ = nullptr;
};

}  // namespace tecset
