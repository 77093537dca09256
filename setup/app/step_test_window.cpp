/*
 * Runs a step test from a window: it writes a changed set point through the view, follows the
 * response through the sampling passes and puts the set point back. Start builds the plan and
 * makes the step; takePass feeds readings to the test, and a timer checks it between passes. Every
 * end of a started test goes through finish, which restores the set point, adds a trial to the
 * table and frees the fields. The flag finishing_ makes that happen once per test.
 */
#include "step_test_window.h"

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "file_choice.h"
#include "program_message.h"
#include "resources.h"
#include "run_watch.h"
#include "tecset_view.h"
#include "tuning_window_parts.h"

namespace tecset {

StepTestWindow::StepTestWindow(CTECSETView& view, RunWatch& watch, std::function<QString()> busyElsewhere,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), view_(view), watch_(watch), busyElsewhere_(std::move(busyElsewhere)), line_(view) {
  setObjectName(QStringLiteral("StepTestWindow"));
  setWindowTitle(tr("Step Test"));

  size_ = NumberField(this, "stepSize", -100.0, 100.0, 2, 1.0);
  // The minimum has to stay 0, because a spin box shows its special text only at its minimum.
  band_ = NumberField(this, "band", 0.0, 50.0, 2, 0.0);
  // 0 stands for the default, which follows the board's unit.
  band_->setSpecialValueText(tr("0.10 \u00b0C or 0.18 \u00b0F"));
  band_->setPrefix(QStringLiteral("\u00b1"));
  hold_ = NumberField(this, "hold", 0.1, 3600.0, 1, 30.0, tr(" s"));
  limit_ = NumberField(this, "timeLimit", 0.1, 600.0, 1, 15.0, tr(" min"));
  auto* fields = new QFormLayout;
  fields->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  fields->addRow(tr("Step &size (degrees of the board's unit):"), size_);
  fields->addRow(tr("Settle &band:"), band_);
  fields->addRow(tr("&Hold time:"), hold_);
  fields->addRow(tr("Time &limit:"), limit_);

  QHBoxLayout* buttons = CommandRow<StepTestWindow>(this, {
      {"startButton", tr("S&tart"), &StepTestWindow::Start, &start_},
      {"stopButton", tr("St&op"), &StepTestWindow::Stop, &stop_},
      {"exportButton", tr("Export &CSV..."), &StepTestWindow::ExportCsv},
  });

  status_ = StatusLine(this, "statusText",
                       tr("The step is written with TUNING's Send Box Values, followed through the form's "
                          "sampling passes, and the set point goes back at the end."));

  table_ = new QTableWidget(0, static_cast<int>(TrialColumns().size()), this);
  table_->setObjectName(QStringLiteral("trialsTable"));
  QStringList headings;
  for (const TrialColumn& column : TrialColumns()) headings << QString::fromUtf8(column.heading);
  table_->setHorizontalHeaderLabels(headings);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->addWidget(status_);
  layout->addWidget(table_, 1);

  // Connected for the window's whole life; takePass ignores passes while no test is being
  // followed.
  connect(&view_, &CTECSETView::readingsTaken, this, &StepTestWindow::takePass);
  clock_.setInterval(kTuningClockMs);
  connect(&clock_, &QTimer::timeout, this, &StepTestWindow::checkClock);
  showRunning(false);
  resize(900, 420);
}

// A window destroyed during a test still puts the set point back, so the view and the watch must
// outlive it. The child widgets that finish writes to are still there, as QWidget deletes them
// later.
StepTestWindow::~StepTestWindow() { EndRun(); }

// Seconds on the trend's own clock, so that a test time multiplied by 1000 is a valid position for
// a mark.
double StepTestWindow::now() const { return watch_.nowMs() / 1000.0; }

// Until the set point is back: a response that has ended waits for its pass
// to end before it is put back.
bool StepTestWindow::running() const { return test_ && !finishing_; }
// Narrower than running(): it turns false as soon as the response ends, while running() stays true
// until finish begins. Later passes and clock ticks are therefore ignored in between.
bool StepTestWindow::following() const { return running() && test_->status() == StepStatus::Running; }

QString StepTestWindow::statusText() const { return status_->text(); }

void StepTestWindow::showRunning(bool running) {
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  // The plan is copied at Start; locking the fields keeps what they show equal to what the test
  // uses.
  for (QDoubleSpinBox* box : {size_, band_, hold_, limit_}) box->setEnabled(!running);
}

void StepTestWindow::Start() {
  if (running()) return;
  // An unset busyElsewhere_ counts as nothing being busy. Otherwise a non-empty text is the reason
  // not to start.
  if (const QString other = busyElsewhere_ ? busyElsewhere_() : QString(); !other.isEmpty()) {
    status_->setText(tr("Not started: %1.").arg(other));
    return;
  }
  if (size_->value() == 0.0) {
    status_->setText(tr("Not started: the step size is 0."));
    return;
  }
  // Takes the form's entries into its members first, so that the form shown
  // again after the step's write keeps them; a rejected sample time stops here.
  if (!view_.ReadForm()) return;
  StepPlan plan;
  plan.size = size_->value();
  // At 0 the plan keeps its own default band.
  if (band_->value() > 0.0) plan.band = band_->value();
  plan.hold = hold_->value();
  // The field is in minutes and the plan in seconds: 15 becomes 900.
  plan.timeLimit = limit_->value() * 60.0;
  plan.staleAfter = StaleAfterSeconds(view_.m_dSampleTime);
  test_.emplace(plan);
  finishing_ = false;
  status_->setText(tr("Reading the TUNING settings and the set point..."));
  // Painted at once, because test_->Start is called before control returns to the event loop.
  status_->repaint();
  // Any status but Running means that there is no response to follow; finish then reports the
  // reason.
  if (test_->Start(line_, [this] { return now(); }) != StepStatus::Running) {
    finish();
    return;
  }
  watch_.AddMark(static_cast<std::int64_t>(test_->stepTime() * 1000.0),
                 tr("step to %1").arg(QString::fromStdString(DegreesText(test_->to(), test_->unit()))));
  // The response is seen only through sampling passes, so sampling is switched on if it is off.
  // The flag is read again afterwards because OnSample may leave it off.
  if (!view_.m_bSampling) view_.OnSample();
  if (!view_.m_bSampling) {
    test_->Stop(now());
    finish();
    // Set after finish, which writes a status text of its own that would otherwise replace this
    // one.
    status_->setText(tr("Stopped: sampling does not start, so the response cannot be followed."));
    return;
  }
  status_->setText(tr("Stepped from %1 to %2: following the response...")
                       .arg(QString::fromStdString(DegreesText(test_->from())),
                            QString::fromStdString(DegreesText(test_->to(), test_->unit()))));
  showRunning(true);
  clock_.start();
}

void StepTestWindow::takePass(const PassReadings& readings) {
  if (!following()) return;
  // The set point goes back after the pass has ended, not inside it.
  if (test_->Take(now(), readings.Of("01"), readings.lineDead) != StepStatus::Running) {
    // The zero timer calls finish from the event loop, once the view's signal has returned. With
    // this window as its context, the call is dropped if the window is gone by then.
    QTimer::singleShot(0, this, &StepTestWindow::finish);
  }
}

void StepTestWindow::checkClock() {
  // Works without a pass, so a test can end even when readings stop arriving.
  if (following() && test_->Check(now()) != StepStatus::Running) finish();
}

void StepTestWindow::Stop() {
  // Also a test that has just ended and waits for its pass to end: the set
  // point goes back now.
  if (!test_ || finishing_) return;
  // The test is ended before finish, which reads its status and reason for the text and the trial.
  test_->Stop(now());
  finish();
}

void StepTestWindow::EndRun() { Stop(); }

void StepTestWindow::finish() {
  if (!test_ || finishing_) return;
  // Set before the set point is written, so that a second call arriving meanwhile returns at the
  // test above. It stays set until the next Start, which makes running() false.
  finishing_ = true;
  clock_.stop();
  test_->Restore(line_);
  QString text = QString::fromStdString(std::string(StatusWord(test_->status())) + ": " + test_->reason());
  // A test that ended before its step has no response, so it leaves only a status text and no row.
  if (test_->stepped()) {
    // Numbers count from 1: with two trials kept, the new one is number 3.
    trials_.push_back(TrialOf(*test_, static_cast<int>(trials_.size()) + 1));
    addRow(trials_.back());
    const StepFigures& figures = trials_.back().figures;
    if (figures.settlingTime) {
      // The settling time counts from the step: a step at 100 s that settles after 42.5 s is
      // marked at 142500 ms. Without a settling time there is no mark.
      watch_.AddMark(static_cast<std::int64_t>((test_->stepTime() + *figures.settlingTime) * 1000.0), tr("settled"));
    }
  }
  // A failed restore is added to the reason, not put in its place, so the user learns both how the
  // test ended and that the set point is not back.
  if (!test_->restored()) text += QStringLiteral(". ") + QString::fromStdString(test_->restoreProblem());
  status_->setText(text + QLatin1Char('.'));
  showRunning(false);
}

void StepTestWindow::addRow(const StepTrial& trial) {
  const int row = table_->rowCount();
  table_->insertRow(row);
  const std::vector<std::string> cells = TrialCells(trial);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
    // The reason is set on each cell, so it shows wherever the pointer rests in the row.
    item->setToolTip(QString::fromStdString(trial.reason));
    table_->setItem(row, static_cast<int>(c), item);
  }
  table_->scrollToBottom();
}

void StepTestWindow::ExportCsv() {
  const QString path = askFileToWrite(this, QStringLiteral("exportTrialsDialog"), tr("Export Trials"),
                                      tr("CSV Files (*.csv)"), QStringLiteral("trials.csv"));
  if (path.isEmpty()) return;
  std::string error;
  // Writes the trials kept in trials_, not the text of the table's cells.
  if (!ExportTrialsCsv(trials_, QFile::encodeName(path).toStdString(), error)) {
    showProgramMessage(this, loadString(ids::kTrialsExportFailed).arg(path, QString::fromStdString(error)));
  }
}

void StepTestWindow::closeEvent(QCloseEvent* event) {
  // The run is ended before the window closes, and the close goes ahead even if the set point
  // could not be restored.
  EndRun();
  event->accept();
}

}  // namespace tecset
