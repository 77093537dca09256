#include "trend_plot.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tecset {

namespace {

struct SeriesLook {
  QColor colour;
  Qt::PenStyle style;
};
// Distinct at a glance and for the common colour blindnesses; the set point
// dashed, as the line the others head for.
const std::array<SeriesLook, kTrendSeriesCount> kLooks = {{
    {QColor(0x40, 0x40, 0x40), Qt::DashLine},  // SET TEMP
    {QColor(0xd6, 0x27, 0x28), Qt::SolidLine},  // TEMP
    {QColor(0x1f, 0x77, 0xb4), Qt::SolidLine},  // OUTPUT
    {QColor(0x2c, 0xa0, 0x2c), Qt::SolidLine},  // INPUT 2
}};

// Without data on an axis, and the least span of a followed range.
constexpr ValueRange kEmptyTemperature{0, 40};
constexpr ValueRange kEmptyOutput{-100, 100};
constexpr double kMinTemperatureSpan = 1.0;
constexpr double kMinOutputSpan = 10.0;
constexpr double kOutputRoom = 110.0;
constexpr int kTickSpacingPx = 90;
// The legend's sample of a line, and the room between two of its entries.
constexpr int kLegendLine = 24;
constexpr int kLegendGap = 18;

int axisIndex(TrendAxis axis) { return axis == TrendAxis::Output ? 1 : 0; }

}  // namespace

QColor seriesColour(std::size_t series) { return kLooks[series].colour; }

TrendPlot::TrendPlot(const TrendBuffer& trend, std::int64_t startWallMs, QWidget* parent)
    : QWidget(parent), trend_(trend), startWallMs_(startWallMs) {
  setObjectName(QStringLiteral("plot"));
  setMouseTracking(true);
  setMinimumSize(480, 240);
  setAttribute(Qt::WA_OpaquePaintEvent);
  ranges_ = {kEmptyTemperature, kEmptyOutput};
}

void TrendPlot::setSpan(std::int64_t ms) {
  spanMs_ = ms;
  invalidate();
}

void TrendPlot::setPaused(bool paused) {
  if (paused == paused_) return;
  if (paused) pausedTo_ = timeWindow().second;
  paused_ = paused;
  invalidate();
}

void TrendPlot::setSeriesShown(std::size_t series, bool shown) {
  shown_[series] = shown;
  invalidate();
}

void TrendPlot::setManualRange(TrendAxis axis, std::optional<ValueRange> range) {
  manual_[axisIndex(axis)] = range;
  invalidate();
}

void TrendPlot::setTemperatureUnit(const QString& unit) {
  if (unit == unit_) return;
  unit_ = unit;
  invalidate();
}

void TrendPlot::passAdded() {
  // A paused plot shows what it showed; the passes wait in the trend.
  if (paused_) return;
  invalidate();
}

void TrendPlot::setMarks(const TrendMarks* marks) {
  marks_ = marks;
  invalidate();
}

// A dashed line across the plot at each marked moment in view, its label at
// the top beside it.
void TrendPlot::drawMarks(QPainter& p) {
  if (!marks_ || to_ <= from_) return;
  const QFontMetrics fm(font());
  QPen pen(palette().color(QPalette::Text), 1, Qt::DashLine);
  pen.setCosmetic(true);
  p.save();
  p.setClipRect(plot_.adjusted(0, 0, 1, 1));
  int row = 0;
  for (const TrendMark& mark : marks_->all()) {
    if (mark.ms < from_ || mark.ms > to_) continue;
    const double x = plot_.left() + static_cast<double>(mark.ms - from_) / static_cast<double>(to_ - from_) * plot_.width();
    p.setPen(pen);
    p.drawLine(QPointF(x, plot_.top()), QPointF(x, plot_.bottom()));
    p.setPen(palette().color(QPalette::Text));
    // Labels step down a line each, so that two marks close together stay legible.
    const int y = plot_.top() + 2 + (row++ % 3) * fm.height();
    p.drawText(QRectF(x + 3, y, fm.horizontalAdvance(QString::fromStdString(mark.label)) + 2, fm.height()),
               Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(mark.label));
  }
  p.restore();
}

void TrendPlot::invalidate() {
  stale_ = true;
  update();
  if (cursorX_) updateReadout();
}

std::pair<std::int64_t, std::int64_t> TrendPlot::timeWindow() const {
  // The window ends just after the newest pass, so that stopping sampling
  // leaves the last passes in view.
  std::int64_t to = paused_ ? pausedTo_ : (trend_.empty() ? 0 : trend_.timeMs(trend_.size() - 1)) + 1;
  if (spanMs_ > 0) return {to - spanMs_, to};
  const std::int64_t from = trend_.empty() ? to - 1 : std::min(trend_.timeMs(0), to - 1);
  // All passes: at least a second, so that a single pass has room.
  return {std::min(from, to - 1000), to};
}

