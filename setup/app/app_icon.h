// Icon 128, the application icon: 32 x 32 and 16 x 16 in 16 colours.
#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

namespace tecset {

// Draws the icon on a 32 x 32 grid; the caller scales the painter to its size.
// The hicolor icons and the scalable icon that are installed are drawn by it too.
void paintAppIcon(QPainter& p);
QImage appIconImage(int size);
QIcon appIcon();

}  // namespace tecset
