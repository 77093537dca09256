/*
 * Lays out a settings sheet as title, facts and sections, and shrinks the font so that the counted
 * lines and the section columns fit the page. It measures at full size first, derives one scale
 * from height and width, then draws downwards line by line. The vertical steps of the drawing must
 * match lineCount, or the scale no longer suits the page.
 */
#include "settings_print.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace tecset {
namespace {

constexpr qreal kBodyPoints = 10;
constexpr qreal kTitleScale = 1.6;

// The page's lines: the title takes two, every other row one, and a blank
// line stands after the facts and after each section.
int lineCount(const SettingsSheet& sheet) {
  // With 3 facts and two sections of 4 and 5 rows: 2 + 3 + 1 = 6, then 6 and 7 more, 19 lines in
  // all.
  int lines = 2 + static_cast<int>(sheet.facts.size()) + 1;
  for (const SheetSection& section : sheet.sections) lines += 1 + static_cast<int>(section.rows.size()) + 1;
  return lines;
}

// The widest text of a column of the sheet's rows.
qreal widest(const QFontMetricsF& metrics, const SettingsSheet& sheet, std::string SheetRow::*column) {
  qreal width = 0;
  for (const SheetSection& section : sheet.sections) {
    for (const SheetRow& row : section.rows) {
      width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(row.*column)));
    }
  }
  return width;
}

}  // namespace

void paintSettingsSheet(QPainter& painter, const QRectF& page, const SettingsSheet& sheet) {
  QFont body(QStringLiteral("DejaVu Sans"));
  body.setPointSizeF(kBodyPoints);
  // Measured for the painter's device, since a printer's resolution differs from the screen's.
  QFontMetricsF metrics(body, painter.device());
  // The columns at full size; the font shrinks until they and the lines fit.
  const qreal gap = metrics.averageCharWidth() * 3;
  const qreal indent = metrics.averageCharWidth() * 2;
  const qreal captions = widest(metrics, sheet, &SheetRow::caption);
  const qreal values = widest(metrics, sheet, &SheetRow::value);
  const qreal units = widest(metrics, sheet, &SheetRow::unit);
  // The tighter direction wins and 1.0 forbids enlarging. If 1000 units of lines meet a page 800
  // high, and 600 units of columns a page 500 wide, the scale is min(1, 0.8, 0.83) = 0.8 and the
  // body font 8 points.
  const qreal scale = std::min({1.0, page.height() / (metrics.lineSpacing() * lineCount(sheet)),
                                page.width() / (indent + captions + gap + values + gap + units)});
  body.setPointSizeF(kBodyPoints * scale);
  QFont bold = body;
  bold.setBold(true);
  QFont title = bold;
  title.setPointSizeF(body.pointSizeF() * kTitleScale);

  const qreal line = QFontMetricsF(body, painter.device()).lineSpacing();
  // The widths were taken at full size, so each is multiplied by the scale.
  const qreal captionX = page.left() + indent * scale;
  const qreal valueX = captionX + (captions + gap) * scale;
  const qreal unitX = valueX + (values + gap) * scale;
  qreal y = page.top();
  auto text = [&](const QFont& font, qreal x, const std::string& s) {
    painter.setFont(font);
    // drawText places the baseline, while y is the top of the line; the ascent bridges the two.
    painter.drawText(QPointF(x, y + QFontMetricsF(font, painter.device()).ascent()), QString::fromStdString(s));
  };

  qreal factX = 0;
  for (const SheetRow& fact : sheet.facts) {
    // Fact captions are measured in the bold font already scaled, so only the gap still needs the
    // scale.
    factX = std::max(factX, QFontMetricsF(bold, painter.device()).horizontalAdvance(QString::fromStdString(fact.caption)));
  }
  factX += page.left() + gap * scale;

  text(title, page.left(), sheet.title);
  y += 2 * line;
  for (const SheetRow& fact : sheet.facts) {
    text(bold, page.left(), fact.caption);
    text(body, factX, fact.value);
    y += line;
  }
  y += line;
  for (const SheetSection& section : sheet.sections) {
    text(bold, page.left(), section.heading);
    y += line;
    // Drawn slightly above the next row's top, so that the rule sits under the heading and takes
    // no line of its own.
    painter.drawLine(QPointF(page.left(), y - line * 0.15), QPointF(page.right(), y - line * 0.15));
    for (const SheetRow& row : section.rows) {
      text(body, captionX, row.caption);
      text(body, valueX, row.value);
      text(body, unitX, row.unit);
      y += line;
    }
    y += line;
  }
}

}  // namespace tecset
