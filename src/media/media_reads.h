#pragma once

// What a build of the edit reads of a tab's opened media: the opened files,
// the decoded stills, the prepared sound and the waveforms ducking listens
// to. The media store answers for the main thread; a snapshot of it answers
// for a build on a worker, where the store must not be touched.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "media/waveform.h"
#include "platform/av/video_frame.h"
#include "platform/core/uuid.h"

namespace qf {

struct Clip;
struct MediaRuntime;
struct OpenedSound;

class MediaReads {
public:
    virtual ~MediaReads() = default;

    // The opened files, by asset id.
    virtual const std::map<Uuid, MediaRuntime>& runtimes() const = 0;
    // The decoded still of an image asset.
    virtual av::FramePtr still(const std::optional<Uuid>& assetID) const = 0;
    // The file of the asset's opened media when it is open with sound.
    virtual std::optional<std::string> soundURL(const Uuid& assetID) const = 0;
    // The asset's reversed sound (voice stems) when made; asking for one not
    // made yet starts making it.
    virtual std::optional<OpenedSound> reversedAudio(const Uuid& assetID) = 0;
    virtual std::optional<std::vector<OpenedSound>> enhancedAudio(const Uuid& assetID) = 0;
    // The waveform to measure for a clip (back to front for a reversed clip).
    virtual const Waveform* waveform(const Clip& clip) = 0;

protected:
    MediaReads() = default;
    MediaReads(const MediaReads&) = default;
    MediaReads& operator=(const MediaReads&) = default;
};

}  // namespace qf
