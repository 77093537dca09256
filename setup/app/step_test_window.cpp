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
#include "link.h"
#include "resources.h"
#include "run_watch.h"
#include "tecset_view.h"

namespace tecset {

namespace {

// How often the window looks at the clock between passes: the time limit
// and passes that stopped coming.
constexpr int kClockMs = 250;

// The setup program's read time-out: a pass that gets no reply waits this long.
double ReadTimeoutSeconds() {
  const kt246::Timeouts& t = kt246::kSetupLinkSettings.timeouts;
  return (t.readTotalMultiplier * 12.0 + t.readTotalConstant) / 1000.0;
}

QDoubleSpinBox* SpinBox(QWidget* parent, const char* name, double lowest, double highest, int decimals,
                        double value, const QString& suffix = {}) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(lowest, highest);
  box->setDecimals(decimals);
  box->setValue(value);
  box->setSuffix(suffix);
  return box;
}

}  // namespace

StepTestWindow::StepTestWindow(CTECSETView& view, RunWatch& watch, std::function<QString()> busyElsewhere,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), view_(view), watch_(watch), busyElsewhere_(std::move(busyElsewhere)), line_(view) {
  setObjectName(QStringLiteral("StepTestWindow"));
  setWindowTitle(tr("Step Test"));

  size_ = SpinBox(this, "stepSize", -100.0, 100.0, 2, 1.0);
  band_ = SpinBox(this, "band", 0.0, 50.0, 2, 0.0);
  // 0 stands for the default, which follows the board's unit.
  band_->setSpecialValueText(tr("0.10 \u00b0C or 0.18 \u00b0F"));
  band_->setPrefix(QStringLiteral("\u00b1"));
  hold_ = SpinBox(this, "hold", 0.1, 3600.0, 1, 30.0, tr(" s"));
  limit_ = SpinBox(this, "timeLimit", 0.1, 600.0, 1, 15.0, tr(" min"));
  auto* fields = new QFormLayout;
  fields->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  fields->addRow(tr("Step &size (degrees of the board's unit):"), size_);
  fields->addRow(tr("Settle &band:"), band_);
  fields->addRow(tr("&Hold time:"), hold_);
  fields->addRow(tr("Time &limit:"), limit_);

  auto* buttons = new QHBoxLayout;
  const struct {
    const char* name;
    QString text;
    void (StepTestWindow::*command)();
    QPushButton** button;
  } commands[] = {
      {"startButton", tr("S&tart"), &StepTestWindow::Start, &start_},
      {"stopButton", tr("St&op"), &StepTestWindow::Stop, &stop_},
      {"exportButton", tr("Export &CSV..."), &StepTestWindow::ExportCsv, nullptr},
  };
  for (const auto& c : commands) {
    auto* button = new QPushButton(c.text, this);
    button->setObjectName(QString::fromLatin1(c.name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, c.command);
    buttons->addWidget(button);
    if (c.button) *c.button = button;
  }
  buttons->addStretch(1);

  status_ = new QLabel(tr("The step is written with TUNING's Send Box Values, followed through the form's "
                          "sampling passes, and the set point goes back at the end."),
                       this);
  status_->setObjectName(QStringLiteral("statusText"));
  status_->setWordWrap(true);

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

  connect(&view_, &CTECSETView::readingsTaken, this, &StepTestWindow::takePass);
  clock_.setInterval(kClockMs);
  connect(&clock_, &QTimer::timeout, this, &StepTestWindow::checkClock);
  showRunning(false);
  resize(900, 420);
}

StepTestWindow::~StepTestWindow() { EndRun(); }

double StepTestWindow::now() const { return watch_.nowMs() / 1000.0; }

// Until the set point is back: a response that has ended waits for its pass
// to end before it is put back.
bool StepTestWindow::running() const { return test_ && !finishing_; }
bool StepTestWindow::following() const { return running() && test_->status() == StepStatus::Running; }

QString StepTestWindow::statusText() const { return status_->text(); }

void StepTestWindow::showRunning(bool running) {
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  for (QDoubleSpinBox* box : {size_, band_, hold_, limit_}) box->setEnabled(!running);
}

void StepTestWindow::Start() {
  if (running()) return;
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
  if (band_->value() > 0.0) plan.band = band_->value();
  plan.hold = hold_->value();
  plan.timeLimit = limit_->value() * 60.0;
  plan.staleAfter = 2.0 * view_.m_dSampleTime + ReadTimeoutSeconds();
  test_.emplace(plan);
  finishing_ = false;
  status_->setText(tr("Reading the TUNING settings and the set point..."));
  status_->repaint();
  if (test_->Start(line_, [this] { return now(); }) != StepStatus::Running) {
    finish();
    return;
  }
  watch_.AddMark(static_cast<std::int64_t>(test_->stepTime() * 1000.0),
                 tr("step to %1").arg(QString::fromStdString(DegreesText(test_->to(), test_->unit()))));
  if (!view_.m_bSampling) view_.OnSample();
  if (!view_.m_bSampling) {
    test_->Stop(now());
    finish();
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
    QTimer::singleShot(0, this, &StepTestWindow::finish);
  }
}

void StepTestWindow::checkClock() {
  if (following() && test_->Check(now()) != StepStatus::Running) finish();
}

void StepTestWindow::Stop() {
  // Also a test that has just ended and waits for its pass to end: the set
  // point goes back now.
  if (!test_ || finishing_) return;
  test_->Stop(now());
  finish();
}

void StepTestWindow::EndRun() { Stop(); }

void StepTestWindow::finish() {
  if (!test_ || finishing_) return;
  finishing_ = true;
  clock_.stop();
  test_->Restore(line_);
  QString text = QString::fromStdString(std::string(StatusWord(test_->status())) + ": " + test_->reason());
  if (test_->stepped()) {
    trials_.push_back(TrialOf(*test_, static_cast<int>(trials_.size()) + 1));
    addRow(trials_.back());
    const StepFigures& figures = trials_.back().figures;
    if (figures.settlingTime) {
      watch_.AddMark(static_cast<std::int64_t>((test_->stepTime() + *figures.settlingTime) * 1000.0), tr("settled"));
    }
  }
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
  if (!ExportTrialsCsv(trials_, QFile::encodeName(path).toStdString(), error)) {
    showProgramMessage(this, loadString(ids::kTrialsExportFailed).arg(path, QString::fromStdString(error)));
  }
}

void StepTestWindow::closeEvent(QCloseEvent* event) {
  EndRun();
  event->accept();
}

}  // namespace tecset
