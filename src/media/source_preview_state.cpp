/*
 * Shows a library item at the pointer's time, taking a cached scrub picture through the engine
 * when it can and otherwise asking the store for a sharp frame. Both hover and want leave their
 * time in wanted_, and fetch turns it into one request at a time. Each answer for the asset still
 * shown publishes its picture and starts the next wanted time.
 */
#include "media/source_preview_state.h"

#include <QPointer>

#include "media/media_store.h"

namespace qf {

void PreviewScreen::showStill(const av::FramePtr& picture, int, double) {
    if (picture) stillShowing = true;
}

void SourcePreviewState::setCurrent(std::optional<Current> current) {
    current_ = std::move(current);
    emit currentChanged();
}

void SourcePreviewState::hover(const MediaAsset& asset, double time, MediaStore& media) {
    if (engine && engine->timelineDuration() > 0) {
        auto runtime = media.runtimes().find(asset.id);
        if (runtime != media.runtimes().end()) {
            if (av::FramePtr frame = media.scrubCache().image(asset.id, time)) {
                engine->showStill(frame, runtime->second.orientation, time);
                drawing_ = true;
                wanted_.reset();
                setCurrent(Current{.asset = asset, .time = time});
                return;
            }
        }
    }
    if (current_ && current_->asset.id == asset.id) {
        // Moving a copy keeps the image already fetched, so the last sharp frame stays up until
        // the new one arrives.
        Current moved = *current_;
        moved.time = time;
        setCurrent(std::move(moved));
    } else {
        setCurrent(Current{.asset = asset, .time = time});
    }
    wanted_ = time;
    fetch(asset, media);
}

void SourcePreviewState::want(const MediaAsset& asset, double time, MediaStore& media) {
    wanted_ = time;
    fetch(asset, media);
}

void SourcePreviewState::fetch(const MediaAsset& asset, MediaStore& media) {
    if (fetching_ || !wanted_) return;
    const double time = *wanted_;
    // Emptied before the request, so whatever is found here at the answer was asked for meanwhile.
    // If 1.2 and 1.4 are wanted while 1.0 loads, only 1.4 is loaded next.
    wanted_.reset();
    fetching_ = true;
    QPointer<SourcePreviewState> weak(this);
    QPointer<MediaStore> store(&media);
    // The store answers every request, with no picture when none could be
    // made, so a failed frame never leaves the preview waiting for ever.
    media.viewerFrame(asset.id, time, false, [weak, store, asset](av::FramePtr picture) {
        if (!weak) return;
        SourcePreviewState& s = *weak;
        // Must be reset before the fetch below, which returns at once while it is set.
        s.fetching_ = false;
        if (!s.current_ || s.current_->asset.id != asset.id) return;
        if (picture) {
            Current shown = *s.current_;
            shown.image = std::move(picture);
            s.setCurrent(std::move(shown));
        }
        if (store) s.fetch(asset, *store);
    });
}

void SourcePreviewState::clear() {
    wanted_.reset();
    if (drawing_) {
        drawing_ = false;
        if (engine && engine->stillShowing) {
            engine->stillShowing = false;
            engine->endScrubFrames();
            engine->restorePlayerFrame = true;
        }
    }
    if (current_) {
        current_.reset();
        emit currentChanged();
    }
}

}  // namespace qf
