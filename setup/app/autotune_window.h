// The Autotune window: the relay autotune with its limit and time limit,
// Start and Cancel, what it does as it goes, and what it found: the ultimate
// gain and period, the plant's model and the proposed settings, which Apply
// writes with TUNING's Send Box Values. The relay is followed through the
// form's sampling passes (sampling starts if it is off), and its writes go
// between them. Not modal. Whatever the ending, the window or the program
// closed included, what the relay changed goes back first.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "form_tuning_line.h"
#include "relay_autotune.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace tecset {

class CTECSETView;
class RunWatch;
struct PassReadings;

class AutotuneWindow : public QWidget {
  Q_OBJECT
 public:
  // busyElsewhere says what else is tuning the board (a step test), or
  // nothing; the autotune does not start meanwhile.
  AutotuneWindow(CTECSETView& view, RunWatch& watch, std::function<QString()> busyElsewhere,
                 QWidget* parent = nullptr);
  ~AutotuneWindow() override;

  // The window's commands.
  void Start();
  void Cancel();
  void Apply();
  // Ends an autotune under way as Cancel does: what it changed goes back.
  void EndRun();

  bool running() const;
  const RelayAutotune* autotune() const { return tune_ ? &*tune_ : nullptr; }
  QString statusText() const;
  QString resultText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void takePass(const PassReadings& readings);
  void follow(std::optional<std::int32_t> temp, std::optional<std::int32_t> output, bool lineDead);
  void checkClock();
  void finish();
  double now() const;
  void showRunning(bool running);

  CTECSETView& view_;
  RunWatch& watch_;
  std::function<QString()> busyElsewhere_;
  FormTuningLine line_;
  std::optional<RelayAutotune> tune_;
  bool finishing_ = false;
  QTimer clock_;
  QDoubleSpinBox* limit_ = nullptr;
  QDoubleSpinBox* timeLimit_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* result_ = nullptr;
};

}  // namespace tecset
