// Draws the settings sheet on one printed page.
#pragma once

#include <QRectF>

#include "settings_sheet.h"

class QPainter;

namespace tecset {

// Draws sheet inside page (in the painter's device pixels), with a font
// small enough that everything fits on the one page.
void paintSettingsSheet(QPainter& painter, const QRectF& page, const SettingsSheet& sheet);

}  // namespace tecset
