// Sampling at the fastest sample time (0.1 s) against kt246-sim keeping the
// line rate of 9600 baud: a pass of six reads needs at least six read
// transactions of line time (125 ms), so every pass outlasts its period and
// the next one should follow at once. The figure is the mean time from one
// pass's end to the next one's, over the six line times, and over six read
// transactions made on the same line without the window.
//   pass_period_bench [passes]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "sim_fixture.h"
#include "tecset_view.h"

namespace {

// A read frame of 8 characters and a reply of 12, at 10 bits per character.
constexpr double kReadLineTimeMs = 20.0 * 10.0 / 9600.0 * 1000.0;
constexpr int kReadsPerPass = 6;

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const int passes = argc > 1 ? std::atoi(argv[1]) : 80;

  kt246test::Simulator sim({"--pace"});
  tecset::ControllerLink& link = tecset::SetupProgramLink();
  if (!link.opencom(sim.devicePath().c_str())) {
    std::fprintf(stderr, "cannot open the simulator's port\n");
    return 1;
  }
  // The line as it runs on this machine: six reads alone, without the window.
  constexpr int kLoneReads = 60;
  QElapsedTimer lone;
  lone.start();
  for (int i = 0; i < kLoneReads; ++i) link.getcomval("01");
  const double loneReadMs = static_cast<double>(lone.nsecsElapsed()) / 1e6 / kLoneReads;

  // The window as the technician has it: shown, logging every column.
  tecset::CTECSETView view(nullptr, link);
  view.resize(900, 700);
  view.show();
  view.OnInitialUpdate();
  view.m_bLogEnable = view.m_bLogSetTemp = view.m_bLogTemp = view.m_bLogOutput = view.m_bLogInput2 = 1;
  view.m_dSampleTime = 0.1;
  view.RefreshForm();

  // A pass ends with its readings handed on; the first few warm up.
  constexpr int kWarmUp = 5;
  int ended = 0;
  QElapsedTimer clock;
  QEventLoop loop;
  QObject::connect(&view, &tecset::CTECSETView::readingsTaken, [&] {
    if (++ended == kWarmUp) clock.start();
    if (ended == kWarmUp + passes) loop.quit();
  });
  QTimer::singleShot((kWarmUp + passes) * 1000, &loop, &QEventLoop::quit);  // a stuck line ends the run
  view.OnSample();
  loop.exec();
  view.OnSample();
  link.closecom();

  if (ended < kWarmUp + passes) {
    std::fprintf(stderr, "only %d passes ended\n", ended);
    return 1;
  }
  const double periodMs = static_cast<double>(clock.nsecsElapsed()) / 1e6 / passes;
  const double lineMs = kReadsPerPass * kReadLineTimeMs;
  std::printf("sample time 0.1 s, 9600 baud: %.2f ms per pass (%.2f passes/s), six read line times %.2f ms, "
              "ratio %.3f\n",
              periodMs, 1000.0 / periodMs, lineMs, periodMs / lineMs);
  // On a loaded machine the simulator itself answers late; this ratio leaves
  // that out and shows the window's own share.
  std::printf("six read transactions without the window: %.2f ms, ratio %.3f\n", kReadsPerPass * loneReadMs,
              periodMs / (kReadsPerPass * loneReadMs));
  return 0;
}
