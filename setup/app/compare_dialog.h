// The verdict of Compare with Board: a table of the settings whose value on
// the board differs from the form's (caption, form, board), or the word that
// the board holds the settings shown. Where they differ, the user may send
// the form's values of those settings to the board, or read the board's
// values into the form.
#pragma once

#include <QDialog>
#include <vector>

#include "view_core.h"

class QPushButton;
class QTreeWidget;

namespace tecset {

class CCompareDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CCompareDialog(const std::vector<SettingDifference>& differences, QWidget* parent = nullptr);
  // The differences as shown, one row of three cells each; nullptr for none.
  QTreeWidget* table() const { return table_; }
  // What the user chose; Close unless one of the two buttons ended it.
  ComparisonAnswer answer() const { return answer_; }
  // The buttons "Send Differences to Board" and "Read Board Values into
  // Form"; nullptr where nothing differs.
  QPushButton* sendButton() const { return send_; }
  QPushButton* readButton() const { return read_; }

 private:
  QTreeWidget* table_ = nullptr;
  QPushButton* send_ = nullptr;
  QPushButton* read_ = nullptr;
  ComparisonAnswer answer_ = ComparisonAnswer::Close;
};

}  // namespace tecset
