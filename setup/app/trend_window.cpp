/*
 * Puts the plot of a run's readings in a window with its controls, a read-out and file commands.
 * Settings flow from the controls into the plot, whose signals fill the read-out and the axis
 * boxes in return. The run watch announces new passes, marks and the state of recording, which
 * reach the plot and the two recording buttons. The window holds the watch by reference, so the
 * watch has to outlive it.
 */
#include "trend_window.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "file_choice.h"
#include "program_message.h"
#include "replacement_file.h"
#include "resources.h"
#include "run_watch.h"
#include "trend_csv.h"
#include "trend_plot.h"

namespace tecset {

namespace {

// An index into spans(), not a duration: 1 gives 600'000 ms. It has to move along when that list
// is reordered.
constexpr int kDefaultSpan = 1;  // 10 min
constexpr double kRangeLimit = 100000;

QIcon swatch(const QColor& colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.fillRect(QRect(1, 6, 14, 4), colour);
  return QIcon(pixmap);
}

}  // namespace

const std::array<TrendWindow::Span, 5>& TrendWindow::spans() {
  static const std::array<Span, 5> kSpans = {{
      {"1 min", 60'000},
      {"10 min", 600'000},
      {"1 h", 3'600'000},
      {"8 h", 8 * 3'600'000},
      {"All", 0},
  }};
  return kSpans;
}

// The plot is made first because the handlers connected below call it, the first of them while the
// window is still being built.
TrendWindow::TrendWindow(RunWatch& watch, std::function<QString()> unit, QWidget* parent)
    : QWidget(parent, Qt::Window), watch_(watch), unit_(std::move(unit)) {
  setObjectName(QStringLiteral("TrendWindow"));
  setWindowTitle(tr("Trend"));
  plot_ = new TrendPlot(watch.trend(), watch.startWallMs(), this);
  plot_->setMarks(&watch.marks());

  // Time span, pause, the series shown.
  auto* top = new QHBoxLayout;
  auto* spanLabel = new QLabel(tr("Time &span:"), this);
  spanList_ = new QComboBox(this);
  spanList_->setObjectName(QStringLiteral("spanList"));
  for (const Span& s : spans()) spanList_->addItem(QString::fromLatin1(s.name));
  spanLabel->setBuddy(spanList_);
  connect(spanList_, &QComboBox::currentIndexChanged, this, [this](int i) { plot_->setSpan(spans()[i].ms); });
  // Comes after the connect so that the change from index 0, which the first added item made
  // current, reaches the plot. A default of 0 would be no change and send nothing.
  spanList_->setCurrentIndex(kDefaultSpan);
  auto* pause = new QPushButton(tr("&Pause"), this);
  pause->setObjectName(QStringLiteral("pauseButton"));
  pause->setCheckable(true);
  connect(pause, &QPushButton::toggled, plot_, &TrendPlot::setPaused);
  top->addWidget(spanLabel);
  top->addWidget(spanList_);
  top->addWidget(pause);
  top->addSpacing(16);
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
    auto* box = new QCheckBox(QString::fromLatin1(kTrendSeries[s].caption()), this);
    box->setObjectName(QStringLiteral("series%1").arg(s));
    box->setIcon(swatch(seriesColour(s)));
    box->setChecked(true);
    connect(box, &QCheckBox::toggled, this, [this, s](bool on) { plot_->setSeriesShown(s, on); });
    top->addWidget(box);
  }
  top->addStretch(1);

  // The range of each axis.
  auto* ranges = new QHBoxLayout;
  ranges->addWidget(makeAxisControls(TrendAxis::Temperature, tr("Temperature axis:")));
  ranges->addSpacing(16);
  ranges->addWidget(makeAxisControls(TrendAxis::Output, tr("OUTPUT axis:")));
  ranges->addStretch(1);

  // The read-out on a row of its own, wrapped where the window is narrow:
  // never a value or a unit cut off. Then the files.
  readout_ = new QLabel(this);
  readout_->setObjectName(QStringLiteral("readout"));
  readout_->setTextFormat(Qt::PlainText);
  readout_->setWordWrap(true);
  readout_->setMinimumHeight(readout_->fontMetrics().height());  // no jump when it fills
  connect(plot_, &TrendPlot::readoutChanged, readout_, &QLabel::setText);
  connect(plot_, &TrendPlot::rangesChanged, this, &TrendWindow::showFollowedRanges);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  const struct {
    const char* name;
    QString text;
    std::function<void()> command;
  } buttons[] = {
      {"exportButton", tr("Export CSV..."), [this] { ExportCsv(); }},
      {"saveImageButton", tr("Save Image..."), [this] { SaveImage(); }},
      {"recordButton", tr("Record to File..."), [this] { watch_.RecordToFile(this); }},
      {"stopRecordingButton", tr("Stop Recording"), [this] { watch_.StopRecording(); }},
  };
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, b.command);
    bottom->addWidget(button);
    // recordingChanged uses both pointers without a null test, so these names have to match those
    // in the table above.
    if (button->objectName() == QLatin1String("recordButton")) record_ = button;
    if (button->objectName() == QLatin1String("stopRecordingButton")) stop_ = button;
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(ranges);
  layout->addWidget(plot_, 1);
  layout->addWidget(readout_);
  layout->addLayout(bottom);

  connect(&watch_, &RunWatch::passAdded, this, &TrendWindow::passAdded);
  connect(&watch_, &RunWatch::marksChanged, plot_, &TrendPlot::marksChanged);
  connect(&watch_, &RunWatch::recordingChanged, this, &TrendWindow::recordingChanged);
  // The signal tells only of changes, so a recording already running when the window opens has to
  // be asked for here, once both buttons exist.
  recordingChanged(watch_.recording());
  plot_->setTemperatureUnit(unit_ ? unit_() : QString());
  resize(1000, 600);
}

// Builds one axis's row and keeps its boxes in axes_: slot 1 for Output, slot 0 otherwise, the
// same mapping showFollowedRanges uses. The axis starts out following the data, with its number
// boxes disabled.
QWidget* TrendWindow::makeAxisControls(TrendAxis axis, const QString& title) {
  const int n = axis == TrendAxis::Output ? 1 : 0;
  AxisControls& controls = axes_[n];
  auto* group = new QWidget(this);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  auto* automatic = new QCheckBox(tr("Follow data"), group);
  automatic->setObjectName(QStringLiteral("autoRange%1").arg(n));
  automatic->setChecked(true);
  controls.follow = automatic;
  // Points into the member axes_, so the handlers below can keep a copy of it after this method
  // returns.
  QDoubleSpinBox** ends = controls.ends;
  for (int i = 0; i < 2; ++i) {
    ends[i] = new QDoubleSpinBox(group);
    ends[i]->setObjectName(QString::fromLatin1(i == 0 ? "rangeMin%1" : "rangeMax%1").arg(n));
    ends[i]->setRange(-kRangeLimit, kRangeLimit);
    ends[i]->setDecimals(axis == TrendAxis::Output ? 1 : 2);
    ends[i]->setEnabled(false);
    // With tracking on, typing 150 would apply 1 and 15 on the way; now a typed value counts once
    // Return is pressed or the focus leaves.
    ends[i]->setKeyboardTracking(false);
  }
  // Both ends are read together, so one may be refused until the other follows: going from 0..50
  // to 60..100, the 60 gives 60..50 and is ignored, then the 100 gives 60..100 and is taken. Equal
  // ends are refused as well.
  const auto apply = [this, axis, automatic, ends] {
    const double lo = ends[0]->value(), hi = ends[1]->value();
    // A range that is not one (from above its end) is not taken.
    if (!automatic->isChecked() && lo < hi) plot_->setManualRange(axis, ValueRange{lo, hi});
  };
  connect(automatic, &QCheckBox::toggled, this, [this, axis, ends, apply](bool on) {
    for (int i = 0; i < 2; ++i) ends[i]->setEnabled(!on);
    // The manual range starts from the one shown.
    if (on) {
      plot_->setManualRange(axis, std::nullopt);
    } else {
      // The box is already unchecked when toggled arrives, so apply passes its own test and sends
      // the range last followed, as the number boxes hold it.
      apply();
    }
  });
  for (int i = 0; i < 2; ++i) connect(ends[i], &QDoubleSpinBox::valueChanged, this, apply);
  row->addWidget(new QLabel(title, group));
  row->addWidget(automatic);
  row->addWidget(new QLabel(tr("from"), group));
  row->addWidget(ends[0]);
  row->addWidget(new QLabel(tr("to"), group));
  row->addWidget(ends[1]);
  return group;
}

// Copies the plot's ranges into the boxes of the axes that follow the data. Manual axes are passed
// over, or the ends the user typed would be overwritten.
void TrendWindow::showFollowedRanges() {
  for (const TrendAxis axis : {TrendAxis::Temperature, TrendAxis::Output}) {
    const AxisControls& c = axes_[axis == TrendAxis::Output ? 1 : 0];
    if (!c.follow || !c.follow->isChecked()) continue;
    const ValueRange shown = plot_->range(axis);
    for (int i = 0; i < 2; ++i) {
      // setValue would otherwise emit valueChanged and run apply as if the user had typed.
      const QSignalBlocker quiet(c.ends[i]);
      c.ends[i]->setValue(i == 0 ? shown.lo : shown.hi);
    }
  }
}

// The unit is asked for at each pass and set before the plot takes the pass in, so a changed unit
// needs no signal of its own.
void TrendWindow::passAdded() {
  plot_->setTemperatureUnit(unit_ ? unit_() : QString());
  plot_->passAdded();
}

void TrendWindow::recordingChanged(bool recording) {
  record_->setEnabled(!recording);
  stop_->setEnabled(recording);
}

// The trend is read after the file dialog has closed, so the export holds what the trend has by
// then. encodeName turns the path into the file system's bytes for the std::string interface.
void TrendWindow::ExportCsv() {
  const QString path =
      askFileToWrite(this, QStringLiteral("exportDialog"), tr("Export CSV"), tr("CSV Files (*.csv)"),
                     QStringLiteral("trend.csv"));
  if (path.isEmpty()) return;
  std::string error;
  if (!ExportTrendCsv(watch_.trend(), watch_.startWallMs(), QFile::encodeName(path).toStdString(), error)) {
    showProgramMessage(this, loadString(ids::kExportFailed).arg(path, QString::fromStdString(error)));
  }
}

void TrendWindow::SaveImage() {
  // Taken before the dialog opens, so passes that come in meanwhile don't alter the picture.
  const QImage image = plot_->image();
  const QString path = askFileToWrite(this, QStringLiteral("saveImageDialog"), tr("Save Image"),
                                      tr("PNG Images (*.png)"), QStringLiteral("trend.png"));
  if (path.isEmpty()) return;
  // Put in place only once whole, like every file the program writes.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    showProgramMessage(this, loadString(ids::kSaveImageFailed).arg(path, tr("the image cannot be made")));
    return;
  }
  const kt246files::FileResult written =
      kt246files::WriteFileAtomically(QFile::encodeName(path).toStdString(), std::string_view(png.data(), png.size()));
  if (!written.ok()) {
    showProgramMessage(this, loadString(ids::kSaveImageFailed)
                                 .arg(path, QString::fromStdString(kt246files::FileReason(written))));
  }
}

}  // namespace tecset
