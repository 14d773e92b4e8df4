/*
 * Loads a project without an editor window: the first function decodes the file, the second hands
 * its assets to the media store and blocks until they are usable. The wait runs a nested event
 * loop, so other queued events are handled before it returns.
 */
#include "app/command_project.h"

#include <exception>
#include <map>
#include <set>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "editor/saved_document.h"
#include "media/media_store.h"

namespace qf {

namespace {

// Opening the project's media (conversions included) may take this long.
constexpr int kOpenTimeoutMs = 120000;

}  // namespace

std::optional<Project> readProjectFile(const QString& path, QString* why) {
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        if (why) *why = "Couldn't read \u201C" + path + "\u201D.";
        return std::nullopt;
    }
    try {
        // Decoding reports bad content by throwing; the catch turns that into an empty result, so
        // callers handle one kind of failure.
        return SavedDocument::decode(*bytes).project;
    } catch (const std::exception&) {
        if (why) *why = "\u201C" + path + "\u201D is not a project file.";
        return std::nullopt;
    }
}

void openProjectMedia(MediaStore& media, const Project& project, bool forSound) {
    // A track ducks under another by the levels of that one's clips, read
    // from their waveforms: a sound export waits for those too.
    std::set<Uuid> levelled;
    if (forSound) {
        std::set<Uuid> duckedUnder;
        for (const Track& t : project.audioTracks)
            if (t.duckUnder) duckedUnder.insert(*t.duckUnder);
        // If music ducks under voice, the assets of the voice track's audio clips are collected,
        // not those of the music.
        for (const Clip& c : project.clips)
            if (c.kind == ClipKind::audio && c.assetID && duckedUnder.contains(c.trackID)) levelled.insert(*c.assetID);
    }
    bool restored = false;
    media.restore(project.assets.toVector(), [&restored](std::map<Uuid, std::string>) { restored = true; });
    QElapsedTimer clock;
    clock.start();
    auto ready = [&] {
        if (!restored) return false;
        // A still that is missing but no longer opening doesn't hold up the wait, so a failed
        // image can't use up the whole timeout.
        for (const MediaAsset& a : project.assets)
            if (a.kind == MediaKind::image && !media.still(a.id) && media.isOpening(a.id)) return false;
        for (const Uuid& id : levelled)
            if (media.waveformRunning(id)) return false;
        return true;
    };
    QEventLoop loop;
    while (!ready() && clock.elapsed() < kOpenTimeoutMs) {
        // Wakes the loop every 20 ms to test again; without it exec() would have nothing to end
        // it.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace qf
