// What the Step Test and Autotune windows are built of alike: their number
// fields, their row of command buttons, their status line, and how long a
// run waits for a pass before it says that readings stopped.
#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <initializer_list>

class QDoubleSpinBox;
class QLabel;
class QWidget;

namespace tecset {

// How often a tuning window looks at the clock between passes: the time
// limit and passes that stopped coming.
inline constexpr int kTuningClockMs = 250;

// No fresh reading for two sample times and one read time-out of the setup
// program's link stops a run.
double StaleAfterSeconds(double sampleTime);

QDoubleSpinBox* NumberField(QWidget* parent, const char* name, double lowest, double highest, int decimals,
                            double value, const QString& suffix = {});

// A line of text that wraps, named for the tests.
QLabel* StatusLine(QWidget* parent, const char* name, const QString& text = {});

// A button of a window's command row; button, when given, keeps it.
template <typename Window>
struct WindowCommand {
  const char* name;
  QString text;
  void (Window::*command)();
  QPushButton** button = nullptr;
};

// The buttons in a row, left-aligned; Return in a field presses none of them.
template <typename Window>
QHBoxLayout* CommandRow(Window* window, std::initializer_list<WindowCommand<Window>> commands) {
  auto* row = new QHBoxLayout;
  for (const WindowCommand<Window>& c : commands) {
    auto* button = new QPushButton(c.text, window);
    button->setObjectName(QString::fromLatin1(c.name));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, window, c.command);
    row->addWidget(button);
    if (c.button) *c.button = button;
  }
  row->addStretch(1);
  return row;
}

}  // namespace tecset
