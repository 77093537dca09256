// The trend's plot: the four series against time over the chosen span, the
// temperatures on the left axis and OUTPUT on its own axis at the right, a
// legend above the plot, and a cursor that reads out the pass under the
// pointer. It draws
// from the trend reduced to its pixel columns, so a frame costs the plot's
// width, whatever the number of passes held.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "trend_buffer.h"
#include "trend_marks.h"
#include "trend_decimation.h"
#include "trend_scale.h"

namespace tecset {

// The colour of a series's line.
QColor seriesColour(std::size_t series);

class TrendPlot : public QWidget {
  Q_OBJECT
 public:
  TrendPlot(const TrendBuffer& trend, std::int64_t startWallMs, QWidget* parent = nullptr);

  // The span shown up to the newest pass, in ms; 0 for all passes held.
  void setSpan(std::int64_t ms);
  // A paused plot keeps its time window while passes go on arriving.
  void setPaused(bool paused);
  void setSeriesShown(std::size_t series, bool shown);
  // A range of the axis's own, or nothing to follow the data.
  void setManualRange(TrendAxis axis, std::optional<ValueRange> range);
  // "°C", "°F", or empty when the board's unit is not known.
  void setTemperatureUnit(const QString& unit);
  // A pass was added to the trend.
  void passAdded();
  // The moments to mark with a line and their label; nullptr for none.
  void setMarks(const TrendMarks* marks);
  void marksChanged() { invalidate(); }

  bool paused() const { return paused_; }
  bool seriesShown(std::size_t series) const { return shown_[series]; }
  // What the plot shows now: the time window [from, to) in ms since the
  // trend's start, the range of each axis, the columns of each series.
  std::pair<std::int64_t, std::int64_t> timeWindow() const;
  ValueRange range(TrendAxis axis);
  const TrendColumns& columns();
  QRect plotArea() const;
  // Where the legend stands: above the plot area, never on it.
  QRect legendArea() const { return legend_; }
  // The plot as shown, without the cursor.
  QImage image();
  // The read-out of the pass nearest to x: its time and each shown series's
  // value; empty outside the plot or where no pass is.
  QString readoutAt(int x) const;

  // Draws the whole plot on painter over size; the widget and the benchmark
  // draw through here.
  void render(QPainter& painter, const QSize& size);

 signals:
  void readoutChanged(const QString& text);
  // A rendering gave an axis another range.
  void rangesChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void invalidate();
  void ensureRendered();
  void layOut(const QSize& size);
  ValueRange followedRange(TrendAxis axis) const;
  double yOf(TrendAxis axis, double value) const;
  std::optional<std::size_t> passNear(int x) const;
  void drawAxes(QPainter& p, std::int64_t from, std::int64_t to);
  void drawSeries(QPainter& p, std::size_t series);
  void drawLegend(QPainter& p);
  static QString legendCaption(std::size_t series);
  void drawMarks(QPainter& p);
  void updateReadout();

  const TrendBuffer& trend_;
  std::int64_t startWallMs_;
  std::int64_t spanMs_ = 10 * 60'000;
  bool paused_ = false;
  std::int64_t pausedTo_ = 0;
  std::array<bool, kTrendSeriesCount> shown_{true, true, true, true};
  std::array<std::optional<ValueRange>, 2> manual_;
  QString unit_;
  const TrendMarks* marks_ = nullptr;

  // Of the last rendering.
  QRect plot_;
  struct LegendItem {
    std::size_t series;
    QRect rect;
  };
  std::vector<LegendItem> legendItems_;
  QRect legend_;
  std::int64_t from_ = 0, to_ = 1;
  std::array<ValueRange, 2> ranges_;
  TrendColumns columns_;
  QImage cache_;
  bool stale_ = true;
  bool rangesMoved_ = false;
  std::optional<int> cursorX_;
};

}  // namespace tecset
