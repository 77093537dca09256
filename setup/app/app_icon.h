// Icon 128, the application icon: 32 x 32 and 16 x 16 in 16 colours.
#pragma once

#include <QIcon>
#include <QImage>

namespace tecset {

QImage appIconImage(int size);
QIcon appIcon();

}  // namespace tecset
