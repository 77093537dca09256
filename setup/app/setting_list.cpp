#include "setting_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QWheelEvent>
#include <algorithm>

namespace tecset {

namespace {

// Marks the part of widget and of each of its visible children that lies
// in the global area for painting.
void markUnder(QWidget* widget, const QRect& area) {
  const QRect part = QRect(widget->mapFromGlobal(area.topLeft()), area.size()) & widget->rect();
  if (part.isEmpty() || !widget->isVisible()) return;
  widget->update(part);
  for (QObject* child : widget->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && !w->isWindow()) markUnder(w, area);
  }
}

// The application's style, except that lists open as drop-down lists
// below their box rather than as menus laid over it (which ignore the
// height the template gives and cover the closed box).
class DropDownStyle : public QProxyStyle {
 public:
  DropDownStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QStyle* dropDownStyle() {
  static QStyle* style = [] {
    auto* s = new DropDownStyle;
    s->setParent(qApp);  // goes with the application
    // The lists open at once: a sliding opening would show them at the size
    // the toolkit first gives them, before they are placed.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    return s;
  }();
  return style;
}

}  // namespace

SettingList::SettingList(int templateHeight, QWidget* parent)
    : QComboBox(parent), templateHeight_(templateHeight) {
  setStyle(dropDownStyle());
  setEditable(false);
  setFocusPolicy(Qt::StrongFocus);  // the wheel gives no focus either
  view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Shown always, usable only when there is something to scroll.
  QScrollBar* bar = view()->verticalScrollBar();
  bar->setEnabled(false);
  connect(bar, &QScrollBar::rangeChanged, bar, [bar](int min, int max) { bar->setEnabled(max > min); });
}

void SettingList::wheelEvent(QWheelEvent* event) {
  if (hasFocus()) {
    QComboBox::wheelEvent(event);
  } else {
    event->ignore();  // the scroll area behind takes it
  }
}

void SettingList::showPopup() {
  QComboBox::showPopup();
  placePopup();
}

// The opened list below the box, or above it where the screen ends below;
// as wide as the box or as its longest item with the scroll bar beside it.
void SettingList::placePopup() {
  QWidget* popup = view()->window();
  if (popup == window()) return;  // not opened
  const int frame = popup->width() - view()->viewport()->width() - view()->verticalScrollBar()->width();
  const int widest = view()->sizeHintForColumn(0) + view()->verticalScrollBar()->sizeHint().width() +
                     std::max(0, frame);
  const QSize size(std::max(width(), widest), std::max(1, templateHeight_ - height()));
  QPoint at = mapToGlobal(QPoint(0, height()));
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    if (at.y() + size.height() > area.bottom() + 1 && mapToGlobal(QPoint(0, 0)).y() - size.height() >= area.top())
      at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
  }
  popup->setGeometry(QRect(at, size));
  popupArea_ = popup->geometry();
  QScrollBar* bar = view()->verticalScrollBar();
  bar->setEnabled(bar->maximum() > bar->minimum());
  // The chosen item stays in sight in the shorter list.
  if (currentIndex() >= 0) view()->scrollTo(model()->index(currentIndex(), modelColumn()));
}

// The list closes at the user's choice, right before the choice's handler
// runs; the handler may keep the window's thread for a while (the timing
// test), so the form under the list is painted again now, not when the
// window system next asks for it.
void SettingList::hidePopup() {
  QWidget* popup = view()->window();
  const bool wasOpen = popup != window() && popup->isVisible();
  QComboBox::hidePopup();
  if (!wasOpen) return;
  popup->hide();  // at once, also where a style would first flash the chosen item
  repaintUnderPopup();
}

void SettingList::repaintUnderPopup() {
  QWidget* top = window();
  if (!top->isVisible() || popupArea_.isEmpty()) return;
  // Repainting a widget does not repaint the children that cover it, so
  // every widget under the list is marked, and then all are painted at once.
  markUnder(top, popupArea_);
  top->repaint(QRect(top->mapFromGlobal(popupArea_.topLeft()), popupArea_.size()) & top->rect());
}

}  // namespace tecset
