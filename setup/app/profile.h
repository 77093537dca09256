// The per-user profile: one settings file in the user's configuration
// folder, "Local LUMO APPLICATION/KT246 REV D SETUP FOR TEC CONTROL.conf",
// which holds only the recent-file list.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace tecset {

inline constexpr char kProfileRoot[] = "Local LUMO APPLICATION";

// The profile's file and the settings over it.
QString profilePath();
std::unique_ptr<QSettings> openProfile();

// Qt's own dialogs keep their state (the file dialog's history and last
// folder) in the user scope of QSettings, which the program has no use for:
// from here on that scope points where no file can be made, so they store
// nothing. The profile is not affected; it names its file itself.
void keepToolkitSettingsOff();

}  // namespace tecset
