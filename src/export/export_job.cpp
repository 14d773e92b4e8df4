#include "export/export_job.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <unistd.h>

#include "export/limited_sound.h"
#include "platform/av/audio_mix_reader.h"
#include "platform/av/media_writer.h"
#include "platform/core/part_file.h"
#include "platform/core/serial_queue.h"
#include "platform/core/uuid.h"
#include "platform/core/stage_threads.h"
#include "platform/core/worker_pool.h"
#include "render/compositor/frame_pipeline.h"
#include "render/compositor/upscaler.h"

namespace qf {

namespace {

// Converted pictures may wait for the encoder up to this much memory (and
// this many frames): rendering runs ahead where it is quick, so that the
// encoder keeps going where it is slow (two sources decoding at a dissolve,
// a reader opening at a cut).
constexpr std::size_t kRenderedAheadBytes = std::size_t{160} << 20;
constexpr long long kMostRenderedAhead = 48;
// The frames being decoded and composed may hold this much together (a
// frame: its picture and one decoded picture of each source it draws).
// Frames are wanted no faster than the encoder takes them, and those
// ready wait above: five 4K frames of a 4K source keep three composing,
// where the viewer's budget would keep eight in flight, over 500 MB.
constexpr std::size_t kInFlightBytes = std::size_t{320} << 20;

constexpr const char* kRenderingSetUp = "Couldn't set up video rendering.";
constexpr const char* kEncoderRefused = "This resolution isn't supported by the encoder.";
constexpr const char* kNothingToExport = "Nothing to export.";

ExportError writeFailure(std::string why) {
    // The writer's own words for a failed write say what this message says.
    const std::string_view same = "the file couldn't be written: ";
    if (why.starts_with(same)) why.erase(0, same.size());
    return {"Quillframe", ExportError::kWriteFailed, "The file couldn't be written (" + why + ")."};
}

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Removes from the folder of `target` the partial files that exports killed
// before they finished left there; those of exports still running, in this
// copy of the program or another, stay.
void sweepLeftoverParts(const std::string& target) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    sweepStaleParts(folder.empty() ? std::string(".") : folder.string());
}

}  // namespace

std::optional<std::string> folderProblem(const std::string& target) {
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (folder.empty()) folder = ".";
    std::string name = std::filesystem::absolute(folder).lexically_normal().filename().string();
    if (name.empty()) name = folder.string();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return "The folder \u201C" + name + "\u201D can't be found. Choose another folder and export again.";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "The folder \u201C" + name + "\u201D can't be written to. Choose another folder and export again.";
    return std::nullopt;
}

std::string partialPathFor(const std::string& target) {
    const std::filesystem::path path(target);
    const std::string name = "." + path.filename().string() + ".part-" + Uuid::random().toString().substr(0, 8);
    return (path.parent_path() / name).string();
}

struct ExportJob::State : std::enable_shared_from_this<ExportJob::State> {
    BuiltTimeline built;
    ExportSettings settings;
    QSize size;
    std::string url;
    std::string partial;
    std::unique_ptr<PartFile> held;  // locks `partial` while this job may still write it
    double duration = 0;
    bool hdr = false;
    bool picture = false;
    bool sound = false;
    LimitedSound limited{0, std::nullopt};

    std::unique_ptr<av::MediaWriter> writer;
    std::unique_ptr<FramePipeline> pipeline;
    std::shared_ptr<RenderContext> context;
    std::unique_ptr<SerialQueue> queues[2];

    std::atomic<bool> cancelled{false};
    std::atomic<int> running{0};
    std::atomic<bool> started{false};
    std::mutex failureLock;
    std::optional<ExportError> failure;
    Progress progress;
    Completion completion;

    void fail(ExportError error) {
        {
            std::lock_guard hold(failureLock);
            if (!failure) failure = std::move(error);
        }
        // One stream failing ends the other too.
        stopPumps = true;
    }
    std::atomic<bool> stopPumps{false};
    bool shouldStop() const { return cancelled.load() || stopPumps.load(); }

    // The first stream reports how far the file has got: the seconds
    // written, those handed to the encoder, and those rendered for it.
    void report(double written, double handedOver, double rendered, double& last) {
        const double t = written / std::max(duration, 0.001);
        if (t - last >= kProgressStep) {
            last = t;
            const double handed = std::max(handedOver / std::max(duration, 0.001), t);
            const double ready = std::max(rendered / std::max(duration, 0.001), handed);
            if (progress) progress(std::min(t, 1.0), std::min(handed, 1.0), std::min(ready, 1.0));
        }
    }