QRect TrendPlot::plotArea() const { return plot_; }

void TrendPlot::layOut(const QSize& size) {
  const QFontMetrics fm(font());
  const int left = fm.horizontalAdvance(QStringLiteral("-8888.88")) + fm.height() + 14;
  const int right = fm.horizontalAdvance(QStringLiteral("-888.8")) + fm.height() + 14;
  const int bottom = 2 * fm.height() + 14;
  // The legend stands above the plot, in as many rows as the width needs, so
  // that it never hides a line, the newest passes least of all.
  legendItems_.clear();
  const int line = fm.height() + 2;
  int x = left, y = 4;
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
    if (!shown_[s]) continue;
    const int width = kLegendLine + 6 + fm.horizontalAdvance(legendCaption(s));
    if (x > left && x + width > size.width() - right) {
      x = left;
      y += line;
    }
    legendItems_.push_back({s, QRect(x, y, width, line)});
    x += width + kLegendGap;
  }
  legend_ = QRect();
  for (const LegendItem& item : legendItems_) legend_ |= item.rect;
  const int top = (legendItems_.empty() ? 4 : legend_.bottom() + 1) + fm.height() / 2 + 6;
  plot_ = QRect(left, top, std::max(1, size.width() - left - right), std::max(1, size.height() - top - bottom));
}

QString TrendPlot::legendCaption(std::size_t series) {
  QString caption = QString::fromLatin1(kTrendSeries[series].caption());
  if (kTrendSeries[series].axis == TrendAxis::Output) caption += QStringLiteral(" (%)");
  return caption;
}

ValueRange TrendPlot::followedRange(TrendAxis axis) const {
  double lo = INFINITY, hi = -INFINITY;
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
    if (!shown_[s] || kTrendSeries[s].axis != axis) continue;
    for (const TrendColumn& c : columns_[s]) {
      if (!c.hasValues) continue;
      const double a = TrendValue(s, c.min), b = TrendValue(s, c.max);
      lo = std::min({lo, a, b});
      hi = std::max({hi, a, b});
    }
  }
  const bool output = axis == TrendAxis::Output;
  if (lo > hi) return output ? kEmptyOutput : kEmptyTemperature;
  ValueRange r = FollowData(lo, hi, output ? kMinOutputSpan : kMinTemperatureSpan);
  if (output) {
    // OUTPUT lies within full heating and full cooling: little room beyond
    // them, enough to show a line that stays at either.
    r.lo = std::max(r.lo, std::min(lo, -kOutputRoom));
    r.hi = std::min(r.hi, std::max(hi, kOutputRoom));
  }
  return r;
}

double TrendPlot::yOf(TrendAxis axis, double value) const {
  const ValueRange& r = ranges_[axisIndex(axis)];
  return plot_.bottom() + 1 - (value - r.lo) / (r.hi - r.lo) * plot_.height();
}

void TrendPlot::render(QPainter& p, const QSize& size) {
  layOut(size);
  const auto [from, to] = timeWindow();
  from_ = from;
  to_ = to;
  DecimateTrend(trend_, from, to, plot_.width(), columns_);
  const std::array<ValueRange, 2> before = ranges_;
  for (const TrendAxis axis : {TrendAxis::Temperature, TrendAxis::Output}) {
    ranges_[axisIndex(axis)] = manual_[axisIndex(axis)].value_or(followedRange(axis));
  }
  for (int a = 0; a < 2; ++a) {
    if (before[a].lo != ranges_[a].lo || before[a].hi != ranges_[a].hi) rangesMoved_ = true;
  }

  p.fillRect(QRect(QPoint(0, 0), size), palette().base());
  drawAxes(p, from, to);
  p.save();
  p.setClipRect(plot_.adjusted(0, 0, 1, 1));
  p.setRenderHint(QPainter::Antialiasing);
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
    if (shown_[s]) drawSeries(p, s);
  }
  p.restore();
  drawMarks(p);
  drawLegend(p);
  if (trend_.empty()) {
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(plot_, Qt::AlignCenter, tr("No sampling passes yet: switch SAMPLE on in the form."));
  }
  if (paused_) {
    p.setPen(palette().color(QPalette::Text));
    p.drawText(plot_.adjusted(0, 4, -8, 0), Qt::AlignTop | Qt::AlignRight, tr("PAUSED"));
  }
}

