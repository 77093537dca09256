// The same frame as trend_bench's redraw, drawn with Qt Charts instead of
// the plot's own painting: the day of passes reduced to the same columns,
// four line series with their two value axes and a time axis, rendered at
// 1280 x 400 px. Built only where Qt Charts is installed (qt6-charts-dev);
// it is what the choice of the plot's own painting was measured against.
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>

#include "trend_decimation.h"
#include "trend_run.h"

namespace {

// A day of passes and a chart to draw them in.
struct ChartFrame {
  tecset::TrendBuffer trend;
  QChart* chart = new QChart;
  QChartView view{chart};
  std::array<QLineSeries*, tecset::kTrendSeriesCount> series{};
  QValueAxis* time = new QValueAxis;
  QValueAxis* temperature = new QValueAxis;
  QValueAxis* output = new QValueAxis;

  ChartFrame() {
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(temperature, Qt::AlignLeft);
    chart->addAxis(output, Qt::AlignRight);
    for (std::size_t s = 0; s < series.size(); ++s) {
      series[s] = new QLineSeries;
      series[s]->setName(QString::fromLatin1(tecset::kTrendSeries[s].caption()));
      // One-pixel lines, as the plot draws them.
      QPen pen = series[s]->pen();
      pen.setWidth(1);
      pen.setCosmetic(true);
      series[s]->setPen(pen);
      chart->addSeries(series[s]);
      series[s]->attachAxis(time);
      series[s]->attachAxis(tecset::kTrendSeries[s].axis == tecset::TrendAxis::Output ? output : temperature);
    }
    view.resize(1280, 400);
    view.show();  // the chart takes the view's size once shown
    QApplication::processEvents();
    trendbench::FillDay(trend);
    image = QImage(view.size(), QImage::Format_ARGB32_Premultiplied);
    to = trend.timeMs(trend.size() - 1) + 1;
  }
  QImage image;
  std::int64_t to = 0;  // just after the newest pass

  // The series as they stand drawn into image over the given ranges.
  void Draw(double fromMs, double temperatureLo, double temperatureHi) {
    time->setRange(fromMs, static_cast<double>(to));
    temperature->setRange(temperatureLo, temperatureHi);
    output->setRange(-100, 100);
    // The chart lays its items out from the event loop.
    QApplication::processEvents();
    QPainter painter(&image);
    view.render(&painter);
  }
};

// Decimated: per column first, lowest, highest, last, as the plot draws them.
void BM_ChartsRedrawDecimated(benchmark::State& state) {
  const std::int64_t spanMs = state.range(0);
  ChartFrame frame;
  const tecset::TrendBuffer& trend = frame.trend;
  const std::int64_t to = frame.to;
  const std::int64_t from = spanMs > 0 ? to - spanMs : trend.timeMs(0);
  tecset::TrendColumns columns;
  trendbench::FrameTimes frames;
  for (auto _ : state) frames.Time(state, [&] {
    const int width = static_cast<int>(frame.chart->plotArea().width());
    tecset::DecimateTrend(trend, from, to, std::max(width, 1), columns);
    double lo = 1e9, hi = -1e9;
    for (std::size_t s = 0; s < columns.size(); ++s) {
      QList<QPointF> points;
      points.reserve(static_cast<qsizetype>(columns[s].size() * 4));
      for (std::size_t c = 0; c < columns[s].size(); ++c) {
        const tecset::TrendColumn& col = columns[s][c];
        if (!col.hasValues) continue;
        const double x = static_cast<double>(from) + static_cast<double>(c) * static_cast<double>(to - from) /
                                                         static_cast<double>(columns[s].size());
        for (const std::int32_t v : {col.first, col.min, col.max, col.last}) {
          const double y = tecset::TrendValue(s, v);
          points.append(QPointF(x, y));
          if (tecset::kTrendSeries[s].axis == tecset::TrendAxis::Temperature) {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
          }
        }
      }
      frame.series[s]->replace(points);
    }
    frame.Draw(static_cast<double>(from), lo, hi);
  });
  frames.Report(state);
  if (const char* keep = std::getenv("TREND_BENCH_IMAGE")) frame.image.save(QString::fromLocal8Bit(keep));
}
BENCHMARK(BM_ChartsRedrawDecimated)
    ->ArgNames({"span_ms"})
    ->Arg(0)
    ->Arg(600'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Every pass of a span handed to Qt Charts, which reduces nothing itself.
void BM_ChartsRedrawRawPoints(benchmark::State& state) {
  const std::int64_t spanMs = state.range(0);
  ChartFrame frame;
  const tecset::TrendBuffer& trend = frame.trend;
  const std::int64_t to = frame.to;
  const std::size_t begin = trend.LowerBound(to - spanMs);
  trendbench::FrameTimes frames;
  for (auto _ : state) frames.Time(state, [&] {
    for (std::size_t s = 0; s < frame.series.size(); ++s) {
      QList<QPointF> points;
      points.reserve(static_cast<qsizetype>(trend.size() - begin));
      for (std::size_t i = begin; i < trend.size(); ++i) {
        if (trend.present(i, s)) points.append(QPointF(static_cast<double>(trend.timeMs(i)), tecset::TrendValue(s, trend.raw(i, s))));
      }
      frame.series[s]->replace(points);
    }
    frame.Draw(static_cast<double>(to - spanMs), 15, 40);
  });
  frames.Report(state);
  state.counters["points"] = static_cast<double>(trend.size() - begin);
}
BENCHMARK(BM_ChartsRedrawRawPoints)
    ->ArgNames({"span_ms"})
    ->Arg(600'000)
    ->Arg(3'600'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return trendbench::RunOffscreen(argc, argv); }