    void pumpPictures(bool reportsProgress);
    void pumpSound(bool reportsProgress);
    void pairDone();
    void finishUp();
};

void ExportJob::State::pumpPictures(bool reportsProgress) {
    const av::VideoComposition& video = *built.videoComposition;
    const double frameSeconds = video.frameSeconds();
    const auto frames = static_cast<long long>(std::ceil(duration / frameSeconds - 1e-9));

    // The pipeline is kept full, so decoding and composing of the next
    // frames go on while this one is encoded; the encoder is the only stage
    // that waits on anything, and only for the frame it needs next. Each
    // frame is converted to the encoder's format where it was composed,
    // beside the others, so this thread has only the encoding to do.
    struct Converted {
        bool rendered = false;
        av::EncoderPicture picture;
        std::string error;
    };
    struct Ready {
        bool answered = false;  // false: the frame failed or was cancelled
        std::shared_ptr<Converted> converted;
    };
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Ready> ready;
    // Frames asked for and not yet taken by the encoder: those in the
    // pipeline (which bounds itself) and those converted and waiting.
    const std::size_t pictureBytes = std::max<std::size_t>(writer->pictureBytes(), 1);
    const long long ahead = pipeline->capacity() +
                            std::min(kMostRenderedAhead, static_cast<long long>(kRenderedAheadBytes / pictureBytes));
    long long issued = 0;
    auto timeOf = [&](long long n) { return video.frameTime(n); };
    auto ask = [&](long long n) {
        auto converted = std::make_shared<Converted>();
        auto convert = [w = writer.get(), converted](const ComposedFrame& composed) {
            if (composed.frame.empty()) return;
            converted->rendered = true;
            converted->picture = w->convert(composed.frame, &converted->error);
        };
        // The encoder takes the converted picture; the composed one goes here.
        auto done = [&, converted](std::optional<ComposedFrame> frame) {
            std::lock_guard hold(lock);
            ready.push_back({frame.has_value(), converted});
            arrived.notify_all();
        };
        return pipeline->request(timeOf(n), std::move(done), nullptr, std::move(convert));
    };

    double last = -1;
    for (long long next = 0; next < frames && !shouldStop(); ++next) {
        while (issued < frames && issued - next < ahead && ask(issued)) ++issued;
        Ready frame;
        std::size_t waiting = 0;  // rendered after it, waiting for the encoder
        {
            std::unique_lock hold(lock);
            arrived.wait(hold, [&] { return !ready.empty(); });
            frame = std::move(ready.front());
            ready.pop_front();
            waiting = ready.size();
        }
        if (shouldStop()) break;
        if (!frame.answered || !frame.converted->rendered) {
            fail({"Quillframe", ExportError::kReadFailed, "A frame of the timeline couldn't be rendered."});
            break;
        }
        std::string why = frame.converted->error;
        if (!frame.converted->picture.frame || !writer->appendConverted(frame.converted->picture, &why)) {
            fail(writeFailure(why));
            break;
        }
        frame = {};
        // How far the file has got: the pictures written, not those handed
        // over. The encoder holds a second or two of them, which it codes
        // while finishing; reported as handed over, the export would read
        // as all but done while it still had them to code. Those handed
        // over go with it (the encoder has begun on the pictures it holds),
        // and those rendered for it (decoded, composed and converted).
        if (reportsProgress)
            report(timeOf(writer->encodedPictures()), timeOf(next + 1),
                   timeOf(next + 1 + static_cast<long long>(waiting)), last);
    }
    // Every frame asked for is answered exactly once, also when cancelled:
    // wait for the answers still out before the callbacks' state goes.
    pipeline->cancel();
    pipeline->drain();
}

