// The DATA LOG BOX's side of the exchanges. Its text only grows while
// sampling logs, so both directions cost what changed, not the whole log:
// reading takes the box's text only when the user edited it since the last
// exchange, and refreshing appends only the tail when the box already holds
// a prefix of the member. The result is what a full exchange would give.
#pragma once

#include <QObject>
#include <string>

class QPlainTextEdit;

namespace tecset {

class LogBox : public QObject {
  Q_OBJECT
 public:
  explicit LogBox(QPlainTextEdit* box);

  // Control to member.
  void read(std::string& member);
  // Member to control: a text the box already shows is left alone, a
  // continuation is appended, anything else replaces the box's text.
  void refresh(const std::string& member);

  QPlainTextEdit* box() const { return box_; }

 private:
  void onContentsChange();
  void writeAll(const std::string& member);
  void appendTail(const std::string& tail);

  QPlainTextEdit* box_;
  std::string shown_;        // what the box holds, in the member's form
  bool userChanged_ = false; // the box was edited since the last exchange
  bool writing_ = false;     // our own change, not the user's
};

}  // namespace tecset
