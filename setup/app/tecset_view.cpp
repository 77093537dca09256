#include "tecset_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "catalogue.h"
#include "compare_dialog.h"
#include "port_list_hints.h"
#include "program_message.h"
#include "routing_table.h"
#include "settings_print.h"
#include "settings_sheet.h"

namespace tecset {

namespace {

constexpr int kProgressStep = 10;
constexpr int kPortCount = 255;
// The platform's bounds of a window timer's period.
constexpr int kTimerMinimumMs = 10;

std::function<void(QPrinter&)>& printerSetup() {
  static std::function<void(QPrinter&)> setup;
  return setup;
}

// The items of every list, by control id: the ports, then the catalogue's.
QHash<int, QStringList> listItems() {
  QHash<int, QStringList> items;
  QStringList ports;
  for (int i = 0; i < kPortCount; ++i) ports << QStringLiteral("COM%1").arg(i + 1);
  items.insert(kIdComPort, ports);
  for (const auto& list : kItemLists) {
    QStringList texts;
    for (const char* item : list.items) texts << QString::fromLatin1(item);
    items.insert(list.control, texts);
  }
  return items;
}

}  // namespace

CTECSETView::CTECSETView(QWidget* parent, ControllerLink& link, const CoreClocks& clocks)
    : QScrollArea(parent), ViewCore(link, clocks) {
  setObjectName(QStringLiteral("CTECSETView"));
  setFrameShape(QFrame::StyledPanel);  // the frame's sunken client edge
  setFrameShadow(QFrame::Sunken);
  setWidgetResizable(false);
  setBackgroundRole(QPalette::Window);
  // The form itself is no tab stop: Tab goes round the template's controls
  // only, and the window's focus starts on the first of them.
  setFocusPolicy(Qt::NoFocus);
  form_ = buildForm(formTemplate(), listItems(), this);
  setWidget(form_.form);
  exchange_ = std::make_unique<FormExchange>(*this, form_.controls,
                                             [this](const QString& text) { showProgramMessage(window(), text); });
  portHints_ = new PortListHints(static_cast<QComboBox*>(control(kIdComPort)));
  samplingTimer_.setTimerType(Qt::PreciseTimer);
  samplingTimer_.setSingleShot(true);
  connectRoutes();
  connectSettingEdits();
  // VERIFY DEFAULTS' list of differing settings goes with its verdict.
  connect(static_cast<QLineEdit*>(control(kIdStatusBox)), &QLineEdit::textChanged, this, [this](const QString& text) {
    if (verdict_.isEmpty() || text == verdict_) return;
    verdict_.clear();
    control(kIdStatusBox)->setToolTip({});
    emit defaultsDifferences({});
  });
}

CTECSETView::~CTECSETView() { samplingTimer_.stop(); }

void CTECSETView::connectRoutes() {
  for (const Route& route : routingTable()) {
    switch (route.notify) {
      case Notify::Clicked:
        connect(static_cast<QAbstractButton*>(control(route.source)), &QAbstractButton::clicked, this,
                [this, &route] { dispatch(route); });
        break;
      case Notify::Activated:
        connect(static_cast<QComboBox*>(control(route.source)), &QComboBox::activated, this,
                [this, &route] { dispatch(route); });
        break;
      case Notify::Timer:
        connect(&samplingTimer_, &QTimer::timeout, this, [this, &route] { samplingExpired(route); });
        break;
    }
  }
}

// Only the user's own edits: the exchanges set controls without these signals.
void CTECSETView::connectSettingEdits() {
  for (const Register& row : SettingRows()) {
    QWidget* w = control(row.control);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      connect(edit, &QLineEdit::textEdited, this, &CTECSETView::settingEdited);
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
      connect(list, &QComboBox::activated, this, &CTECSETView::settingEdited);
    } else if (auto* box = qobject_cast<QAbstractButton*>(w)) {
      connect(box, &QAbstractButton::clicked, this, &CTECSETView::settingEdited);
    }
  }
}

