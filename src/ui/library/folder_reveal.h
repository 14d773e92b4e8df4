#pragma once

// "Show in Folder": asks the desktop's file manager to show an item selected
// in its folder (the freedesktop FileManager1 ShowItems call on the session
// bus); when no file manager answers, opens the folder that holds the item.
// No shell is involved, so a path is only ever a path.

#include <functional>

#include <QString>
#include <QUrl>

namespace qf::library {

// The folder opened when no file manager shows the item: the one holding it.
QUrl holdingFolder(const QString& path);

// Returns at once; the answer of the file manager is awaited on the bus.
// `openFolder` opens a folder URL (none: the desktop's default handler).
void showInFolder(const QString& path, std::function<void(const QUrl&)> openFolder = {});

}  // namespace qf::library
