#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace tecset {

// A thermoelectric module between a hot (red) and a cold (blue) plate, with
// a thermometer in front; drawn in colours of the 16-colour palette.
void paintAppIcon(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(QColor(255, 0, 0));  // hot plate
  p.drawRect(3, 4, 26, 5);
  p.setBrush(QColor(0, 0, 255));  // cold plate
  p.drawRect(3, 23, 26, 5);
  p.setBrush(QColor(192, 192, 192));  // the module's pellets
  for (int x = 5; x < 28; x += 6) p.drawRect(x, 10, 4, 12);
  p.setBrush(Qt::white);  // thermometer
  p.drawRect(21, 6, 5, 18);
  p.setBrush(QColor(255, 0, 0));
  p.drawEllipse(19, 21, 9, 9);
  p.drawRect(22, 12, 3, 11);
}

QImage appIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.scale(size / 32.0, size / 32.0);
  paintAppIcon(p);
  return image;
}

QIcon appIcon() {
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(appIconImage(32)));
  icon.addPixmap(QPixmap::fromImage(appIconImage(16)));
  return icon;
}

}  // namespace tecset