void TrendPlot::drawAxes(QPainter& p, std::int64_t from, std::int64_t to) {
  const QFontMetrics fm(font());
  const QColor grid(0xe0, 0xe0, 0xe0);
  const QColor text = palette().color(QPalette::Text);
  const int maxTicks = std::max(2, plot_.height() / (2 * fm.height() + 8));

  // Temperature: grid lines and labels at the left.
  const ValueRange& temp = ranges_[0];
  double step = 1;
  const std::vector<double> tempTicks = ValueTicks(temp, maxTicks, &step);
  const int tempDecimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
  for (const double v : tempTicks) {
    const int y = static_cast<int>(std::lround(yOf(TrendAxis::Temperature, v)));
    p.setPen(grid);
    p.drawLine(plot_.left(), y, plot_.right(), y);
    p.setPen(text);
    p.drawText(QRect(0, y - fm.height() / 2, plot_.left() - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(v, 'f', tempDecimals));
  }
  // OUTPUT: labels and short ticks at the right, in its colour.
  const ValueRange& out = ranges_[1];
  const std::vector<double> outTicks = ValueTicks(out, maxTicks, &step);
  const int outDecimals = step >= 1 ? 0 : 1;
  p.setPen(kLooks[2].colour);
  for (const double v : outTicks) {
    const int y = static_cast<int>(std::lround(yOf(TrendAxis::Output, v)));
    p.drawLine(plot_.right() - 4, y, plot_.right(), y);
    p.drawText(QRect(plot_.right() + 6, y - fm.height() / 2, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(v, 'f', outDecimals));
  }
  // Time: grid lines and clock times below.
  const double pxPerMs = static_cast<double>(plot_.width()) / static_cast<double>(to - from);
  const int timeTicks = std::max(2, plot_.width() / kTickSpacingPx);
  for (const TimeTick& t : TimeTicks(from, to, startWallMs_, timeTicks)) {
    const int x = plot_.left() + static_cast<int>(std::lround(static_cast<double>(t.ms - from) * pxPerMs));
    if (x < plot_.left() || x > plot_.right()) continue;
    p.setPen(grid);
    p.drawLine(x, plot_.top(), x, plot_.bottom());
    p.setPen(text);
    p.drawText(QRect(x - 50, plot_.bottom() + 4, 100, fm.height()), Qt::AlignHCenter | Qt::AlignTop, t.label);
  }
  p.setPen(text);
  p.drawRect(plot_);

  // Axis titles with their units.
  const QString tempTitle = unit_.isEmpty() ? tr("Temperature") : tr("Temperature (%1)").arg(unit_);
  const QDateTime day = QDateTime::fromMSecsSinceEpoch(startWallMs_ + to);
  p.drawText(QRect(plot_.left(), plot_.bottom() + 4 + fm.height(), plot_.width(), fm.height() + 4),
             Qt::AlignHCenter | Qt::AlignBottom, tr("Local time, %1").arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
  p.save();
  p.translate(fm.height() / 2 + 2, plot_.center().y());
  p.rotate(-90);
  p.drawText(QRect(-plot_.height() / 2, -fm.height() / 2, plot_.height(), fm.height() + 2), Qt::AlignCenter,
             tempTitle);
  p.restore();
  p.save();
  p.setPen(kLooks[2].colour);
  p.translate(width() - fm.height() / 2 - 2, plot_.center().y());
  p.rotate(90);
  p.drawText(QRect(-plot_.height() / 2, -fm.height() / 2, plot_.height(), fm.height() + 2), Qt::AlignCenter,
             tr("OUTPUT (%)"));
  p.restore();
}

void TrendPlot::drawSeries(QPainter& p, std::size_t s) {
  const TrendAxis axis = kTrendSeries[s].axis;
  // One-pixel lines: a wider antialiased line through a column's extremes
  // costs a hundred times as much to draw.
  QPen pen(kLooks[s].colour, 1, kLooks[s].style);
  pen.setCosmetic(true);
  p.setPen(pen);
  // Each run between gaps is one polyline: per column its first reading,
  // its extremes and its last, all on the column's x.
  QPolygonF run;
  const auto flush = [&] {
    if (run.size() == 1) {
      // A lone reading between gaps: a dot, not nothing.
      p.save();
      p.setPen(QPen(kLooks[s].colour, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawPoint(run.first());
      p.restore();
    } else if (run.size() > 1) {
      p.drawPolyline(run);
    }
    run.clear();
  };
  const std::vector<TrendColumn>& cols = columns_[s];
  for (std::size_t c = 0; c < cols.size(); ++c) {
    const TrendColumn& col = cols[c];
    if (!col.hasValues) continue;
    if (col.openStart) flush();
    const double x = plot_.left() + static_cast<double>(c) + 0.5;
    run << QPointF(x, yOf(axis, TrendValue(s, col.first)));
    if (col.min != col.max) {
      run << QPointF(x, yOf(axis, TrendValue(s, col.min))) << QPointF(x, yOf(axis, TrendValue(s, col.max)))
          << QPointF(x, yOf(axis, TrendValue(s, col.last)));
    }
  }
  flush();
}

void TrendPlot::drawLegend(QPainter& p) {
  for (const LegendItem& item : legendItems_) {
    const int mid = item.rect.center().y();
    p.setPen(QPen(kLooks[item.series].colour, 2, kLooks[item.series].style));
    p.drawLine(item.rect.left(), mid, item.rect.left() + kLegendLine, mid);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(item.rect.adjusted(kLegendLine + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               legendCaption(item.series));
  }
}

void TrendPlot::ensureRendered() {
  const QSize pixels = size() * devicePixelRatio();
  if (!stale_ && cache_.size() == pixels) return;
  cache_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  cache_.setDevicePixelRatio(devicePixelRatio());
  QPainter p(&cache_);
  render(p, size());
  stale_ = false;
  if (rangesMoved_) {
    rangesMoved_ = false;
    emit rangesChanged();
  }
}

QImage TrendPlot::image() {
  ensureRendered();
  return cache_;
}

const TrendColumns& TrendPlot::columns() {
  ensureRendered();
  return columns_;
}

ValueRange TrendPlot::range(TrendAxis axis) {
  ensureRendered();
  return ranges_[axisIndex(axis)];
}

void TrendPlot::paintEvent(QPaintEvent*) {
  ensureRendered();
  QPainter p(this);
  p.drawImage(0, 0, cache_);
  const std::optional<std::size_t> pass = cursorX_ ? passNear(*cursorX_) : std::nullopt;
  if (!pass) return;
  // The cursor: a line through the pass under the pointer, a ring on each value.
  const double x = plot_.left() + static_cast<double>(trend_.timeMs(*pass) - from_) * plot_.width() /
                                      static_cast<double>(to_ - from_);
  p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
  p.drawLine(QPointF(x, plot_.top()), QPointF(x, plot_.bottom()));
  p.setRenderHint(QPainter::Antialiasing);
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
    if (!shown_[s] || !trend_.present(*pass, s)) continue;
    p.setPen(QPen(kLooks[s].colour, 1.5));
    p.drawEllipse(QPointF(x, yOf(kTrendSeries[s].axis, TrendValue(s, trend_.raw(*pass, s)))), 3.5, 3.5);
  }
}

void TrendPlot::resizeEvent(QResizeEvent*) { stale_ = true; }

std::optional<std::size_t> TrendPlot::passNear(int x) const {
  if (x < plot_.left() || x > plot_.right() || trend_.empty()) return std::nullopt;
  // The time at the middle of the pixel column under x.
  const std::int64_t t =
      from_ + std::llround((x - plot_.left() + 0.5) * static_cast<double>(to_ - from_) / plot_.width());
  const std::size_t after = trend_.LowerBound(t);
  std::optional<std::size_t> best;
  for (const std::size_t i : {after, after - 1}) {
    if (i >= trend_.size() || trend_.timeMs(i) < from_ || trend_.timeMs(i) >= to_) continue;
    if (!best || std::llabs(trend_.timeMs(i) - t) < std::llabs(trend_.timeMs(*best) - t)) best = i;
  }
  return best;
}

QString TrendPlot::readoutAt(int x) const {
  const std::optional<std::size_t> pass = passNear(x);
  if (!pass) return {};
  QStringList parts{ClockTime(trend_.timeMs(*pass), startWallMs_)};
  for (std::size_t s = 0; s < kTrendSeriesCount; ++s) {
    if (!shown_[s]) continue;
    QString value = QStringLiteral("\u2014");
    if (trend_.present(*pass, s)) {
      value = QString::fromStdString(TrendValueText(s, trend_.raw(*pass, s)));
      const QString unit = kTrendSeries[s].axis == TrendAxis::Output ? QStringLiteral("%") : unit_;
      // A value never stands apart from its unit where the read-out wraps.
      if (!unit.isEmpty()) value += QChar(0x00a0) + unit;
    }
    parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(kTrendSeries[s].caption()), value);
  }
  return parts.join(QStringLiteral("    "));
}

void TrendPlot::updateReadout() {
  ensureRendered();
  emit readoutChanged(cursorX_ ? readoutAt(*cursorX_) : QString());
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
  cursorX_ = static_cast<int>(event->position().x());
  updateReadout();
  update();
}

void TrendPlot::leaveEvent(QEvent*) {
  cursorX_.reset();
  emit readoutChanged({});
  update();
}

}  // namespace tecset
