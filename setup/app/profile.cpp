#include "profile.h"

#include <QStandardPaths>

#include "resources.h"

namespace tecset {

namespace {
// Below a device, not a folder: no folder can be made there, by anyone.
const char kNowhere[] = "/dev/null/nowhere";
}  // namespace

QString profilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
         QString::fromLatin1(kProfileRoot) + QLatin1Char('/') + loadString(ids::kAppName) + QStringLiteral(".conf");
}

std::unique_ptr<QSettings> openProfile() {
  return std::make_unique<QSettings>(profilePath(), QSettings::IniFormat);
}

void keepToolkitSettingsOff() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kNowhere));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kNowhere));
}

}  // namespace tecset
