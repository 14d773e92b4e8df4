#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/av/media_file.h"
#include "platform/av/media_time.h"

namespace qf {

class WorkerPool;

// A composition asks the compositor for frames only where some track has
// media, so the composition builder lays this short video under every
// composition, stretched over the whole timeline. It ships inside the program
// and is loaded once per process; only its presence and duration matter.
namespace BaseVideo {

struct Loaded {
    std::shared_ptr<const av::MediaFile> asset;
    av::TrackInfo track;  // its first video track
    av::TimeRange range;  // that track's time range
};

// Guards `loaded`; hold it only to read or write it.
std::mutex& lock();
// The loaded base video; nothing until load() has finished successfully.
std::optional<Loaded>& loaded();

// Waits for the one loading of the process (started on first use, on that
// caller's pool, and never repeated) and stores its result into `loaded`
// under the lock. True when a base video is loaded.
bool load(WorkerPool& pool);

// Where the base video is kept on disk: "Base/Base.mp4" in the app data folder.
std::string filePath();

}  // namespace BaseVideo

}  // namespace qf
