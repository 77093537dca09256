// The Trend window's costs: a full redraw of its plot at 1280 x 400 px
// holding a day of passes at the fastest sample time (864,000 per series),
// the memory that day adds, and the cost of taking one pass.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "run_watch.h"
#include "trend_plot.h"
#include "trend_run.h"
#include "trend_window.h"

namespace {

// The memory a day of passes adds with the Trend window open: the trend
// filled through the window's own path, one frame drawn. Run once and first,
// before other runs leave freed memory in the process.
void BM_TrendWindowMemory(benchmark::State& state) {
  const double before = trendbench::ResidentMB();
  double added = 0;
  for (auto _ : state) {
    tecset::RunWatch watch;
    tecset::TrendWindow window(watch, [] { return QStringLiteral("\u00b0C"); });
    window.plot()->setFixedSize(1280, 400);
    window.show();
    QApplication::processEvents();
    for (std::size_t i = 0; i < trendbench::kDayAtFastest; ++i) watch.takePass(trendbench::SettlingPass(i));
    window.plot()->image();
    QApplication::processEvents();
    added = trendbench::ResidentMB() - before;
    state.counters["held"] = static_cast<double>(watch.trend().size());
  }
  state.counters["added_MB"] = added;
}
BENCHMARK(BM_TrendWindowMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// One frame: the plot drawn anew from the trend (reduction to columns,
// axes, lines, legend) into an image of the plot's size, as the widget does
// after every pass.
void BM_TrendRedraw(benchmark::State& state) {
  const std::size_t passes = static_cast<std::size_t>(state.range(0));
  const std::int64_t spanMs = state.range(1);
  tecset::TrendBuffer trend;
  trendbench::FillDay(trend, passes);
  tecset::TrendPlot plot(trend, 1'700'000'000'000);
  plot.resize(1280, 400);
  plot.setSpan(spanMs);
  QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
  trendbench::FrameTimes frames;
  for (auto _ : state) {
    frames.Time(state, [&] {
      QPainter painter(&image);
      plot.render(painter, plot.size());
    });
  }
  frames.Report(state);
}
BENCHMARK(BM_TrendRedraw)
    ->ArgNames({"passes", "span_ms"})
    ->Args({trendbench::kDayAtFastest, 0})
    ->Args({trendbench::kDayAtFastest, 3'600'000})
    ->Args({trendbench::kDayAtFastest, 600'000})
    ->Args({10'000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Taking one pass as the window does: into a full ring, the open Trend
// window told, and with a recording one row written to its file.
void BM_TakePass(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  tecset::RunWatch watch;
  QTemporaryDir dir;
  tecset::TrendWindow window(watch, [] { return QStringLiteral("\u00b0C"); });
  window.show();
  QApplication::processEvents();
  tecset::PassReadings pass = trendbench::SettlingPass(1);
  for (std::size_t i = 0; i < trendbench::kDayAtFastest; ++i) watch.takePass(pass);
  if (recording && !watch.StartRecording(dir.filePath("bench.csv"), nullptr)) {
    state.SkipWithError("no recording");
    return;
  }
  for (auto _ : state) watch.takePass(pass);
  state.counters["held"] = static_cast<double>(watch.trend().size());
  watch.StopRecording();
}
BENCHMARK(BM_TakePass)->ArgNames({"recording"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return trendbench::RunOffscreen(argc, argv); }
