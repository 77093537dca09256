// Draws TECSET's application icon into a hicolor icon theme folder: one PNG
// per size and one scalable SVG, all from the code that draws the icon in
// the program.
//   tecset-icons HICOLOR_DIR ICON_NAME SIZE...
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_icon.h"

namespace {

// The icon's own grid; the scalable icon keeps it as its view box.
constexpr int kGrid = 32;

bool makeFolder(const QString& folder) {
  if (QDir().mkpath(folder)) return true;
  std::fprintf(stderr, "tecset-icons: cannot make %s\n", qPrintable(folder));
  return false;
}

bool writePng(const QString& hicolor, const QString& name, int size) {
  const QString folder = QStringLiteral("%1/%2x%2/apps").arg(hicolor).arg(size);
  if (!makeFolder(folder)) return false;
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (tecset::appIconImage(size).save(path, "PNG")) return true;
  std::fprintf(stderr, "tecset-icons: cannot write %s\n", qPrintable(path));
  return false;
}

bool writeSvg(const QString& hicolor, const QString& name) {
  const QString folder = hicolor + QStringLiteral("/scalable/apps");
  if (!makeFolder(folder)) return false;
  QSvgGenerator svg;
  svg.setFileName(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
  svg.setSize(QSize(kGrid, kGrid));
  svg.setViewBox(QRect(0, 0, kGrid, kGrid));
  svg.setTitle(QStringLiteral("TECSET"));
  QPainter p;
  if (!p.begin(&svg)) {
    std::fprintf(stderr, "tecset-icons: cannot write %s\n", qPrintable(svg.fileName()));
    return false;
  }
  tecset::paintAppIcon(p);
  return p.end();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: tecset-icons HICOLOR_DIR ICON_NAME SIZE...\n", stderr);
    return 2;
  }
  const QString hicolor = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "tecset-icons: not a size: %s\n", argv[i]);
      return 2;
    }
    if (!writePng(hicolor, name, size)) return 1;
  }
  return writeSvg(hicolor, name) ? 0 : 1;
}
