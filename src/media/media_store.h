#pragma once

// The runtime side of one tab's media library: which media files are open,
// their file stamps, the scrub-frame cache, and the callbacks that tell the
// editor when background media work has finished. The project's `assets`
// list is the library itself; this store only holds what was opened from it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/media_asset.h"
#include "platform/core/json_coding.h"
#include "platform/core/uuid.h"

namespace qf {

// What identifies one version of a file on disk.
struct FileStamp {
    std::int64_t size = 0;
    double modified = 0;          // seconds since the Unix epoch
    std::uint64_t fileNumber = 0;  // inode
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One opened media file.
struct MediaRuntime {
    MediaAsset asset;
    bool hasVideoTrack = false;
    bool hasAudioTrack = false;
    int orientation = 1;  // 1…8, the image-orientation standard
    int naturalWidth = 0;
    int naturalHeight = 0;
    FileStamp stamp;
};

// The low-resolution pictures that scrubbing composes frames from; filled by
// the thumbnail work of the store.
class ScrubCache {
public:
    virtual ~ScrubCache() = default;
};

class MediaStore {
public:
    MediaStore();
    virtual ~MediaStore();
    MediaStore(const MediaStore&) = delete;
    MediaStore& operator=(const MediaStore&) = delete;

    // The opened files, by asset id.
    std::map<Uuid, MediaRuntime> runtimes;

    // Marks the assets not yet open as being opened, so nothing shows them as
    // missing until `restore` has run.
    virtual void expect(const std::vector<MediaAsset>& assets);
    // Opens every asset; `done` receives, by asset id, the path of the new
    // playable copy of each asset that had to be converted. Assets that cannot
    // be opened are left out. `done` runs on the main thread.
    virtual void restore(const std::vector<MediaAsset>& assets,
                         std::function<void(std::map<Uuid, std::string>)> done);
    // By asset id, the new stamp of every asset whose file changed since it was
    // opened; empty when none did.
    virtual std::map<Uuid, FileStamp> changedOnDisk(const std::vector<MediaAsset>& assets) const;
    // Starts, once per asset, rendering its sound reversed.
    virtual void prepareReversedAudio(const Uuid& assetID);
    // The file of the asset's opened media when it is open with sound.
    virtual std::optional<std::string> soundURL(const Uuid& assetID) const;
    // True while an expected asset has not been opened yet.
    bool isOpening(const Uuid& assetID) const { return opening_.contains(assetID); }

    ScrubCache& scrubCache() { return *scrubCache_; }

    // Called on the main thread when a still picture of a library item was
    // loaded, a reversed sound finished, or an enhanced sound finished.
    std::function<void()> onStillLoaded;
    std::function<void()> onReverseReady;
    std::function<void()> onEnhanceReady;

    // The stamp of the file at `path` now, or none when nothing is there.
    static std::optional<FileStamp> stampOf(const std::string& path);
    // A small record that finds the file at `path` again (its path and file
    // number); none when nothing is there.
    static std::optional<json::Bytes> makeBookmark(const std::string& path);

protected:
    std::set<Uuid> opening_;
    std::set<Uuid> reversing_;
    std::unique_ptr<ScrubCache> scrubCache_;
};

}  // namespace qf