void CTECSETView::dispatch(const Route& route) {
  // Notifications that arise during an exchange never reach a handler.
  if (exchange_->running()) return;
  route.call(*this, route.source);
}

// A repeating timer that expires during a long pass is due again the moment
// the pass ends and would win over the input that waited meanwhile. So the
// timer is armed anew after each pass, for the rest of the period. A pass
// that outlasted its period is followed at once by the next, but only after
// the input made during it (a click, a key, a close request) has been
// handled: the event loop may take a timer that is due before that input.
void CTECSETView::samplingExpired(const Route& route) {
  QElapsedTimer pass;
  pass.start();
  route.call(*this, route.source);
  if (!samplingOn_ || samplingTimer_.isActive()) return;  // stopped, or started anew
  const qint64 left = samplingPeriod_ - pass.elapsed();
  samplingTimer_.start(static_cast<int>(std::max<qint64>(left, 0)));
  if (left > 0) return;
  // Armed before, so that passes go on inside a dialog that this input opens;
  // the input may also stop the timer or close the window. Nothing of the
  // view is touched afterwards.
  QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}

// --- Form services ---

bool CTECSETView::ReadForm() { return exchange_->read(); }

void CTECSETView::RefreshForm() {
  exchange_->refresh();
  emit formRefreshed();
}

void CTECSETView::ShowStatusNow() {
  static_cast<QLineEdit*>(control(kIdStatusBox))->setText(QString::fromStdString(m_strStatus));
}

void CTECSETView::RepaintNow() {
  if (isVisible()) repaint();
}

void CTECSETView::SetLamp(int id, bool on) {
  if (auto* lamp = qobject_cast<Lamp*>(control(id))) lamp->setChecked(on);
}

bool CTECSETView::IsLampOn(int id) {
  auto* lamp = qobject_cast<Lamp*>(control(id));
  return lamp && lamp->isChecked();
}

void CTECSETView::EnableControl(int id, bool enable) {
  if (QWidget* w = control(id)) w->setEnabled(enable);
}

void CTECSETView::StartTimer(int id, int periodMs) {
  if (id != kSamplingTimerId) return;
  samplingOn_ = true;
  samplingPeriod_ = std::max(periodMs, kTimerMinimumMs);
  samplingTimer_.start(samplingPeriod_);
}

void CTECSETView::StopTimer(int id) {
  if (id != kSamplingTimerId) return;
  samplingOn_ = false;
  samplingTimer_.stop();
}

// Running also while a pass runs, between two arms of the single shot.
bool CTECSETView::timerRunning(int id) const { return id == kSamplingTimerId && samplingOn_; }
int CTECSETView::timerPeriod(int id) const { return id == kSamplingTimerId && samplingOn_ ? samplingPeriod_ : 0; }

void CTECSETView::StepProgress() {
  QProgressBar* bar = progressBar();
  if (!bar) return;
  // Past the end the bar starts over from the beginning.
  int pos = bar->value() + kProgressStep;
  if (pos > bar->maximum()) pos = bar->minimum() + (pos - bar->maximum()) % (bar->maximum() - bar->minimum());
  bar->setValue(pos);
}

void CTECSETView::SetProgressPos(int pos) {
  if (QProgressBar* bar = progressBar()) bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}

void CTECSETView::RefuseEntry(int id, const std::string& message) {
  if (QWidget* w = control(id)) exchange_->refuse(w, QString::fromStdString(message));
}

void CTECSETView::ReadingsTaken(const PassReadings& readings) { emit readingsTaken(readings); }

ComparisonAnswer CTECSETView::ShowComparison(const std::vector<SettingDifference>& differences) {
  CCompareDialog dialog(differences, window());
  dialog.exec();
  return dialog.answer();
}

