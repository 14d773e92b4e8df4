#pragma once

// Replacing a small file (a project, a recovery copy, the settings) in one
// step, so that nothing but a complete new file ever takes the old one's
// place.

#include <QByteArray>
#include <QString>

namespace qf {

// Writes `bytes` under a temporary name beside `path` (a locked part file,
// see part_file.h) and moves it over `path` once every byte is written and on
// the disk; part files of `path` that killed writes left go afterwards. False when any part of
// that fails (a full disk, a limit on file sizes, a folder that refuses):
// the file at `path` is then left exactly as it was and `error`, when given,
// says why.
bool replaceFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace qf
