#include "log_box.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace tecset {

namespace {

// How much of each end of the text is compared to tell that the member still
// holds what the box shows (see agrees()).
constexpr std::size_t kCompared = 256;

// Whether member begins with shown. Only the first and the last kCompared
// characters of shown are compared: the member changes only by the
// exchanges and by rows appended to its end, so a member that agrees there
// and is no shorter continues what the box shows. Anything else (a member
// cut, replaced or rewritten) differs in its length or at its ends.
bool agrees(const std::string& member, const std::string& shown) {
  if (member.size() < shown.size()) return false;
  const std::size_t head = std::min(kCompared, shown.size());
  const std::size_t tail = std::min(kCompared, shown.size());
  return member.compare(0, head, shown, 0, head) == 0 &&
         member.compare(shown.size() - tail, tail, shown, shown.size() - tail, tail) == 0;
}

// The box keeps line breaks as "\n"; the member's rows end in "\r\n".
QString toBox(const std::string& s) {
  QString q = QString::fromStdString(s);
  q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return q;
}

std::string fromBox(const QString& q) {
  QString s = q;
  s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return s.toStdString();
}

}  // namespace

LogBox::LogBox(QPlainTextEdit* box) : QObject(box), box_(box) {
  box_->setUndoRedoEnabled(false);
  connect(box_->document(), &QTextDocument::contentsChanged, this, &LogBox::onContentsChange);
}

void LogBox::onContentsChange() {
  if (!writing_) userChanged_ = true;
}

void LogBox::read(std::string& member) {
  if (userChanged_) {
    shown_ = fromBox(box_->toPlainText());
    userChanged_ = false;
  }
  if (member.size() != shown_.size() || !agrees(member, shown_)) member = shown_;
}

void LogBox::refresh(const std::string& member) {
  if (userChanged_) {
    shown_ = fromBox(box_->toPlainText());
    userChanged_ = false;
  }
  const bool holdsPrefix = agrees(member, shown_) && (shown_.empty() || shown_.back() != '\r');
  if (holdsPrefix && member.size() == shown_.size()) return;  // the box shows it already
  if (holdsPrefix) {
    const std::string tail = member.substr(shown_.size());
    appendTail(tail);
    shown_ += tail;
    return;
  }
  writeAll(member);
}

void LogBox::writeAll(const std::string& member) {
  writing_ = true;
  box_->setPlainText(toBox(member));
  writing_ = false;
  shown_ = member;
}

// New rows go to the end; the caret and any selection stay where the user
// has them, and a box that showed the last row scrolls on to show the new
// ones.
void LogBox::appendTail(const std::string& tail) {
  QScrollBar* bar = box_->verticalScrollBar();
  const bool following = bar->value() >= bar->maximum();
  writing_ = true;
  QTextCursor cursor(box_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(toBox(tail));
  writing_ = false;
  if (following) bar->setValue(bar->maximum());
}

}  // namespace tecset
