#pragma once

// A small transport for previews that play a whole built timeline away from
// the editor (the export page): one player of the timeline's pictures,
// composed through the frame pipeline as the editor's are, and one sound
// stream on the same clock. It builds the composition itself from a project
// and the render inputs, at the size asked. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include <QSize>

#include "platform/av/player.h"
#include "playback/audio_stream.h"

namespace qf {

struct CompositionInputs;
struct Project;
class RenderContext;

class PreviewTransport {
public:
    // The default sound output (a silent one without a device), or the given stream.
    explicit PreviewTransport(std::unique_ptr<AudioStream> audio = nullptr);
    ~PreviewTransport();
    PreviewTransport(const PreviewTransport&) = delete;
    PreviewTransport& operator=(const PreviewTransport&) = delete;

    // Builds the project's pictures at `size` and its sound, and stands
    // paused at the start; false (and nothing loaded) when the project has
    // no picture to play.
    bool load(const Project& project, const CompositionInputs& inputs, QSize size);
    // Pauses and forgets the loaded timeline.
    void unload();
    bool isLoaded() const { return output_ != nullptr; }
    double duration() const { return duration_; }
    bool hasSound() const { return hasSound_; }

    // Shows the frame on screen at a time; `landed(true)` once it is made,
    // false when a later move came first.
    void seek(double seconds, std::function<void(bool)> landed);
    // Readies the sound (and the pictures after the paused one) for a start at a time.
    void prime(double seconds);
    // Picture and sound start together from a time, `lead` seconds from now
    // (after the output's latency); a sound that begins late takes the
    // picture with it.
    void start(double from, double lead);
    void pause();
    double currentTime() const;

    // The frame on screen now when it differs from the one handed out last; null otherwise.
    av::FramePtr newFrame();

    // Called on the main thread when playing reaches the end (paused there).
    std::function<void()> onPlayedToEnd;

    av::Player& player() { return *player_; }
    AudioStream& audio() { return *audio_; }

private:
    std::unique_ptr<AudioStream> audio_;
    std::unique_ptr<av::Player> player_;
    std::shared_ptr<RenderContext> context_;
    std::shared_ptr<av::PlayerItemVideoOutput> output_;
    std::unique_ptr<QObject> guard_;  // the sound's late-start answers ride on it
    bool hasSound_ = false;
    double duration_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace qf
