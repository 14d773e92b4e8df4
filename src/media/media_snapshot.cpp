/*
 * Fills its maps once, in the constructor, through the store's own getters, and afterwards answers
 * reads from those copies alone. An entry the store could not give is simply absent and reads as
 * none. The two request sets are the only state that reading changes, and they stay here until
 * `passOnRequests` empties them into the store.
 */
#include "media/media_snapshot.h"

#include <algorithm>

#include "model/clip.h"
#include "model/project.h"

namespace qf {

// Copied runtimes still share the opened files and the lazily made grabbers with the store's, so
// the lock inside `MediaRuntime` guards those between threads.
MediaSnapshot::MediaSnapshot(MediaStore& store, const Project& project)
    : store_(&store), context_(store.renderContext_), runtimes_(store.runtimes_) {
    for (const MediaAsset& asset : project.assets.get()) {
        if (auto still = store.still(asset.id)) stills_.emplace(asset.id, std::move(still));
        if (auto url = store.soundURL(asset.id)) soundURLs_.emplace(asset.id, std::move(*url));
    }
    // Only ducking measures sound; the waveforms are copied for it alone.
    const bool ducking = std::any_of(project.audioTracks.begin(), project.audioTracks.end(),
                                     [](const Track& t) { return t.duckUnder.has_value(); });
    if (!ducking) return;
    for (const Clip& clip : project.clips) {
        if (clip.kind != ClipKind::audio || !clip.assetID) continue;
        // An asset played both ways gets two entries; ten forward cuts of it share one, copied
        // once.
        const std::pair key{*clip.assetID, clip.reversed.value_or(false)};
        if (waveforms_.contains(key)) continue;
        if (const Waveform* w = store.waveform(clip)) waveforms_.emplace(key, *w);
    }
}

std::shared_ptr<MediaSnapshot> MediaStore::snapshot(const Project& project) {
    return std::make_shared<MediaSnapshot>(*this, project);
}

av::FramePtr MediaSnapshot::still(const std::optional<Uuid>& assetID) const {
    if (!assetID) return nullptr;
    auto it = stills_.find(*assetID);
    return it == stills_.end() ? nullptr : it->second;
}

std::optional<std::string> MediaSnapshot::soundURL(const Uuid& assetID) const {
    auto it = soundURLs_.find(assetID);
    if (it == soundURLs_.end()) return std::nullopt;
    return it->second;
}

std::optional<OpenedSound> MediaSnapshot::reversedAudio(const Uuid& assetID) {
    auto it = runtimes_.find(assetID);
    if (it != runtimes_.end() && it->second.reversedAudio) return it->second.reversedAudio;
    wantsReversed_.insert(assetID);
    return std::nullopt;
}

std::optional<std::vector<OpenedSound>> MediaSnapshot::enhancedAudio(const Uuid& assetID) {
    auto it = runtimes_.find(assetID);
    if (it != runtimes_.end() && it->second.enhancedAudio) return it->second.enhancedAudio;
    wantsEnhanced_.insert(assetID);
    return std::nullopt;
}

const Waveform* MediaSnapshot::waveform(const Clip& clip) {
    if (!clip.assetID) return nullptr;
    auto it = waveforms_.find({*clip.assetID, clip.reversed.value_or(false)});
    // Points into the snapshot's own map, which nothing changes after construction, so it holds as
    // long as the snapshot does.
    return it == waveforms_.end() ? nullptr : &it->second;
}

void MediaSnapshot::passOnRequests() {
    // The pointer is null once the store is destroyed; the requests are then just dropped.
    if (store_) {
        for (const Uuid& id : wantsReversed_) store_->prepareReversedAudio(id);
        for (const Uuid& id : wantsEnhanced_) store_->prepareEnhancedAudio(id);
    }
    // Emptied either way, so a second call does not ask again.
    wantsReversed_.clear();
    wantsEnhanced_.clear();
}

}  // namespace qf
