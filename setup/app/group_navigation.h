// Arrow keys on the form's buttons, check boxes and lamps move the focus
// within the control's group, as in a dialog: each label starts a new
// group (the form's first control starts the first one), and the keys wrap
// round inside it, to the controls that take the focus by Tab. Edit boxes
// and lists keep their arrow keys for the caret and the selection.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <span>

#include "form_template.h"

class QWidget;

namespace tecset {

class GroupNavigation : public QObject {
  Q_OBJECT
 public:
  // rows and widgets: the template's rows and their widgets, in template order.
  GroupNavigation(std::span<const ControlTemplate> rows, const QList<QWidget*>& widgets, QObject* parent);

  // The group of widget: its controls in template order; empty for a widget
  // of no group.
  QList<QWidget*> groupOf(QWidget* widget) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void move(QWidget* from, int step);

  QList<QList<QWidget*>> groups_;
  QHash<QWidget*, int> groupIndex_;
};

}  // namespace tecset
