// Turns a form template into widgets: one widget per control at its place in
// pixels, the tab order of the template, the style notes, the list items.
#pragma once

#include <QPushButton>
#include <QFont>
#include <QHash>
#include <QRadioButton>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <span>

#include "form_template.h"
#include "setting_list.h"

namespace tecset {

// Dialog units to pixels with the form font's base units: x px = x * bx / 4,
// y px = y * by / 8, each corner of a rectangle rounded on its own.
struct DialogUnits {
  int baseX = 6;
  int baseY = 13;
  int toPixelsX(int x) const;
  int toPixelsY(int y) const;
  QRect toPixels(int x, int y, int w, int h) const;
};

// The base units the form's layout is fixed to; an 8-point DejaVu Sans
// Condensed has them.
inline constexpr DialogUnits kFormUnits{6, 13};

// The form font, and the base units it measures (average width of A-Z a-z,
// height), to check the stand-in font against the fixed units.
QFont formFont();
QSizeF measuredBaseUnits(const QFont& font);

// An indicator that the user can switch on by a click but only the program
// switches off.
class Lamp : public QRadioButton {
  Q_OBJECT
 public:
  explicit Lamp(const QString& text, QWidget* parent = nullptr);

 protected:
  void nextCheckState() override;
};

// A push button of the form: Enter on it presses it, as Space does.
class FormButton : public QPushButton {
  Q_OBJECT
 public:
  explicit FormButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

struct BuiltForm {
  QWidget* form = nullptr;
  QHash<int, QWidget*> controls;   // by control id
  QList<QWidget*> inTemplateOrder; // all 104, labels and group boxes included
};

// Builds the form as a child of parent. items gives the items of each list
// by control id, in the order they are added.
BuiltForm buildForm(std::span<const ControlTemplate> rows, const QHash<int, QStringList>& items,
                    QWidget* parent, const DialogUnits& units = kFormUnits);

// The text-selection helper the exchanges use on an edit box: select all.
void selectAllText(QWidget* edit);

}  // namespace tecset
