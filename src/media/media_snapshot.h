#pragma once

// A still copy of what a build of one project reads of a media store: the
// opened files, the stills and sound files of the project's assets, and the
// waveforms when some track ducks. Made on the main thread by
// `MediaStore::snapshot`, then read by one thread at a time (a worker
// preparing a rebuild) while the store goes on changing. Sound the build asks
// for that is not made yet is noted, and `passOnRequests` asks the store for
// it back on the main thread, as a build on the store itself would have.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "media/media_reads.h"
#include "media/media_store.h"

namespace qf {

class RenderContext;

class MediaSnapshot final : public MediaReads {
public:
    // Use MediaStore::snapshot.
    MediaSnapshot(MediaStore& store, const Project& project);

    const std::map<Uuid, MediaRuntime>& runtimes() const override { return runtimes_; }
    av::FramePtr still(const std::optional<Uuid>& assetID) const override;
    std::optional<std::string> soundURL(const Uuid& assetID) const override;
    std::optional<OpenedSound> reversedAudio(const Uuid& assetID) override;
    std::optional<std::vector<OpenedSound>> enhancedAudio(const Uuid& assetID) override;
    const Waveform* waveform(const Clip& clip) override;

    // The store's render caches, kept alive with the snapshot.
    RenderContext& renderContext() const { return *context_; }

    // On the main thread, once the build that read this snapshot has ended:
    // starts the reversed and enhanced sound it asked for and did not find.
    void passOnRequests();

private:
    QPointer<MediaStore> store_;  // looked at on the main thread only
    std::shared_ptr<RenderContext> context_;
    std::map<Uuid, MediaRuntime> runtimes_;
    std::map<Uuid, av::FramePtr> stills_;
    std::map<Uuid, std::string> soundURLs_;
    std::map<std::pair<Uuid, bool>, Waveform> waveforms_;  // by asset and reversal
    std::set<Uuid> wantsReversed_;
    std::set<Uuid> wantsEnhanced_;
};

}  // namespace qf
