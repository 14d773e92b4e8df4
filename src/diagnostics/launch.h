#pragma once

// The hand-over from the shell's launch modes to the developer modes.

#include <QString>
#include <QStringList>

namespace qf::diagnostics {

// Starts the developer mode the arguments ask for on the main loop; false
// when they ask for none. Installed into the shell's launch modes.
bool startSelfTestMode(const QStringList& arguments);
bool startFormatCheckMode(const QStringList& arguments);

// From the start of a developer mode the process keeps its settings, data
// and caches in a fresh temporary folder, removed when the process ends, so
// a run (or a crash in one) never changes the tester's own.
void usePrivateSettings();
QString privateSettingsFolder();

// Removes the private folder and ends the process with `status`, without
// the application's quit path.
[[noreturn]] void endProcess(int status);

// Removes a work folder of the out folder. A symbolic link is removed as a
// link: nothing outside the folder is ever followed into.
bool removeWorkFolder(const QString& path);

}  // namespace qf::diagnostics
