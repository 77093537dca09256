#include "form_exchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "form_builder.h"
#include "log_box.h"
#include "number_text.h"
#include "resources.h"

namespace tecset {

namespace {

constexpr int kIdIntegerMessage = 61712;
constexpr int kIdNumberMessage = 61713;
constexpr int kIdRangeMessage = 61715;
// A text no longer than this that the box already holds is left alone.
constexpr qsizetype kLeftAloneLimit = 255;

// Sets an edit box's text; one that already holds a short enough equal text
// is left alone (its caret and selection stay).
void setBoxText(QLineEdit* line, const QString& text) {
  if (text.size() <= kLeftAloneLimit && line->text() == text) return;
  line->setText(text);
}

QString boxText(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
  return {};
}

// Holds back the exchange's depth while it runs, also when it ends early.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

}  // namespace

QString integerMessage() { return loadString(kIdIntegerMessage); }
QString numberMessage() { return loadString(kIdNumberMessage); }
QString rangeMessage(double minimum, double maximum) {
  return loadString(kIdRangeMessage)
      .arg(QString::fromStdString(formatNumber(minimum)), QString::fromStdString(formatNumber(maximum)));
}

FormExchange::FormExchange(ViewMembers& members, const QHash<int, QWidget*>& controls, MessageFn message)
    : members_(members), controls_(controls), message_(std::move(message)) {
  for (const auto& b : memberTable()) {
    if (auto* box = qobject_cast<QPlainTextEdit*>(controls_.value(b.control))) log_ = std::make_unique<LogBox>(box);
  }
}

FormExchange::~FormExchange() {
  // The log helper is a child of its box; the box may already be gone.
  if (log_) log_->setParent(nullptr);
}

bool FormExchange::read() {
  DepthGuard guard(depth_);
  for (const auto& b : memberTable()) {
    if (!readOne(b, controls_.value(b.control))) return false;
  }
  return true;
}

void FormExchange::refresh() {
  DepthGuard guard(depth_);
  for (const auto& b : memberTable()) refreshOne(b, controls_.value(b.control));
}

void FormExchange::refuse(QWidget* w, const QString& message) {
  message_(message);
  w->setFocus(Qt::OtherFocusReason);
  selectAllText(w);
}

bool FormExchange::readOne(const MemberBinding& b, QWidget* w) {
  auto& m = members_;
  switch (b.kind) {
    case Exchange::Control:
      if (!progress_) progress_ = qobject_cast<QProgressBar*>(w);
      return true;
    case Exchange::ItemText: {
      auto* box = static_cast<QComboBox*>(w);
      m.*b.text = box->currentIndex() >= 0 ? box->currentText().toStdString() : std::string();
      return true;
    }
    case Exchange::Text:
      if (log_ && w == log_->box()) {
        log_->read(m.*b.text);
      } else {
        m.*b.text = boxText(w).toStdString();
      }
      return true;
    case Exchange::ItemIndex:
      m.*b.number = static_cast<QComboBox*>(w)->currentIndex();
      return true;
    case Exchange::Check:
      m.*b.number = static_cast<QCheckBox*>(w)->checkState() != Qt::Unchecked ? 1 : 0;
      return true;
    case Exchange::WholeNumber: {
      const auto value = readWholeNumber(boxText(w).toStdString());
      if (!value) {
        refuse(w, integerMessage());
        return false;
      }
      m.*b.number = *value;
      return true;
    }
    case Exchange::Number: {
      const auto value = readNumber(boxText(w).toStdString());
      if (!value) {
        refuse(w, numberMessage());
        return false;
      }
      // Stored first, then judged: a rejected value stays in the member.
      m.*b.real = *value;
      if (*value < b.minimum || *value > b.maximum) {
        refuse(w, rangeMessage(b.minimum, b.maximum));
        return false;
      }
      return true;
    }
  }
  return true;
}

void FormExchange::refreshOne(const MemberBinding& b, QWidget* w) {
  auto& m = members_;
  switch (b.kind) {
    case Exchange::Control:
      if (!progress_) progress_ = qobject_cast<QProgressBar*>(w);
      return;
    case Exchange::ItemText: {
      auto* box = static_cast<QComboBox*>(w);
      const QString text = QString::fromStdString(m.*b.text);
      // An empty text would match every item; the list then keeps what it
      // shows, so no port looks chosen before the user chooses one.
      if (text.isEmpty()) return;
      for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
          box->setCurrentIndex(i);
          return;
        }
      }
      return;
    }
    case Exchange::Text: {
      if (log_ && w == log_->box()) {
        log_->refresh(m.*b.text);
        return;
      }
      setBoxText(static_cast<QLineEdit*>(w), QString::fromStdString(m.*b.text));
      return;
    }
    case Exchange::ItemIndex: {
      auto* box = static_cast<QComboBox*>(w);
      const int index = m.*b.number;
      box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
      return;
    }
    case Exchange::Check: {
      auto& value = m.*b.number;
      if (value < 0 || value > 2) value = 0;
      static_cast<QCheckBox*>(w)->setChecked(value != 0);
      return;
    }
    case Exchange::WholeNumber:
      setBoxText(static_cast<QLineEdit*>(w), QString::number(m.*b.number));
      return;
    case Exchange::Number:
      setBoxText(static_cast<QLineEdit*>(w), QString::fromStdString(formatNumber(m.*b.real)));
      return;
  }
}

}  // namespace tecset
