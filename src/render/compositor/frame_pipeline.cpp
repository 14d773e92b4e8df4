#include "render/compositor/frame_pipeline.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/core/stage_threads.h"
#include "platform/core/worker_pool.h"
#include "render/compositor/timeline_renderer.h"

namespace qf {

namespace {

// The decode size of the layer that draws a composition track at a time
// (from its first frame there), by the rule the decode stage uses for the
// layers it draws; empty when none draws it or it keeps its own size.
QSize layerDecodeSize(const av::VideoComposition* video, av::TrackID track, double time, QSize natural) {
    const auto instruction =
        std::dynamic_pointer_cast<const TimelineInstruction>(TimelineRenderer::instruction(video, time));
    if (!instruction) return {};
    const double at = time + kFrameTimeBias;
    for (const RenderLayer& layer : instruction->layers) {
        const auto* source = std::get_if<RenderLayer::TrackSource>(&layer.source);
        if (!source || source->trackID != track || !(layer.start <= at && at < layer.end)) continue;
        return source->orientation == 1 ? TimelineCompositor::decodeSize(*instruction, layer, natural) : QSize();
    }
    return {};
}

std::size_t bytesPerPixel(const av::VideoComposition* video) {
    return video && video->compositor == av::CompositorKind::hdrTimeline ? 16 : 4;
}

}  // namespace

// Threads of its own on which the decode stage reads the sources of one
// frame side by side: inside a dissolve or under a picture-in-picture each
// frame needs a frame of two sources, and read one after the other the
// frame takes as long as both. Dedicated threads, not the shared pool: the
// stage waits for them, and a pool busy with the frames it holds up could
// leave them queued.
class FramePipeline::Lanes {
public:
    Lanes() = default;
    ~Lanes() {
        {
            std::lock_guard hold(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Lanes(const Lanes&) = delete;
    Lanes& operator=(const Lanes&) = delete;

    // Runs every job, the first on the calling thread and the others on
    // lanes, and returns once all have run; then throws what the first of
    // them that failed threw.
    void runAll(std::vector<std::function<void()>>& jobs) {
        if (jobs.empty()) return;
        std::vector<std::exception_ptr> failed(jobs.size());
        std::vector<std::function<void()>> guarded;
        guarded.reserve(jobs.size());
        for (std::size_t i = 0; i < jobs.size(); ++i)
            guarded.emplace_back([&, i] {
                try {
                    jobs[i]();
                } catch (...) {
                    failed[i] = std::current_exception();
                }
            });
        {
            std::lock_guard hold(lock_);
            while (threads_.size() < jobs.size() - 1) threads_.emplace_back([this] { work(); });
            for (std::size_t i = 1; i < guarded.size(); ++i) queue_.push_back(&guarded[i]);
            pending_ += guarded.size() - 1;
        }
        wake_.notify_all();
        guarded.front()();
        {
            std::unique_lock hold(lock_);
            done_.wait(hold, [&] { return pending_ == 0; });
        }
        for (const std::exception_ptr& e : failed)
            if (e) std::rethrow_exception(e);
    }

private:
    void work() {
        std::unique_lock hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::function<void()>* job = queue_.front();
            queue_.pop_front();
            hold.unlock();
            (*job)();
            hold.lock();
            if (--pending_ == 0) done_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::deque<std::function<void()>*> queue_;
    std::size_t pending_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

FramePipeline::Shape FramePipeline::shapeFor(std::size_t frameBytes, int cores, std::size_t budget) {
    Shape shape;
    shape.width = stageThreads(cores).composing;
    // One frame decoding, `width` composing, as many again done or waiting
    // for their turn: the decoder never waits on the composers and the
    // receiver never waits on either.
    const int wanted = 2 * shape.width + 2;
    const int fits = static_cast<int>(budget / std::max<std::size_t>(frameBytes, 1));
    shape.capacity = std::clamp(std::min(wanted, fits), 2, 16);
    shape.width = std::min(shape.width, shape.capacity - 1);
    return shape;
}

std::size_t FramePipeline::frameBytes(const av::Composition* composition, const av::VideoComposition* video) {
    const QSize out = sizeOf(video);
    std::size_t bytes = static_cast<std::size_t>(std::max(out.width(), 0)) * std::max(out.height(), 0) * bytesPerPixel(video);
    if (!composition) return bytes;
    for (const auto& track : composition->tracks()) {
        if (track.mediaType() != av::MediaType::video) continue;
        std::size_t largest = 0;
        for (const auto& segment : track.segments()) {
            const av::TrackInfo* info = segment.file ? segment.file->track(segment.sourceTrack) : nullptr;
            if (info) largest = std::max(largest, static_cast<std::size_t>(info->width) * info->height);
        }
        bytes += largest * bytesPerPixel(video);
    }
    return bytes;
}

FramePipeline::Shape FramePipeline::shapeOf(const av::Composition* composition, const av::VideoComposition* video) {
    return shapeFor(frameBytes(composition, video), allowedCores());
}

int FramePipeline::sourcesAtOnce(const av::Composition* composition) {
    if (!composition) return 1;
    const auto& tracks = composition->tracks();
    const auto video = std::count_if(tracks.begin(), tracks.end(),
                                     [](const auto& track) { return track.mediaType() == av::MediaType::video; });
    return std::max(1, static_cast<int>(video));
}

QSize FramePipeline::sizeOf(const av::VideoComposition* video) {
    if (!video) return {};
    return QSize(static_cast<int>(std::lround(video->renderSize.width)),
                 static_cast<int>(std::lround(video->renderSize.height)));
}

FramePipeline::FramePipeline(std::shared_ptr<const av::Composition> composition,
                             std::shared_ptr<const av::VideoComposition> video, std::shared_ptr<RenderContext> context,
                             std::optional<Shape> shape)
    : video_(std::move(video)), context_(context ? std::move(context) : std::make_shared<RenderContext>()) {
    const bool hdr = video_ && video_->compositor == av::CompositorKind::hdrTimeline;
    const Shape s = shape ? *shape : shapeOf(composition.get(), video_.get());
    av::VideoReadOverrides reading = hdr ? SourceColor::hlgReadSettings() : av::VideoReadOverrides{};
    if (s.decoderThreads > 0) {
        reading.decoderThreads = s.decoderThreads;
    } else {
        const StageThreads threads = stageThreads();
        const int sources = sourcesAtOnce(composition.get());
        reading.decoderThreads = threads.decoder(sources);
        reading.scalerThreads = threads.scaler(sources);
    }
    if (s.preview) reading.preview = true;
    sources_ = std::make_shared<SourceFrames>(composition, reading);

    // Decoding: the source frames of exactly the layers the frame draws,
    // asked in the order composing would ask for them, so the readers see
    // the same requests as when composing asked for them itself.
    auto decode = [sources = sources_, lanes = std::make_shared<Lanes>()](const Job& job) {
        Decoded d;
        d.instruction = std::dynamic_pointer_cast<const TimelineInstruction>(
            TimelineRenderer::instruction(job.video.get(), job.time));
        d.size = sizeOf(job.video.get());
        if (!d.instruction || d.size.isEmpty()) return d;
        const double at = job.time + kFrameTimeBias;
        d.frames.resize(d.instruction->layers.size());
        // A reader opened ahead of a cut takes the size of the layer that
        // draws its media after the cut, not that of the layer drawn now.
        const SourceFrames::DecodeSizeAt ahead = [video = job.video.get()](av::TrackID track, double time, QSize natural) {
            return layerDecodeSize(video, track, time, natural);
        };
        // The layers to read, grouped by the track they read: each track's
        // reader takes its requests one at a time and in order, different
        // tracks decode at once. Pictures that are not a track's (reversed
        // and self-decoded clips) are read together, in order, as one group.
        std::vector<std::pair<std::optional<av::TrackID>, std::vector<TimelineCompositor::DrawnLayer>>> groups;
        for (const auto& drawn : TimelineCompositor::drawnLayers(*d.instruction, at)) {
            if (!TimelineCompositor::readsDecodedFrames(*drawn.layer)) continue;
            const auto* track = std::get_if<RenderLayer::TrackSource>(&drawn.layer->source);
            const std::optional<av::TrackID> key = track ? std::optional(track->trackID) : std::nullopt;
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
            if (group == groups.end()) group = groups.insert(groups.end(), {key, {}});
            group->second.push_back(drawn);
        }
        std::vector<std::function<void()>> reads;
        reads.reserve(groups.size());
        for (const auto& group : groups) {
            reads.emplace_back([&, layers = &group.second] {
                for (const auto& drawn : *layers) {
                    // Large sources come out of the decoder at the size they are drawn at.
                    const auto decodeSize = [&](QSize natural) {
                        return TimelineCompositor::decodeSize(*d.instruction, *drawn.layer, natural);
                    };
                    d.frames[static_cast<std::size_t>(drawn.index)] =
                        sources->frame(*drawn.layer, at - kFrameTimeBias, decodeSize, ahead);
                }
            });
        }
        lanes->runAll(reads);
        return d;
    };
    auto compose = [context = context_, spreadRows = s.spreadRows](const Job& job, Decoded&& d) -> std::optional<ComposedFrame> {
        if (!d.instruction || d.size.isEmpty()) return std::nullopt;
        const bool hdr = d.instruction->hdr;
        const auto kind = TimelineCompositor::kindOf(job.video ? job.video->compositor : av::CompositorKind::timeline);
        const auto format = kind == TimelineCompositor::Kind::hdr ? image::PixelFormat::rgbaF32 : image::PixelFormat::bgra8;
        const TimelineCompositor::FrameProvider provider = [&d](int index, const RenderLayer&) {
            return index >= 0 && static_cast<std::size_t>(index) < d.frames.size() ? d.frames[static_cast<std::size_t>(index)]
                                                                                   : nullptr;
        };
        std::optional<InlineLoops> oneThread;
        if (!spreadRows) oneThread.emplace();
        ComposedFrame composed{TimelineCompositor::render(*d.instruction, job.time, d.size, provider, *context, format),
                               TimelineCompositor::tag(hdr)};
        if (job.finish) job.finish(composed);
        return composed;
    };
    auto answer = [](Job&& job, std::optional<ComposedFrame>&& frame) {
        if (job.done) job.done(std::move(frame));
    };
    pipeline_ = std::make_unique<Pipeline>("quillframe.frames", s.width, s.capacity, std::move(decode), std::move(compose),
                                           std::move(answer));
}

FramePipeline::~FramePipeline() = default;

bool FramePipeline::request(double time, Done done, std::shared_ptr<const av::VideoComposition> video, Finish finish) {
    return pipeline_->submit(Job{time, video ? std::move(video) : video_, std::move(done), std::move(finish)});
}

void FramePipeline::cancel() { pipeline_->cancel(); }
int FramePipeline::inFlight() const { return pipeline_->inFlight(); }
int FramePipeline::capacity() const { return pipeline_->capacity(); }
int FramePipeline::width() const { return pipeline_->width(); }
void FramePipeline::drain() { pipeline_->drain(); }

}  // namespace qf