void ExportJob::State::pumpSound(bool reportsProgress) {
    std::string why;
    auto reader = av::AudioMixReader::open(built.composition, built.audioMix, av::TimeRange{0, duration}, {}, &why);
    if (!reader) {
        // A movie is never finished without the sound the timeline has.
        fail({"Quillframe", ExportError::kReadFailed, "The sound of the timeline couldn't be read."});
        return;
    }
    av::AudioBuffer buffer;
    double last = -1;
    auto write = [&](const float* samples, std::size_t count) {
        if (count == 0) return true;
        if (writer->appendAudio(samples, static_cast<int>(count / 2), &why)) return true;
        fail(writeFailure(why));
        return false;
    };
    auto pass = [&](const float* samples, int frames) {
        if (!limited.processing()) return write(samples, static_cast<std::size_t>(frames) * 2);
        const std::vector<float> out = limited.process(samples, frames);
        return write(out.data(), out.size());
    };
    long long frames = 0;
    while (!shouldStop() && reader->next(buffer)) {
        if (!pass(buffer.floats(), buffer.frames)) return;
        frames += buffer.frames;
        if (reportsProgress) {
            const double reached = buffer.pts + static_cast<double>(buffer.frames) / av::AudioMixReader::kSampleRate;
            report(reached, reached, reached, last);
        }
    }
    if (shouldStop()) {
        reader->cancel();
        return;
    }
    if (reader->status() == av::ReaderStatus::failed) {
        fail({"Quillframe", ExportError::kReadFailed, "The sound of the timeline couldn't be read."});
        return;
    }
    // The mix ends with the last sound it places; the file's sound lasts as
    // long as the export (pictures or muted clips after the last sound).
    const long long owed = std::llround(duration * av::AudioMixReader::kSampleRate) - frames;
    if (owed > 0) {
        constexpr int kChunk = 4096;
        const std::vector<float> silence(static_cast<std::size_t>(kChunk) * 2, 0.0f);
        for (long long left = owed; left > 0 && !shouldStop(); left -= kChunk)
            if (!pass(silence.data(), static_cast<int>(std::min<long long>(left, kChunk)))) return;
        if (shouldStop()) return;
    }
    const std::vector<float> rest = limited.tail();
    write(rest.data(), rest.size());
}

void ExportJob::State::pairDone() {
    if (--running > 0) return;
    // The queues' own jobs end here; the finishing step runs apart from them.
    auto self = shared_from_this();
    backgroundWork().async([self] { self->finishUp(); });
}

void ExportJob::State::finishUp() {
    std::optional<ExportError> outcome;
    if (cancelled) {
        outcome = ExportError::cancelled();
    } else {
        std::lock_guard hold(failureLock);
        outcome = failure;
    }
    if (!outcome) {
        std::string why;
        if (!writer->finish(&why)) outcome = writeFailure(why);
    }
    // A finished file is complete and closed: the encoders' threads and
    // buffers (tens of milliseconds to let go) go after the answer.
    std::unique_ptr<av::MediaWriter> closed = std::move(writer);
    if (outcome) closed.reset();
    pipeline.reset();
    if (picture && context) context->cache<Upscaler>().purge();
    if (!outcome && cancelled) outcome = ExportError::cancelled();
    if (!outcome) {
        // Only a complete file takes the destination's name.
        std::error_code error;
        std::filesystem::rename(partial, url, error);
        if (error) outcome = writeFailure(error.message());
    }
    if (outcome) removeQuietly(partial);
    held.reset();
    if (auto done = std::exchange(completion, nullptr)) done(outcome);
    progress = nullptr;
    closed.reset();
}

av::VideoEncoding::Codec ExportJob::pictureCodec(const ExportSettings& settings, bool hdr) {
    return settings.codec == ExportSettings::Codec::proRes ? av::VideoEncoding::Codec::proRes
           : (settings.codec == ExportSettings::Codec::hevc || hdr) ? av::VideoEncoding::Codec::hevc
                                                                    : av::VideoEncoding::Codec::h264;
}

av::VideoEncoding ExportJob::pictureEncoding(const ExportSettings& settings, QSize size, double fps,
                                            const av::VideoComposition& composition) {
    const bool hdr = composition.color.transfer == av::TransferFunction::hlg;
    av::VideoEncoding v;
    v.codec = pictureCodec(settings, hdr);
    v.width = size.width();
    v.height = size.height();
    v.frameNumerator = composition.frameDuration.value;
    v.frameDenominator = composition.frameDuration.timescale;
    v.bitRate = settings.videoBitrate(size, fps);
    v.keyFrameInterval = ExportSettings::keyFrameInterval(fps);
    v.hdr = hdr;
    return v;
}

