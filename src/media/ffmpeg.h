#pragma once

// The ffmpeg program, run as an outside program to make playable copies of
// files our decoder cannot read, and the decode tests that judge a file.

#include <optional>
#include <string>

#include <QString>
#include <QStringList>

#include "media/media_store.h"

namespace qf {

struct FFmpeg {
    // Where ffmpeg is looked for, in order: beside our own program, then the
    // usual install folders. Tests put their own list in place.
    static QStringList candidates();
    static void setCandidatesForTesting(std::optional<QStringList> candidates);
    // The first candidate that is an executable file; none when ffmpeg is not
    // installed. Looks again on every call.
    static std::optional<QString> binary();
    // "Converted" in the app data folder, created when missing.
    static QString cacheDir();

    // Arguments every run starts with. Reading only local files keeps a
    // crafted source from making ffmpeg open other files or addresses.
    static QStringList fixedArguments();

    // Runs the program with the fixed arguments and `arguments`, without a
    // shell, its output thrown away. True when it exited with status 0. It is
    // killed, and counts as failed, when `cancel` is set or when the file it
    // writes (its last argument) has not grown for `stallSeconds`.
    static bool run(const QString& program, const QStringList& arguments, const CancelToken& cancel = {});
    static double stallSeconds;  // generous: a slow encode still writes every few seconds

    // Tries stream copies, a sound re-encode and picture re-encodes until the
    // result probes and decodes; the copy's path, or none. Two conversions of
    // one source never run at once: the second waits and converts anew.
    // Blocking; call off the main thread.
    static std::optional<std::string> makePlayable(const std::string& source, const CancelToken& cancel = {});
    // Where makePlayable puts the copy of `source`.
    static QString outputFor(const std::string& source);
    // Removes from the Converted folder the private files of conversions
    // that never finished (the app was killed during one), never one that a
    // conversion in this or another running copy still writes. Gives how
    // many went. Blocking; call off the main thread.
    static int sweepLeftovers();

    // True when the file's first video (sound) track decodes a picture in its
    // first 2 s (a sound block in its first 1 s), or when it has no such track.
    static bool videoDecodes(const std::string& path);
    static bool soundPlays(const std::string& path);
};

}  // namespace qf
