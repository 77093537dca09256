/*
 * Runs a relay autotune from a window and reports its findings. Start builds the plan, begins the
 * tune and makes sure that sampling is on; each sampling pass then reaches the tune through
 * takePass and follow, while a timer calls checkClock. Every ending of a started tune goes through
 * finish, which restores the board before it shows the outcome. Apply is a separate step that
 * works on the stored result.
 */
#include "autotune_window.h"

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue.h"
#include "conversions.h"
#include "run_watch.h"
#include "tecset_view.h"
#include "tuning_window_parts.h"

namespace tecset {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

AutotuneWindow::AutotuneWindow(CTECSETView& view, RunWatch& watch, std::function<QString()> busyElsewhere,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), view_(view), watch_(watch), busyElsewhere_(std::move(busyElsewhere)), line_(view) {
  setObjectName(QStringLiteral("AutotuneWindow"));
  setWindowTitle(tr("Autotune"));

  limit_ = NumberField(this, "limit", 0.0, 100.0, 2, 0.0);
  limit_->setPrefix(QStringLiteral("\u00b1"));
  // 0 stands for the default, which follows the board's unit.
  limit_->setSpecialValueText(tr("5 \u00b0C or 9 \u00b0F"));
  timeLimit_ = NumberField(this, "timeLimit", 0.1, 1440.0, 1, 60.0, tr(" min"));
  auto* fields = new QFormLayout;
  fields->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  fields->addRow(tr("Stop when the reading leaves the set point by (or crosses an alarm setting):"), limit_);
  fields->addRow(tr("Time &limit:"), timeLimit_);

  QHBoxLayout* buttons = CommandRow<AutotuneWindow>(this, {
      {"startButton", tr("S&tart"), &AutotuneWindow::Start, &start_},
      {"cancelButton", tr("&Cancel"), &AutotuneWindow::Cancel, &cancel_},
      {"applyButton", tr("&Apply"), &AutotuneWindow::Apply, &apply_},
  });

  status_ = StatusLine(this, "statusText",
                       tr("DEADBAND CONTROL becomes a relay around the set point; CONTROL TYPE, CONTROL "
                          "DEADBAND, the side multipliers and FIXED SET TEMP go back as they were at the end."));
  result_ = StatusLine(this, "resultText");
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->addWidget(status_);
  layout->addWidget(result_, 1);

  // Stays connected for the life of the window; takePass ignores the passes that come outside a
  // run.
  connect(&view_, &CTECSETView::readingsTaken, this, &AutotuneWindow::takePass);
  clock_.setInterval(kTuningClockMs);
  connect(&clock_, &QTimer::timeout, this, &AutotuneWindow::checkClock);
  showRunning(false);
  apply_->setEnabled(false);
  resize(640, 360);
}

// Ending a run here still writes through line_, which is built on the view, so the view must
// outlive this window.
AutotuneWindow::~AutotuneWindow() { EndRun(); }

// The tune counts in seconds, the watch in milliseconds: 1500 ms gives 1.5.
double AutotuneWindow::now() const { return watch_.nowMs() / 1000.0; }

// finishing_ stays set from the end of one run until the next Start, so nothing that arrives late
// is taken as part of a run.
bool AutotuneWindow::running() const { return tune_ && tune_->status() == TuneStatus::Running && !finishing_; }

QString AutotuneWindow::statusText() const { return status_->text(); }
QString AutotuneWindow::resultText() const { return result_->text(); }

void AutotuneWindow::showRunning(bool running) {
  start_->setEnabled(!running);
  cancel_->setEnabled(running);
  limit_->setEnabled(!running);
  timeLimit_->setEnabled(!running);
}

void AutotuneWindow::Start() {
  if (running()) return;
  // An empty busyElsewhere_ function counts as nothing else being busy.
  if (const QString other = busyElsewhere_ ? busyElsewhere_() : QString(); !other.isEmpty()) {
    status_->setText(tr("Not started: %1.").arg(other));
    return;
  }
  if (!view_.ReadForm()) return;
  AutotunePlan plan;
  // At 0 the plan keeps its own default limit, which is what the box's special text announces.
  if (limit_->value() > 0.0) plan.limit = limit_->value();
  // Minutes to seconds: the box's 60 becomes 3600.
  plan.timeLimit = timeLimit_->value() * 60.0;
  plan.staleAfter = StaleAfterSeconds(view_.m_dSampleTime);
  // Replaces the previous tune together with its result, so Apply is disabled and the result text
  // cleared along with it.
  tune_.emplace(plan);
  finishing_ = false;
  apply_->setEnabled(false);
  result_->clear();
  status_->setText(tr("Reading the settings the relay will change..."));
  // Painted at once, because the tune's Start below runs before control returns to the event loop.
  status_->repaint();
  if (tune_->Start(line_, now()) != TuneStatus::Running) {
    finish();
    return;
  }
  // OnSample is called only when sampling is off; the second test finds out whether it really
  // started.
  if (!view_.m_bSampling) view_.OnSample();
  if (!view_.m_bSampling) {
    tune_->Stop();
    finish();
    // Set after finish(), which writes a status text of its own that this one replaces.
    status_->setText(tr("Stopped: sampling does not start, so the relay cannot be followed."));
    return;
  }
  status_->setText(Text(tune_->Activity()));
  showRunning(true);
  clock_.start();
}

void AutotuneWindow::takePass(const PassReadings& readings) {
  if (!running()) return;
  // The relay's writes go after the pass has ended, not inside it.
  const auto temp = readings.Of("01"), output = readings.Of("02");
  const bool dead = readings.lineDead;
  // The queued call captures copies, since the readings are only a reference here. With this as
  // its context, Qt drops the call if the window is destroyed first.
  QMetaObject::invokeMethod(this, [this, temp, output, dead] { follow(temp, output, dead); }, Qt::QueuedConnection);
}

void AutotuneWindow::follow(std::optional<std::int32_t> temp, std::optional<std::int32_t> output, bool lineDead) {
  // Checked again, because a Cancel or a timer tick may have ended the run between queueing and
  // delivery.
  if (!running()) return;
  if (tune_->Take(line_, now(), temp, output, lineDead) != TuneStatus::Running) {
    finish();
    return;
  }
  status_->setText(Text(tune_->Activity()));
}

void AutotuneWindow::checkClock() {
  // Driven by the timer and not by passes, so a run can end even when no more readings arrive.
  if (running() && tune_->Check(now()) != TuneStatus::Running) finish();
}

void AutotuneWindow::Cancel() {
  // Does nothing before the first Start or after a run has finished, so closing the window and
  // then destroying it restores the board only once.
  if (!tune_ || finishing_) return;
  tune_->Stop();
  finish();
}

void AutotuneWindow::EndRun() { Cancel(); }

void AutotuneWindow::finish() {
  if (!tune_ || finishing_) return;
  // Set before Restore, so that a call back into finish, Cancel or follow during the restoring
  // returns at once.
  finishing_ = true;
  clock_.stop();
  // Restoring comes before the texts and the Apply button, since both depend on whether it
  // succeeded.
  tune_->Restore(line_);
  QString text = Text(std::string(StatusWord(tune_->status())) + ": " + tune_->reason());
  if (!tune_->restored()) text += QStringLiteral(". ") + Text(tune_->restoreProblem());
  status_->setText(text + QLatin1Char('.'));
  if (const auto& result = tune_->result()) {
    const QString unit = QString::fromUtf8(UnitSymbol(tune_->unit()));
    const FirstOrderModel& m = result->model;
    // A long time constant is reported as a lower bound: "at least " goes in at both %8 places,
    // before the gain and before the time constant.
    const QString longer = m.longTimeConstant ? tr("at least ") : QString();
    // Each chained arg() fills the lowest-numbered place left, at every spot where it occurs, so
    // the calls must follow the numbers; the unit is given once and fills each %3.
    result_->setText(
        tr("Relay: period %1 s, %2 %3 peak to peak, CONTROL DEADBAND %4 %3, noise \u03c3 %5 %3\n"
           "Ultimate gain %6 % per %3, ultimate period %7 s\n"
           "Model: gain %8%9 %3 per %, time constant %8%10 s, dead time %11 s\n"
           "Proposed: PROPORTIONAL BANDWIDTH %12, INTEGRAL GAIN %13, DERIVATIVE GAIN %14\n"
           "%15")
            .arg(result->relayPeriod, 0, 'f', 2)
            .arg(result->relayAmplitude, 0, 'f', 3)
            .arg(unit)
            .arg(result->deadband, 0, 'f', 2)
            .arg(result->noise, 0, 'f', 3)
            .arg(result->ultimate.gain, 0, 'f', 2)
            .arg(result->ultimate.period, 0, 'f', 2)
            .arg(longer)
            .arg(m.gain, 0, 'f', 4)
            .arg(m.timeConstant, 0, 'f', 1)
            .arg(m.deadTime, 0, 'f', 2)
            .arg(result->proposed.propBand(), 0, 'f', 2)
            .arg(result->proposed.integralGain(), 0, 'f', 2)
            .arg(result->proposed.derivativeGain(), 0, 'f', 2)
            .arg(QString::fromLatin1(kProposalNote)));
  }
  // Requires the restore too, because Apply starts from the TUNING settings that it reads back
  // from the board.
  apply_->setEnabled(tune_->status() == TuneStatus::Done && tune_->restored());
  showRunning(false);
}

// The TUNING boxes take the board's TUNING settings with the proposed
// gains in place of its own, and TUNING's Send Box Values sends the group as
// the form then shows it.
void AutotuneWindow::Apply() {
  if (!tune_ || !tune_->result() || running()) return;
  view_.ReadForm();
  LineOutcome failure = LineOutcome::Sound;
  const std::optional<TuningSettings> board = ReadTuning(line_, failure);
  if (!board) {
    status_->setText(tr("Not applied: reading the TUNING settings: %1.").arg(Text(OutcomeText(failure))));
    return;
  }
  // Starts from the board's values and replaces three of them, so unsent edits in the other TUNING
  // boxes do not get sent along.
  TuningSettings settings = *board;
  const ProposedSettings& proposed = tune_->result()->proposed;
  settings.raw[TuningSettings::kPropBand] = proposed.propBandRaw;
  settings.raw[TuningSettings::kIntegralGain] = proposed.integralGainRaw;
  settings.raw[TuningSettings::kDerivativeGain] = proposed.derivativeGainRaw;
  const auto rows = GroupRows(Group::Tuning);
  // Pairs rows and raw values by index: the order of the TUNING rows must match the order of the
  // indices in TuningSettings.
  for (std::size_t i = 0; i < settings.raw.size(); ++i) StoreRaw(rows[i], view_, settings.raw[i]);
  view_.RefreshForm();
  view_.OnSendTuning();
  status_->setText(tr("Applied with TUNING's Send Box Values: confirm on your board with a Step Test."));
}

void AutotuneWindow::closeEvent(QCloseEvent* event) {
  // The run ends before the close is accepted, while the window can still do the restoring.
  EndRun();
  event->accept();
}

}  // namespace tecset