ExportJob::ExportJob(BuiltTimeline built, const ExportSettings& settings, QSize size, double fps, std::string url,
                     double gainDB, std::optional<double> limitDB, std::shared_ptr<RenderContext> context)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.built = std::move(built);
    s.settings = settings;
    s.size = size;
    s.url = std::move(url);
    // What killed exports left in the folder goes first; files other
    // running exports hold stay.
    sweepLeftoverParts(s.url);
    s.held = PartFile::create(s.url);
    // A folder that refuses the file is told by the writer below.
    s.partial = s.held ? s.held->path() : partialPathFor(s.url);
    s.duration = s.built.duration;
    s.context = std::move(context);

    const bool wav = settings.format == ExportSettings::Format::wav;
    const bool proRes = settings.codec == ExportSettings::Codec::proRes;

    std::optional<av::VideoEncoding> video;
    if (!wav) {
        const auto& composition = s.built.videoComposition;
        if (!composition || !composition->frameDuration.isValid() || size.width() < 2 || size.height() < 2)
            throw ExportError{"Quillframe", ExportError::kRenderingSetUp, kRenderingSetUp};
        const av::VideoEncoding v = pictureEncoding(settings, size, fps, *composition);
        s.hdr = v.hdr;
        // HLG pictures need the 10-bit HEVC encoder; without it the export
        // cannot be made at all.
        if (v.hdr && v.codec == av::VideoEncoding::Codec::hevc && !av::MediaWriter::hevcTakesTenBit())
            throw ExportError{"Quillframe", ExportError::kEncoderRefused, kEncoderRefused};
        video = v;
        s.picture = true;
    }
    std::optional<av::AudioEncoding> audio;
    if (s.built.hasAudio && s.built.composition) {
        av::AudioEncoding a;
        a.codec = (wav || proRes) ? av::AudioEncoding::Codec::pcm24 : av::AudioEncoding::Codec::aac;
        a.bitRate = settings.audioBitrate();
        audio = a;
        s.sound = true;
        s.limited = LimitedSound(gainDB, limitDB);
    }
    if (!video && !audio) throw ExportError{"Quillframe", ExportError::kNothingToExport, kNothingToExport};

    std::string why;
    bool refused = false;
    const av::Container container = wav ? av::Container::wav : proRes ? av::Container::mov : av::Container::mp4;
    s.writer = av::MediaWriter::open(s.partial, container, video, audio, !proRes, &why, &refused);
    if (!s.writer) {
        removeQuietly(s.partial);
        if (refused) throw ExportError{"Quillframe", ExportError::kEncoderRefused, kEncoderRefused};
        if (auto problem = folderProblem(s.url)) throw ExportError{"Quillframe", ExportError::kWriteFailed, *problem};
        throw writeFailure(why);
    }
    if (s.picture) {
        if (!s.context) s.context = std::make_shared<RenderContext>();
        // Frames are composed side by side, each on one thread: the encoder
        // needs the other cores more than a frame needs to be ready sooner.
        auto shape = FramePipeline::shapeFor(
            FramePipeline::frameBytes(s.built.composition.get(), s.built.videoComposition.get()), allowedCores(),
            kInFlightBytes);
        shape.spreadRows = false;
        // So are the sources decoded on a few threads each: even a 4K source
        // decodes far faster on two or three than any encoder here takes frames.
        shape.decoderThreads = stageThreads().exportDecoder();
        s.pipeline = std::make_unique<FramePipeline>(s.built.composition, s.built.videoComposition, s.context, shape);
    }
}

ExportJob::~ExportJob() {
    // Pumps and the finishing step keep the state alive; a job let go while
    // running simply ends as cancelled.
    if (state_->started) {
        state_->cancelled = true;
        return;
    }
    // One let go unrun leaves nothing behind: its file is closed and removed.
    state_->pipeline.reset();
    state_->writer.reset();
    removeQuietly(state_->partial);
    state_->held.reset();
}

void ExportJob::run(Progress progress, Completion completion) {
    State& s = *state_;
    if (s.started.exchange(true)) return;
    s.progress = std::move(progress);
    s.completion = std::move(completion);
    auto self = state_;
    int index = 0;
    s.running = (s.picture ? 1 : 0) + (s.sound ? 1 : 0);
    if (s.picture) {
        s.queues[index] = std::make_unique<SerialQueue>("quillframe.export." + std::to_string(index));
        s.queues[index]->async([self] {
            self->pumpPictures(true);
            self->pairDone();
        });
        ++index;
    }
    if (s.sound) {
        const bool first = index == 0;
        s.queues[index] = std::make_unique<SerialQueue>("quillframe.export." + std::to_string(index));
        s.queues[index]->async([self, first] {
            self->pumpSound(first);
            self->pairDone();
        });
    }
}

void ExportJob::cancel() { state_->cancelled = true; }
bool ExportJob::isCancelled() const { return state_->cancelled; }
bool ExportJob::hasPicture() const { return state_->picture; }
bool ExportJob::hasSound() const { return state_->sound; }
bool ExportJob::hdr() const { return state_->hdr; }
bool ExportJob::processing() const { return state_->limited.processing(); }
const std::string& ExportJob::url() const { return state_->url; }
const std::string& ExportJob::partialPath() const { return state_->partial; }

}  // namespace qf
