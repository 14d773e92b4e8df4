#pragma once

// Writes one movie or sound file from a built timeline: its frames made
// ahead by the timeline's frame pipeline (the encoder only ever waits for
// the next one) and its sound mixed by the audio-mix reader, encoded and
// written through the media layer's writer. Each stream is
// pumped on its own serial queue ("quillframe.export." + the stream's index:
// 0 for the picture, or the sound of a WAV file; 1 for a movie's sound).
//
// Nothing that was at the destination is lost to a failed or cancelled
// export: the file is written under a temporary name beside it and moved
// into place only once it is complete.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QSize>

#include "export/export_error.h"
#include "export/export_settings.h"
#include "platform/av/media_writer.h"
#include "render/composition/composition_builder.h"
#include "source/render_context.h"

namespace qf {

class ExportJob {
public:
    // How far the file has got (0…1): what is written, what its encoders
    // have been handed (the same where nothing is held back), and what has
    // been rendered for them (handed over, or converted and waiting).
    using Progress = std::function<void(double written, double handedOver, double rendered)>;
    // Nothing: the file was written completely; otherwise why not
    // (`isCancelled()` for a cancel).
    using Completion = std::function<void(std::optional<ExportError>)>;

    // Sets up the file's streams. Throws ExportError: code 2 when the
    // pictures cannot be rendered, 3 when the encoder refuses the size (or
    // an HDR export finds no 10-bit HEVC encoder), 4 when there is nothing
    // to write, and the writer's own failure when the file can't be made.
    ExportJob(BuiltTimeline built, const ExportSettings& settings, QSize size, double fps, std::string url,
              double gainDB, std::optional<double> limitDB, std::shared_ptr<RenderContext> context = nullptr);
    // Cancels a transfer still running; its pumps end on their own. A job
    // never run closes and removes the file it opened.
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Starts the transfer and returns at once. `progress` gets 0…1 from the
    // first stream's queue, at most once per 0.5 % of what is written;
    // `completion` runs once, off the main thread.
    void run(Progress progress, Completion completion);

    // Stops the transfer: the partial file is removed and the completion
    // reports a cancel. Safe from any thread.
    void cancel();
    bool isCancelled() const;

    bool hasPicture() const;
    bool hasSound() const;
    // Whether the pictures are HLG (written as HEVC Main10 or ProRes).
    bool hdr() const;
    // Whether the sound passes through the gain and limiter.
    bool processing() const;
    const std::string& url() const;
    // The temporary file the job writes before it is moved to `url`.
    const std::string& partialPath() const;

    // The encoder the pictures of an export of `settings` are coded with:
    // HDR pictures are coded with HEVC whatever codec is asked for, ProRes aside.
    static av::VideoEncoding::Codec pictureCodec(const ExportSettings& settings, bool hdr = false);
    // How the pictures of an export of `settings` at `size` are encoded.
    static av::VideoEncoding pictureEncoding(const ExportSettings& settings, QSize size, double fps,
                                             const av::VideoComposition& composition);

    // Progress is reported when it has advanced by this much.
    static constexpr double kProgressStep = 0.005;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The temporary name a file is written under before it replaces `target`:
// hidden, in the same folder (so the final move is a rename), unique.
std::string partialPathFor(const std::string& target);

// What is wrong with the folder of `target` when a file could not be made
// there, said so that the user knows what to do: gone, or not writable.
// Nothing when the folder looks fine (then the writer's own reason stands).
std::optional<std::string> folderProblem(const std::string& target);

}  // namespace qf
