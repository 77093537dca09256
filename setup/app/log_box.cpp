#include "log_box.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace tecset {

namespace {

constexpr std::size_t kLeftAloneLimit = 255;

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

std::string LogBox::text() const { return userChanged_ ? fromBox(box_->toPlainText()) : shown_; }

void LogBox::read(std::string& member) {
  if (userChanged_) {
    shown_ = fromBox(box_->toPlainText());
    userChanged_ = false;
  }
  if (member != shown_) member = shown_;
}

void LogBox::refresh(const std::string& member) {
  if (userChanged_) {
    shown_ = fromBox(box_->toPlainText());
    userChanged_ = false;
  }
  const bool holdsPrefix = member.size() >= shown_.size() && member.compare(0, shown_.size(), shown_) == 0 &&
                           (shown_.empty() || shown_.back() != '\r');
  if (holdsPrefix && member.size() == shown_.size()) {
    if (member.size() > kLeftAloneLimit) showFromTop();  // written again: same text, view from the top
    return;
  }
  if (holdsPrefix) {
    appendTail(member.substr(shown_.size()));
    shown_ = member;
    showFromTop();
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

void LogBox::appendTail(const std::string& tail) {
  writing_ = true;
  QTextCursor cursor(box_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(toBox(tail));
  writing_ = false;
}

// A box whose text is set shows it from the top with the caret at the start.
void LogBox::showFromTop() {
  QTextCursor start(box_->document());
  box_->setTextCursor(start);
  box_->verticalScrollBar()->setValue(0);
  box_->horizontalScrollBar()->setValue(0);
}

}  // namespace tecset
