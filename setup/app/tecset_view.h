// CTECSETView: the setup form, the frame's only view. It builds form
// template 101, binds the members, routes the controls' notifications and the
// sampling timer to the handlers, and offers the handlers the form services.
#pragma once

#include <QScrollArea>
#include <QTimer>
#include <functional>
#include <memory>

#include "form_builder.h"
#include "form_exchange.h"
#include "page_printing.h"
#include "resources.h"
#include "view_core.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QProgressBar;

namespace tecset {

class PortListHints;
struct Route;

class CTECSETView : public QScrollArea, public ViewCore {
  Q_OBJECT
 public:
  CTECSETView(QWidget* parent, ControllerLink& link, const CoreClocks& clocks = ProgramClocks());
  ~CTECSETView() override;

  // Form services.
  bool ReadForm() override;
  void RefreshForm() override;
  void ShowStatusNow() override;
  void RepaintNow() override;
  void SetLamp(int id, bool on) override;
  bool IsLampOn(int id) override;
  void EnableControl(int id, bool enable) override;
  void StartTimer(int id, int periodMs) override;
  void StopTimer(int id) override;
  void StepProgress() override;
  void SetProgressPos(int pos) override;
  void RefuseEntry(int control, const std::string& message) override;
  void ReadingsTaken(const PassReadings& readings) override;
  ComparisonAnswer ShowComparison(const std::vector<SettingDifference>& differences) override;
  void ExplainOpenResult() override;
  bool AskUser(const std::string& question) override;
  void TellUser(const std::string& text) override;
  void ShowBoardMessage(const std::string& text) override;
  void ShowReadingStale(int control, bool stale, const std::string& toolTip) override;
  void ShowDefaultsDifferences(const std::string& list) override;

  // Called by the frame and the application: the first update that fits the
  // frame to the form, the menu's commands, printing.
  void OnInitialUpdate();
  // Print with the dialog; a failure is shown in a message box.
  void OnFilePrint();
  // Print without the dialog (the command line's print switch); a failure is
  // kept for the caller in printFailure().
  void OnFilePrintDirect();
  bool OnPreparePrinting(QPrinter& printer, bool withDialog);
  void OnPrint(QPainter& painter, QPagedPaintDevice& device);
  // Why the last print failed; nothing when it printed or was cancelled.
  const std::optional<PrintFailure>& printFailure() const { return printFailure_; }

  // The control of id; nullptr when the form has none.
  QWidget* control(int id) const { return form_.controls.value(id); }
  const BuiltForm& form() const { return form_; }
  FormExchange& exchange() { return *exchange_; }
  // The port list's tool tips and the message of the item it is open on.
  PortListHints* portHints() const { return portHints_; }
  QProgressBar* progressBar() const { return exchange_->progress(); }
  bool timerRunning(int id) const;
  int timerPeriod(int id) const;

  // How the printer is set up before printing (tests print to a PDF file).
  static void setPrinterSetup(std::function<void(QPrinter&)> setup);
  // The document's file, which the settings sheet names; empty for none.
  void setDocumentFile(const QString& path) { documentFile_ = path; }

 signals:
  // After every sampling pass: what it read, a value or nothing per reading.
  void readingsTaken(const tecset::PassReadings& readings);
  // After each port choice: why the port did not open, empty when it did.
  void portProblem(const QString& text);
  // What failed on the line and where; empty once it answers soundly again.
  void boardMessage(const QString& text);
  // The settings VERIFY DEFAULTS found differing, while its verdict shows.
  void defaultsDifferences(const QString& list);
  // The user edited a setting's control.
  void settingEdited();
  // The members have been put into the controls.
  void formRefreshed();

 private:
  void connectRoutes();
  void connectSettingEdits();
  void dispatch(const Route& route);
  void fitParentToForm();
  std::optional<PrintFailure> print(bool withDialog);
  // Runs one expiry of the sampling timer, then arms the next.
  void samplingExpired(const Route& route);

  BuiltForm form_;
  std::unique_ptr<FormExchange> exchange_;
  PortListHints* portHints_ = nullptr;
  // Single-shot, armed again after each pass (see samplingExpired).
  QTimer samplingTimer_;
  bool samplingOn_ = false;  // started and not stopped
  int samplingPeriod_ = 0;
  QString documentFile_;
  QString verdict_;  // the status text that VERIFY DEFAULTS' list belongs to
  std::optional<PrintFailure> printFailure_;
};

}  // namespace tecset
