#include "group_navigation.h"

#include <QKeyEvent>
#include <QWidget>

namespace tecset {

GroupNavigation::GroupNavigation(std::span<const ControlTemplate> rows, const QList<QWidget*>& widgets,
                                 QObject* parent)
    : QObject(parent) {
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(widgets.size()); ++i) {
    if (groups_.isEmpty() || rows[i].kind == ControlKind::Label) groups_.append(QList<QWidget*>{});
    QWidget* w = widgets[static_cast<qsizetype>(i)];
    groups_.last().append(w);
    groupIndex_.insert(w, static_cast<int>(groups_.size() - 1));
    const ControlKind kind = rows[i].kind;
    if (kind == ControlKind::Button || kind == ControlKind::Check || kind == ControlKind::Lamp)
      w->installEventFilter(this);
  }
}

QList<QWidget*> GroupNavigation::groupOf(QWidget* widget) const {
  const auto it = groupIndex_.constFind(widget);
  return it == groupIndex_.constEnd() ? QList<QWidget*>{} : groups_[*it];
}

bool GroupNavigation::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  int step = 0;
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: step = 1; break;
    default: return false;
  }
  move(static_cast<QWidget*>(watched), step);
  return true;
}

// The next control of the group in the direction of step that can take the
// focus, wrapping round; the focus stays where it is when there is none.
void GroupNavigation::move(QWidget* from, int step) {
  const QList<QWidget*> group = groupOf(from);
  const qsizetype n = group.size();
  const qsizetype at = group.indexOf(from);
  if (at < 0) return;
  for (qsizetype k = 1; k < n; ++k) {
    QWidget* w = group[((at + step * k) % n + n) % n];
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window())) {
      w->setFocus(Qt::TabFocusReason);  // an edit box reached so has its text selected, as by Tab
      return;
    }
  }
}

}  // namespace tecset
