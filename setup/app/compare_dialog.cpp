/*
 * Shows how the board's settings differ from the form's and records what the user wants done about
 * it. Without differences it is a plain message with an OK button; otherwise it adds a table and
 * two action buttons, which store their answer and close the dialog.
 */
#include "compare_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tecset {

CCompareDialog::CCompareDialog(const std::vector<SettingDifference>& differences, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CCompareDialog"));
  setWindowTitle(tr("Compare with Board"));
  auto* layout = new QVBoxLayout(this);
  auto* verdict = new QLabel(this);
  verdict->setObjectName(QStringLiteral("verdict"));
  verdict->setTextFormat(Qt::PlainText);
  layout->addWidget(verdict);
  if (differences.empty()) {
    verdict->setText(tr("The board holds the settings shown."));
  } else {
    verdict->setText(differences.size() == 1 ? tr("One setting on the board differs from the form:")
                                             : tr("%1 settings on the board differ from the form:").arg(differences.size()));
    table_ = new QTreeWidget(this);
    table_->setRootIsDecorated(false);
    table_->setHeaderLabels({tr("Setting"), tr("Form"), tr("Board")});
    for (const SettingDifference& d : differences) {
      // The tree takes ownership of each item added to it.
      table_->addTopLevelItem(new QTreeWidgetItem(
          {QString::fromLatin1(d.row->caption), QString::fromStdString(d.formValue), QString::fromStdString(d.boardValue)}));
    }
    table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setMinimumWidth(560);
    layout->addWidget(table_);
  }
  // Ok emits accepted and Close emits rejected; neither touches answer_.
  auto* buttons = new QDialogButtonBox(differences.empty() ? QDialogButtonBox::Ok : QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  if (!differences.empty()) {
    // Buttons with ActionRole emit neither accepted nor rejected, so they get click handlers of
    // their own below.
    send_ = buttons->addButton(tr("Send Differences to Board"), QDialogButtonBox::ActionRole);
    read_ = buttons->addButton(tr("Read Board Values into Form"), QDialogButtonBox::ActionRole);
    for (auto [button, answer] : {std::pair{send_, ComparisonAnswer::SendDifferences},
                                  std::pair{read_, ComparisonAnswer::ReadBoardValues}}) {
      // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
      // trigger a transfer.
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, answer] {
        // Stored before accept(), so the answer is in place when the dialog ends.
        answer_ = answer;
        accept();
      });
    }
  }
  layout->addWidget(buttons);
}

}  // namespace tecset
