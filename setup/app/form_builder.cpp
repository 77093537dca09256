/*
 * Builds the form's widgets from template rows. buildForm takes the rows in order: makeControl
 * creates the widget for the row's kind, DialogUnits places it in pixels, and the loop then adds
 * name, id property, style and tab link. The widgets are all direct children of the form, those
 * inside a group box too. The result gives them by control id and by row, and FormExchange works
 * on the first of these.
 */
#include "form_builder.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <algorithm>

#include "group_navigation.h"

namespace tecset {

namespace {

// Rounded like the platform's MulDiv: halves away from zero.
int mulDiv(int value, int num, int den) {
  // The product is taken in 64 bits so that it cannot overflow an int. Adding half of den, which
  // must be positive, rounds: 18 * 13 / 8 is (234 + 4) / 8 = 29, and -1 * 6 / 4 gives -2.
  const long long p = static_cast<long long>(value) * num;
  return static_cast<int>(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
}

QWidget* makeList(const ControlTemplate& row, const QStringList& items, const DialogUnits& units,
                  QWidget* parent) {
  // The template's height is that of the closed box and the opened list
  // together; the closed box is an edit box high.
  auto* box = new SettingList(units.toPixels(row.x, row.y, row.w, row.h).height(), parent);
  QStringList ordered = items;
  if (row.style & style::Sorted) {
    // The box's index counts sorted positions afterwards: items given as "On", "Off" end up with
    // "Off" at 0.
    std::stable_sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) {
      return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
  }
  box->addItems(ordered);
  // Adding items to an empty combo box selects the first one; -1 takes that back, so nothing looks
  // chosen yet.
  box->setCurrentIndex(-1);
  return box;
}

// A multi-line edit box has a tab stop every 32 dialog units.
constexpr int kTabStopDu = 32;

QWidget* makeEdit(const ControlTemplate& row, const DialogUnits& units, QWidget* parent) {
  if (row.style & style::LogBox) {
    auto* log = new QPlainTextEdit(parent);
    log->setTabStopDistance(units.toPixelsX(kTabStopDu));
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this, Tab would be kept by the log box and the keyboard user could not move on.
    log->setTabChangesFocus(true);
    return log;
  }
  auto* edit = new QLineEdit(parent);
  if (row.style & style::Password) edit->setEchoMode(QLineEdit::Password);
  if (row.style & style::Borderless) edit->setFrame(false);
  return edit;
}

QWidget* makeControl(const ControlTemplate& row, const QHash<int, QStringList>& items,
                     const DialogUnits& units, QWidget* parent) {
  const QString text = row.text ? QString::fromLatin1(row.text) : QString();
  switch (row.kind) {
    case ControlKind::Edit:
      return makeEdit(row, units, parent);
    case ControlKind::Button: {
      return new FormButton(text, parent);
    }
    case ControlKind::Check:
      return new QCheckBox(text, parent);
    case ControlKind::Lamp: {
      auto* lamp = new Lamp(text, parent);
      lamp->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
      return lamp;
    }
    case ControlKind::Label: {
      auto* l = new QLabel(text, parent);
      l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      l->setTextFormat(Qt::PlainText);
      return l;
    }
    case ControlKind::Group: {
      auto* g = new QGroupBox(text, parent);
      g->setFocusPolicy(Qt::NoFocus);
      // The box is a sibling of the controls it frames, so clicks on it are passed on.
      g->setAttribute(Qt::WA_TransparentForMouseEvents);
      return g;
    }
    case ControlKind::List:
      return makeList(row, items.value(row.id), units, parent);
    case ControlKind::Progress: {
      auto* p = new QProgressBar(parent);
      p->setRange(0, 100);
      p->setValue(0);
      p->setTextVisible(false);
      return p;
    }
  }
  return nullptr;
}

}  // namespace

int DialogUnits::toPixelsX(int x) const { return mulDiv(x, baseX, 4); }
int DialogUnits::toPixelsY(int y) const { return mulDiv(y, baseY, 8); }

QRect DialogUnits::toPixels(int x, int y, int w, int h) const {
  const int left = toPixelsX(x), top = toPixelsY(y);
  // The size is the difference of rounded corners, so equal heights can differ by a pixel: with
  // base 13, 14 units are 23 px at y = 18 (29 to 52) but 22 px at y = 132 (215 to 237).
  return QRect(left, top, toPixelsX(x + w) - left, toPixelsY(y + h) - top);
}

QFont formFont() {
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  font.setPointSize(8);
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

QSizeF measuredBaseUnits(const QFont& font) {
  const QFontMetricsF fm(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return {fm.horizontalAdvance(letters) / 52.0, fm.height()};
}

Lamp::Lamp(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  // Radio buttons of one parent exclude each other by default; lighting one lamp would put out the
  // others.
  setAutoExclusive(false);
}

void Lamp::nextCheckState() { setChecked(true); }

FormButton::FormButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setAutoDefault(false);  // no default button on the form: Enter presses the focused one only
}

void FormButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The Enter key of the keypad carries KeypadModifier, which must not count as a modifier here.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // A held key presses the button once; its repeats are swallowed.
    if (!event->isAutoRepeat()) click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

BuiltForm buildForm(std::span<const ControlTemplate> rows, const QHash<int, QStringList>& items,
                    QWidget* parent, const DialogUnits& units) {
  BuiltForm built;
  built.form = new QWidget(parent);
  built.form->setObjectName(QStringLiteral("form101"));
  built.form->setFont(formFont());
  built.form->setFixedSize(units.toPixelsX(kFormWidthDu), units.toPixelsY(kFormHeightDu));

  QWidget* previousTabStop = nullptr;
  QList<QWidget*> groups;
  int number = 0;
  for (const auto& row : rows) {
    ++number;
    QWidget* w = makeControl(row, items, units, built.form);
    w->setGeometry(units.toPixels(row.x, row.y, row.w, row.h));
    // setGeometry has just given the list its opened height as well, 83 px for y = 18 and h = 51;
    // the closed box is 23 px.
    if (row.kind == ControlKind::List) w->resize(w->width(), units.toPixelsY(14));
    w->setObjectName(row.id >= 0 ? QStringLiteral("ctl%1").arg(row.id) : QStringLiteral("item%1").arg(number));
    w->setProperty("controlId", row.id);
    if (row.accessibleName) {
      w->setAccessibleName(QString::fromLatin1(row.accessibleName));
    } else if (row.kind == ControlKind::Lamp) {
      w->setAccessibleName(QString::fromLatin1(row.text));  // a lamp's caption is its own
    }
    if (row.style & style::Disabled) w->setEnabled(false);
    if (row.id >= 0) built.controls.insert(row.id, w);
    // Each row adds exactly one widget, so index i here is row i, which lets GroupNavigation match
    // the two.
    built.inTemplateOrder.append(w);
    if (row.kind == ControlKind::Group) groups.append(w);
    // Lamps, labels and group boxes lack this flag and are passed over without breaking the chain.
    // A disabled control keeps its place in it.
    if (w->focusPolicy() & Qt::TabFocus) {
      if (previousTabStop) QWidget::setTabOrder(previousTabStop, w);
      previousTabStop = w;
    }
  }
  // A group box only frames its controls; it stays beneath them.
  for (QWidget* g : groups) g->lower();
  new GroupNavigation(rows, built.inTemplateOrder, built.form);
  return built;
}

void selectAllText(QWidget* edit) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    line->selectAll();
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(edit)) {
    text->selectAll();
  }
}

}  // namespace tecset
