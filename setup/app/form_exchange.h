// The form's data exchange: runs the member table in order, control to
// member with validation (read the form) or member to control (refresh the
// form), with the kinds, messages and failure behaviour of the form.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "member_table.h"
#include "view_members.h"

class QProgressBar;
class QWidget;

namespace tecset {

class LogBox;

class FormExchange {
 public:
  // Shows a validation message and waits until the user closes it.
  using MessageFn = std::function<void(const QString& text)>;

  FormExchange(ViewMembers& members, const QHash<int, QWidget*>& controls, MessageFn message);
  ~FormExchange();

  // Control to member; false when a binding failed (its message was shown,
  // the focus is on its control and the members after it are untouched).
  bool read();
  // Member to control.
  void refresh();
  // Shows message, then puts the focus on w with its whole text selected: how
  // the form refuses an entry, in an exchange or in a group write.
  void refuse(QWidget* w, const QString& message);

  // An exchange is running (also while its message waits for the user):
  // notifications of the controls must not reach the handlers.
  bool running() const { return depth_ > 0; }
  // The progress bar object, attached by the first exchange.
  QProgressBar* progress() const { return progress_; }
  LogBox* logBox() const { return log_.get(); }

 private:
  bool readOne(const MemberBinding& b, QWidget* w);
  void refreshOne(const MemberBinding& b, QWidget* w);

  ViewMembers& members_;
  QHash<int, QWidget*> controls_;
  MessageFn message_;
  std::unique_ptr<LogBox> log_;
  QProgressBar* progress_ = nullptr;
  int depth_ = 0;
};

// The validation messages, from the string table.
QString integerMessage();
QString numberMessage();
QString rangeMessage(double minimum, double maximum);

}  // namespace tecset
