// TECSET's windows set up as the README shows them, one scene per picture,
// against the board that COM1 leads to (scripts/screenshots starts a kt246-sim
// for each scene and maps COM1 to it). Each scene works the windows through
// their own controls and commands, as a user would, and gives its picture,
// saved as a PNG of indexed colour.
//   tecset_scenes SCENE FILE
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "fake_system.h"
#include "main_frame.h"
#include "port_map_dialog.h"
#include "resources.h"
#include "step_test_window.h"
#include "tecset_app.h"
#include "tecset_view.h"
#include "trend_plot.h"
#include "trend_window.h"

namespace {

using namespace tecset;

// Lets the program run for ms, or until done holds.
void Run(int ms, const std::function<bool()>& done = {}) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired() && !(done && done())) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Type(CTECSETView& view, int control, const char* text) {
  static_cast<QLineEdit*>(view.control(control))->setText(QString::fromLatin1(text));
}

template <typename T>
T* Child(QWidget& parent, const char* name) {
  return parent.findChild<T*>(QString::fromLatin1(name));
}

// COM1 chosen in SELECT COMM PORT, INITIALIZE, and sampling every sample time.
void Connect(CMainFrame& frame, const char* sampleTime) {
  CTECSETView& view = *frame.view();
  static_cast<QComboBox*>(view.control(kIdComPort))->setCurrentIndex(0);
  view.OnSelchangeComPort();
  view.OnInitialize();
  Type(view, kIdSampleTime, sampleTime);
  view.OnSample();
}

// Pictures one above the other on the window's ground.
QImage Stacked(std::initializer_list<QImage> images) {
  int width = 0, height = 0;
  for (const QImage& image : images) width = std::max(width, image.width()), height += image.height();
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(QApplication::palette().color(QPalette::Window));
  QPainter painter(&sheet);
  int y = 0;
  for (const QImage& image : images) {
    painter.drawImage(0, y, image);
    y += image.height();
  }
  return sheet;
}

// The slow mount holding 30.00 under PROPORTIONAL BANDWIDTH 4.00 and INTEGRAL
// GAIN 1.00: a step test of +1.00, then the settings an autotune proposes for
// the mount and the same step again. The trend shows both steps with their
// marks, the trials table the two rows.
QImage StepTest(CMainFrame& frame) {
  CTECSETView& view = *frame.view();
  Connect(frame, "0.1");
  frame.OnCommand(ids::kViewTrend);
  TrendWindow& trend = *frame.trendWindow();
  Child<QComboBox>(trend, "spanList")->setCurrentIndex(0);  // 1 min
  Child<QCheckBox>(trend, "series3")->setChecked(false);     // INPUT 2, the heat sink at ambient
  trend.resize(960, 420);
  frame.OnCommand(ids::kTuningStepTest);
  StepTestWindow& step = *frame.stepTestWindow();
  step.resize(960, 330);
  Child<QDoubleSpinBox>(step, "stepSize")->setValue(1.0);
  Child<QDoubleSpinBox>(step, "band")->setValue(0.05);
  Child<QDoubleSpinBox>(step, "hold")->setValue(3.0);
  Run(12000);  // the board settles on 30.00
  const auto trial = [&] {
    Child<QPushButton>(step, "startButton")->click();
    Run(60000, [&] { return !step.running(); });
  };
  trial();
  Run(3000);
  Type(view, kIdPropBand, "6.64");
  Type(view, kIdIntegralGain, "0.58");
  Type(view, kIdDerivativeGain, "2.06");
  view.OnSendTuning();
  Run(4000);
  trial();
  Run(2500);
  trend.raise();
  Run(300);
  return Stacked({trend.grab().toImage(), step.grab().toImage()});
}

// The form as INITIALIZE leaves it: every setting read from the board.
QImage Initialized(CMainFrame& frame) {
  CTECSETView& view = *frame.view();
  static_cast<QComboBox*>(view.control(kIdComPort))->setCurrentIndex(0);
  view.OnSelchangeComPort();
  view.OnInitialize();
  Run(500);
  return frame.grab().toImage();
}

// ./run's board, its output switched on in CONFIGURE as sampling starts:
// four minutes of the mount heading from the ambient 22 degC for 30.00 over
// the span All, the pointer on the overshoot.
QImage Trend(CMainFrame& frame) {
  CTECSETView& view = *frame.view();
  frame.OnCommand(ids::kViewTrend);
  TrendWindow& trend = *frame.trendWindow();
  trend.resize(1100, 520);
  Connect(frame, "0.1");
  static_cast<QComboBox*>(view.control(kIdOutputOnOff))->setCurrentText(QStringLiteral("ON"));
  view.OnSendConfigure();
  Run(24000);  // four minutes at --speed 10
  Child<QComboBox>(trend, "spanList")->setCurrentIndex(4);  // All
  Run(300);
  TrendPlot& plot = *trend.plot();
  const QPointF at(plot.width() * 0.24, plot.height() * 0.4);
  QMouseEvent move(QEvent::MouseMove, at, plot.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&plot, &move);
  Run(300);
  return trend.grab().toImage();
}

// A bench with a USB adapter assigned to COM1 by its stable path, a board's
// own USB port and a built-in port unassigned, and a COM3 whose adapter is
// unplugged: a made-up /sys and /dev, so that the picture shows no one's machine.
QImage PortMap(CMainFrame& frame) {
  kt246test::FakeSystem system;
  system.setEnvironment();
  ::unsetenv("KT246_COM1");
  system.writeUserMap(std::string("COM1 = ") + kt246test::FakeSystem::kAdapterById +
                      "\nCOM3 = /dev/serial/by-id/usb-Prolific_PL2303_USB_Serial-if00-port0\n");
  CPortMapDialog dialog(&frame);
  dialog.resize(900, 480);
  dialog.show();
  Run(500);
  return dialog.grab().toImage();
}

struct Scene {
  const char* name;
  QImage (*picture)(CMainFrame& frame);
};

const Scene kScenes[] = {
    {"initialized", Initialized},
    {"trend", Trend},
    {"port-map", PortMap},
    {"step-test", StepTest},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const Scene* scene = nullptr;
  for (const Scene& s : kScenes) {
    if (argc == 3 && std::string(argv[1]) == s.name) scene = &s;
  }
  if (scene == nullptr) {
    std::fprintf(stderr, "usage: tecset_scenes SCENE FILE\nscenes:");
    for (const Scene& s : kScenes) std::fprintf(stderr, " %s", s.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  CTECSETApp app;
  if (!app.InitInstance({QStringLiteral("TECSET")})) return 1;
  Run(500);
  const QImage picture = scene->picture(*app.frame());
  // Indexed colour: a window's few colours fit a palette, and the file stays small.
  const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
  const bool saved = indexed.save(QString::fromLocal8Bit(argv[2]), "PNG", 9);
  app.frame()->close();
  app.ExitInstance();
  if (!saved) std::fprintf(stderr, "tecset_scenes: cannot write %s\n", argv[2]);
  return saved ? 0 : 1;
}