bool CTECSETView::AskUser(const std::string& question) {
  return programMessageBox(window(), QMessageBox::Question, QString::fromStdString(question),
                           QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Yes;
}

void CTECSETView::TellUser(const std::string& text) {
  programMessageBox(window(), QMessageBox::Information, QString::fromStdString(text), QMessageBox::Ok);
}

void CTECSETView::ShowBoardMessage(const std::string& text) { emit boardMessage(QString::fromStdString(text)); }

// The box keeps its value in the disabled look, yet its tool tip still shows:
// a disabled widget would take no tool tip.
void CTECSETView::ShowReadingStale(int id, bool stale, const std::string& toolTip) {
  QWidget* box = control(id);
  if (!box) return;
  if (stale) {
    QPalette colours = box->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::Base}) {
      for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, role, colours.color(QPalette::Disabled, role));
      }
    }
    box->setPalette(colours);
  } else {
    box->setPalette(QPalette());  // the palette its parent gives it again
  }
  box->setProperty("stale", stale);
  box->setToolTip(QString::fromStdString(toolTip));
}

void CTECSETView::ShowDefaultsDifferences(const std::string& list) {
  verdict_ = list.empty() ? QString() : QString::fromStdString(m_strStatus);
  control(kIdStatusBox)->setToolTip(QString::fromStdString(list));
  emit defaultsDifferences(QString::fromStdString(list));
}

void CTECSETView::ExplainOpenResult() { emit portProblem(m_bPortOpen ? QString() : portOpenProblem(m_strComPort)); }

// --- Called by the frame and the application ---

void CTECSETView::OnInitialUpdate() {
  RefreshForm();
  form_.form->update();
  if (auto* frame = qobject_cast<QMainWindow*>(window())) {
    if (frame->layout()) frame->layout()->activate();
  }
  fitParentToForm();
}

// The frame shrinks in each direction in which its client area is larger
// than the form; where it is smaller the form scrolls. It never grows.
void CTECSETView::fitParentToForm() {
  QWidget* frame = window();
  if (frame == this) return;
  const QSize avail = contentsRect().size();
  const QSize total = form_.form->size();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  bool needH = total.width() > avail.width();
  bool needV = total.height() > avail.height();
  if (needV && !needH) needH = total.width() > avail.width() - bar;
  if (needH && !needV) needV = total.height() > avail.height() - bar;
  const int dx = std::max(0, avail.width() - (total.width() + (needV ? bar : 0)));
  const int dy = std::max(0, avail.height() - (total.height() + (needH ? bar : 0)));
  if (dx || dy) frame->resize(frame->width() - dx, frame->height() - dy);
}

void CTECSETView::OnFilePrint() {
  printFailure_ = print(true);
  if (printFailure_) showProgramMessage(window(), printFailureMessage(*printFailure_));
}

void CTECSETView::OnFilePrintDirect() { printFailure_ = print(false); }

void CTECSETView::setPrinterSetup(std::function<void(QPrinter&)> setup) { printerSetup() = std::move(setup); }

bool CTECSETView::OnPreparePrinting(QPrinter& printer, bool withDialog) {
  if (printerSetup()) printerSetup()(printer);
  if (!withDialog) return true;
  QPrintDialog dialog(&printer, window());
  return dialog.exec() == QDialog::Accepted;
}

// The settings sheet of the members as the form was last read.
void CTECSETView::OnPrint(QPainter& painter, QPagedPaintDevice& device) {
  SheetContext context;
  context.program = QStringLiteral("TECSET - %1").arg(loadString(ids::kAppName)).toStdString();
  context.file = QDir::toNativeSeparators(documentFile_).toStdString();
  context.printed = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
  // The painter's origin is the top left corner of the printable area.
  const QSize printable = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
  paintSettingsSheet(painter, QRectF(QPointF(0, 0), printable), MakeSettingsSheet(*this, context));
}

// One page: the settings sheet of what the form shows.
std::optional<PrintFailure> CTECSETView::print(bool withDialog) {
  if (!ReadForm()) return std::nullopt;  // the rejected entry's message is shown; nothing printed
  QPrinter printer;
  if (!OnPreparePrinting(printer, withDialog)) return std::nullopt;
  return printPage(printer, [this](QPainter& painter, QPagedPaintDevice& device) { OnPrint(painter, device); });
}

}  // namespace tecset
