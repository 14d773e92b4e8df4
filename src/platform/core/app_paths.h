#pragma once

#include <QString>

namespace qf {

// "$XDG_DATA_HOME/Quillframe" (default ~/.local/share/Quillframe), created on
// demand. Every cache and recovery folder lives below it.
QString appDataDir();
// A sub-folder of the app data folder, created on demand.
QString appDataSubdir(const QString& name);
// "$XDG_CONFIG_HOME/Quillframe" (default ~/.config/Quillframe), created on demand.
QString appConfigDir();

// The desktop's base folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME, or their
// defaults under the home folder), not created.
QString xdgDataHome();
QString xdgConfigHome();

// Tests redirect both folders here; an empty path restores the environment's.
void setAppDataDirForTesting(const QString& path);
void setAppConfigDirForTesting(const QString& path);

}  // namespace qf
