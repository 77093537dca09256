// The Step Test window: the step, the settle band, the hold and the time
// limit; Start and Stop; and the trials, one row per finished step, with
// Export CSV. The response is followed through the form's sampling passes
// (sampling starts if it is off), so the data log and the trend see every
// pass and the line has one reader; the trend marks the step and the settled
// point. Not modal. Closing it, or the program, mid-test puts the set point
// back first.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "form_tuning_line.h"
#include "step_test.h"
#include "step_trials.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tecset {

class CTECSETView;
class RunWatch;
struct PassReadings;

class StepTestWindow : public QWidget {
  Q_OBJECT
 public:
  // busyElsewhere says what else is tuning the board (an autotune), or
  // nothing; a step test does not start meanwhile.
  StepTestWindow(CTECSETView& view, RunWatch& watch, std::function<QString()> busyElsewhere,
                 QWidget* parent = nullptr);
  ~StepTestWindow() override;

  // The window's commands.
  void Start();
  void Stop();
  void ExportCsv();
  // Ends a test under way as Stop does: the set point goes back.
  void EndRun();

  // From Start until the set point is back.
  bool running() const;
  const std::vector<StepTrial>& trials() const { return trials_; }
  QString statusText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Running, and the response not yet ended.
  bool following() const;
  void takePass(const PassReadings& readings);
  void checkClock();
  void finish();
  double now() const;
  void showRunning(bool running);
  void addRow(const StepTrial& trial);

  CTECSETView& view_;
  RunWatch& watch_;
  std::function<QString()> busyElsewhere_;
  FormTuningLine line_;
  std::optional<StepTest> test_;
  bool finishing_ = false;
  std::vector<StepTrial> trials_;
  QTimer clock_;
  QDoubleSpinBox* size_ = nullptr;
  QDoubleSpinBox* band_ = nullptr;
  QDoubleSpinBox* hold_ = nullptr;
  QDoubleSpinBox* limit_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QLabel* status_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace tecset
