#include "export/export_cost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <numeric>

#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include <QDir>

#include "platform/av/video_reader.h"
#include "platform/core/work_folder.h"
#include "render/render_layer.h"
#include "render/compositor/frame_pipeline.h"
#include "render/compositor/timeline_renderer.h"

namespace qf {

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); }

// The sum of the squares of how far each of `v` lies from their mean.
double squaresAboutMean(const std::vector<double>& v) {
    const double m = mean(v);
    double sum = 0;
    for (double x : v) sum += (x - m) * (x - m);
    return sum;
}

}  // namespace

// The processor seconds spent so far by the other threads of this process
// that carry the calling thread's name. The threads a thread starts take its
// name: an encoder opened here codes on threads named after this one.
double ExportCost::helperSeconds() {
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return 0;
    const std::string own = name;
    const std::string self = std::to_string(gettid());
    double sum = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string tid = task.path().filename().string();
        if (tid == self) continue;
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        if (!std::getline(comm, taskName) || taskName != own) continue;
        // The first field: nanoseconds run on a processor.
        std::ifstream stat(task.path() / "schedstat");
        double ran = 0;
        if (stat >> ran) sum += ran / 1e9;
    }
    return sum;
}

namespace {

// What encoding the first `count` of `frames` into a new file took, in
// processor seconds of this thread and of the threads the encoder started
// (opening and finishing included), and the bytes of the pictures written;
// none when the encoder or the file fails. The encoder codes on as many
// threads as the export's does: spread over threads, a picture costs more
// processor time than on one, and by how much more depends on the picture.
struct Encoded {
    double seconds = 0;
    double bytes = 0;
};
// What the encoders' threads started on this thread have spent in all.
thread_local double helpersSpent = 0;
std::optional<Encoded> encodeCost(const std::string& path, const av::VideoEncoding& v,
                                  const std::vector<ComposedFrame>& frames, std::size_t count,
                                  const std::function<bool()>& stopped) {
    const double before = threadSeconds();
    const double helpersBefore = ExportCost::helperSeconds();
    std::string why;
    const av::Container container = v.codec == av::VideoEncoding::Codec::proRes ? av::Container::mov : av::Container::mp4;
    auto writer = av::MediaWriter::open(path, container, v, std::nullopt, false, &why);
    if (!writer) return std::nullopt;
    for (std::size_t i = 0; i < count && i < frames.size(); ++i)
        if (stopped() || !writer->appendVideo(frames[i].frame, &why)) return std::nullopt;
    if (!writer->finish(&why)) return std::nullopt;
    // Read while the encoder's threads are still there: they end with it.
    const double helpers = std::max(ExportCost::helperSeconds() - helpersBefore, 0.0);
    helpersSpent += helpers;
    const auto bytes = static_cast<double>(writer->encodedPictureBytes());
    writer.reset();
    return Encoded{threadSeconds() - before + helpers, bytes};
}

// A run of pictures encoded: processor seconds and bytes a picture, of the
// pictures after the first. One picture alone costs the encoder's setting
// up and a key frame; the rest of the run, what pictures between key frames
// cost, which is most of what an export encodes.
struct RunCost {
    double seconds = 0;
    double bytes = 0;
};
std::optional<RunCost> runCost(const std::string& path, const av::VideoEncoding& v,
                               const std::vector<ComposedFrame>& frames, const std::function<bool()>& stopped) {
    const auto one = encodeCost(path, v, frames, 1, stopped);
    const auto run = one ? encodeCost(path, v, frames, frames.size(), stopped) : std::nullopt;
    if (!run) return std::nullopt;
    const double after = static_cast<double>(frames.size() - 1);
    return RunCost{std::max((run->seconds - one->seconds) / after, 0.1 * run->seconds / static_cast<double>(frames.size())),
                   std::max(run->bytes - one->bytes, 0.0) / after};
}

// Processor seconds this thread takes to decode a second of `segment`'s
// pictures around the composition time `at`, as the export decodes them (in
// full, to colour pictures), one thread here: the pictures of a few frames
// after the first, whose seek and lead-up are not counted. None when the
// file cannot be read there.
std::optional<double> decodeCost(const av::CompositionSegment& segment, double at, double frameSeconds) {
    const double speed = segment.speed();
    if (!(speed > 0) || !segment.file) return std::nullopt;
    const double from = segment.sourceSeconds(at);
    av::VideoOutputSettings settings;
    settings.decoderThreads = 1;
    settings.scalerThreads = 1;
    const double span = (ExportCost::kDecoded + 1) * frameSeconds * speed;
    auto reader = av::VideoReader::open(segment.file, segment.sourceTrack, av::TimeRange{from, span}, settings);
    if (!reader) return std::nullopt;
    const av::FramePtr first = reader->next();
    if (!first) return std::nullopt;
    const double before = threadSeconds();
    double last = first->pts;
    int frames = 0;
    while (const av::FramePtr frame = reader->next()) {
        last = frame->pts;
        ++frames;
    }
    const double took = threadSeconds() - before;
    const double covered = last - first->pts;  // source seconds decoded after the first frame
    if (frames == 0 || !(covered > 0)) return std::nullopt;
    return took / (covered / speed);
}

// What decoding costs over each of `count` equal parts of `built`: for every
// picture track's stretch of media under a part, its decoding cost where it
// plays in that part, counted for the share of the part it covers; nought
// for a part with nothing to decode (titles, solids, stills).
std::vector<double> decodingCosts(const BuiltTimeline& built, int count, double frameSeconds,
                                  const std::function<bool()>& stopped) {
    std::vector<double> out(static_cast<std::size_t>(count), 0);
    if (!built.composition) return out;
    const double part = built.duration / count;
    for (int i = 0; i < count && !stopped(); ++i) {
        const double from = part * i, to = part * (i + 1);
        for (const av::CompositionTrack* track : built.composition->tracks(av::MediaType::video)) {
            for (const av::CompositionSegment& segment : track->segments()) {
                if (segment.isEmpty()) continue;
                const double start = std::max(from, av::fromTicks(segment.target.start));
                const double end = std::min(to, av::fromTicks(segment.target.end()));
                if (end - start < frameSeconds) continue;
                // From the middle of where it plays in the part, not past its end.
                const double at = std::max(start, std::min((start + end) / 2, end - (ExportCost::kDecoded + 2) * frameSeconds));
                if (const auto cost = decodeCost(segment, at, frameSeconds))
                    out[static_cast<std::size_t>(i)] += *cost * (end - start) / part;
            }
        }
    }
    return out;
}

// The pictures of a run, asked for all at once: the pipeline decodes the
// next while it composes one, rather than each waiting for the last.
struct AskedRun {
    std::vector<std::future<std::optional<ComposedFrame>>> frames;
    // Up to the first that could not be rendered (waits for them all).
    std::vector<ComposedFrame> take() {
        std::vector<ComposedFrame> out;
        bool failed = false;
        for (auto& f : frames) {
            auto frame = f.get();
            if (failed || !frame || frame->frame.empty()) {
                failed = true;
                continue;
            }
            out.push_back(std::move(*frame));
        }
        return out;
    }
};
AskedRun askRun(TimelineRenderer& renderer, double from, double frameSeconds) {
    using Answer = std::promise<std::optional<ComposedFrame>>;
    AskedRun out;
    for (int k = 0; k < ExportCost::kBurst; ++k) {
        auto answer = std::make_shared<Answer>();
        out.frames.push_back(answer->get_future());
        renderer.request(from + k * frameSeconds, [answer](std::optional<ComposedFrame> f) { answer->set_value(std::move(f)); });
    }
    return out;
}

// The rate factors runs were coded at and the bytes a picture each came
// to, for the rate factor at which they would come to a bit rate. Near the
// one sought, a picture's bytes halve for every so many steps of the rate
// factor: six for most pictures, far fewer for grain, whose detail goes all
// at once. So each run's bytes are carried to a common rate factor by the
// steps a halving takes, as last learnt from a run coded twice (no fewer
// than ExportCost::kFewestStepsCarried), and the rate factor that brings
// their mean to the target is solved for.
struct RateHistory {
    std::vector<std::pair<double, double>> runs;  // rate factor, bytes a picture
    double steps = ExportCost::kStepsPerHalving;
    void add(double rateFactor, double bytes) { runs.emplace_back(rateFactor, bytes); }
    // Learns the steps a halving takes from one run coded at two rate
    // factors; false where the two tell nothing of them.
    bool learn(double from, double fromBytes, double to, double toBytes) {
        if (!(fromBytes > 0) || !(toBytes > 0) || std::abs(to - from) < 0.5) return false;
        const double halvings = std::log2(fromBytes / toBytes) / (to - from);  // halvings a step
        if (!(halvings > 0)) return false;
        steps = std::clamp(1 / halvings, ExportCost::kFewestStepsPerHalving, ExportCost::kMostStepsPerHalving);
        return true;
    }
    double matching(double target) const {
        double carried = 0;  // the runs' bytes carried to rate factor 0
        for (const auto& [factor, bytes] : runs) carried += bytes * std::exp2(factor / steps);
        if (runs.empty() || !(carried > 0) || !(target > 0)) return ExportCost::kFirstRateFactor;
        const double f = steps * std::log2(carried / static_cast<double>(runs.size()) / target);
        return std::clamp(f, ExportCost::kFinestRateFactor, ExportCost::kCoarsestRateFactor);
    }
};

// Where the runs of a part are taken. Runs spread evenly over a part read
// most of it, but a stretch drawn from other layers that falls between them
// (a dissolve, a title coming in) goes unread, and such stretches cost the
// most: a dissolve decodes two sources and codes pictures that change all
// over, about twice what its two sides cost on average. So the part is cut
// where the compositor's layers change, each stretch with no even run gets
// one of its own (the longest first, no more than doubling the part's
// runs), and the part's cost is its stretches' costs weighted by length.
struct Place {
    int part = 0;
    int stretch = 0;    // of the part's stretches
    double from = 0;    // the run's first picture
};
struct Stretches {
    std::vector<std::vector<double>> lengths;  // of each part's stretches, in seconds
    std::vector<Place> places;                 // in the order the export meets them
};
Stretches runPlaces(double duration, int count, const std::vector<double>& changes, double frameSeconds) {
    Stretches out;
    const double part = duration / count;
    const double burst = ExportCost::kBurst * frameSeconds;
    const double lastFrom = std::max(duration - burst, 0.0);
    for (int i = 0; i < count; ++i) {
        const double from = part * i, to = part * (i + 1);
        // The part's edges and the changes inside it; a stretch shorter than
        // a picture joins the one before it.
        std::vector<double> edges{from};
        for (double c : changes)
            if (c > from + frameSeconds && c < to - frameSeconds && c > edges.back() + frameSeconds) edges.push_back(c);
        edges.push_back(to);
        std::vector<double> lengths;
        for (std::size_t k = 1; k < edges.size(); ++k) lengths.push_back(edges[k] - edges[k - 1]);
        auto stretchOf = [&](double t) {
            for (std::size_t k = 1; k < edges.size(); ++k)
                if (t < edges[k]) return static_cast<int>(k - 1);
            return static_cast<int>(edges.size() - 2);
        };
        std::vector<bool> read(lengths.size(), false);
        for (int r = 0; r < ExportCost::kRuns; ++r) {
            const double middle = part * (i + (r + 0.5) / ExportCost::kRuns);
            const int k = stretchOf(middle);
            read[static_cast<std::size_t>(k)] = true;
            // Its pictures all within the stretch it is counted for, where
            // that is long enough: a run across a change reads the change
            // (the pictures of a dissolve ending, a cut), not the stretch.
            const double a = edges[static_cast<std::size_t>(k)], b = edges[static_cast<std::size_t>(k) + 1];
            double start = middle - burst / 2;
            if (b - a >= burst) start = std::clamp(start, a, b - burst);
            out.places.push_back({i, k, std::clamp(start, 0.0, lastFrom)});
        }
        std::vector<int> unread;
        for (std::size_t k = 0; k < lengths.size(); ++k)
            if (!read[k]) unread.push_back(static_cast<int>(k));
        std::stable_sort(unread.begin(), unread.end(), [&](int a, int b) {
            return lengths[static_cast<std::size_t>(a)] > lengths[static_cast<std::size_t>(b)];
        });
        if (static_cast<int>(unread.size()) > ExportCost::kRuns) unread.resize(ExportCost::kRuns);
        for (int k : unread) {
            const double a = edges[static_cast<std::size_t>(k)], b = edges[static_cast<std::size_t>(k) + 1];
            // From its middle, within it where it is long enough.
            const double start = b - a >= burst ? std::clamp((a + b - burst) / 2, a, b - burst) : a;
            out.places.push_back({i, k, std::clamp(start, 0.0, lastFrom)});
        }
        out.lengths.push_back(std::move(lengths));
    }
    std::stable_sort(out.places.begin(), out.places.end(), [](const Place& a, const Place& b) { return a.from < b.from; });
    return out;
}

}  // namespace

std::vector<ExportCost::Run> ExportCost::runsFor(double duration, int count, std::vector<double> changes,
                                                 double frameSeconds) {
    std::sort(changes.begin(), changes.end());
    std::vector<Run> out;
    for (const Place& p : runPlaces(duration, count, changes, frameSeconds).places) out.push_back({p.part, p.from});
    return out;
}

ExportCost::AtOnce ExportCost::atOnce(std::size_t frameBytes) {
    const std::size_t run = std::max<std::size_t>(frameBytes, 1) * kBurst;
    const int runs = static_cast<int>(std::clamp<std::size_t>(kHeldBytes / run, 2, kRenderers + kEncoders));
    const int encoders = std::min(kEncoders, runs - 1);
    return {std::min(kRenderers, runs - encoders), encoders};
}

int ExportCost::partsFor(double duration) {
    if (!(duration > 0)) return 0;
    return std::clamp(static_cast<int>(std::lround(duration / kSecondsPerPart)), kFewestParts, kMostParts);
}

double ExportCost::upTo(double seconds) const {
    if (parts.empty() || !(duration > 0)) return 0;
    const double part = duration / static_cast<double>(parts.size());
    const double at = std::clamp(seconds, 0.0, duration);
    double sum = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const double from = part * static_cast<double>(i);
        if (at <= from) break;
        sum += parts[i] * (std::min(at, from + part) - from);
    }
    return sum;
}

double ExportCost::shareUpTo(double seconds) const {
    const double whole = total();
    if (!(whole > 0)) return duration > 0 ? std::clamp(seconds / duration, 0.0, 1.0) : 0;
    return std::clamp(upTo(seconds) / whole, 0.0, 1.0);
}

double ExportCost::believedFrom(const std::vector<double>& parts, const std::vector<std::vector<double>>& stretches) {
    // Each stretch's variance of its runs' mean, on average over those read
    // more than once: the chance in a part's cost.
    double chance = 0;
    int read = 0;
    for (const std::vector<double>& runs : stretches) {
        if (runs.size() < 2) continue;
        const auto n = static_cast<double>(runs.size());
        chance += squaresAboutMean(runs) / (n - 1) / n;
        ++read;
    }
    if (read == 0) return kBelieved;
    if (parts.size() < 2) return 0;
    const double spread = squaresAboutMean(parts) / static_cast<double>(parts.size());
    if (!(spread > 0)) return 0;
    return std::clamp(1 - chance / read / spread, 0.0, kBelieved);
}

double ExportCost::likelyShareUpTo(double seconds) const {
    if (!(duration > 0)) return 0;
    const double even = std::clamp(seconds / duration, 0.0, 1.0);
    return believed * shareUpTo(seconds) + (1 - believed) * even;
}

std::optional<ExportCost> ExportCost::measure(const BuiltTimeline& built, av::VideoEncoding encoding,
                                              const std::atomic<bool>* cancelled) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    const double processorFrom = threadSeconds();
    const auto& video = built.videoComposition;
    if (!video || !video->frameDuration.isValid() || !(built.duration > 0)) return std::nullopt;
    const std::function<bool()> stopped = [cancelled] { return cancelled && cancelled->load(); };
    const double frameSeconds = video->frameDuration.seconds();
    // The runs' pictures are rendered a few runs at a time (atOnce), each run by
    // a renderer of its own, as far ahead of the encoders as that. Each run's
    // pictures are asked for at once and nothing else: read ahead from one
    // run's last picture by the step to the next run's first, a renderer
    // would decode a picture far on that no one asks for, ahead of the ones
    // asked (that took the measure half as long again).
    const AtOnce shape = atOnce(FramePipeline::frameBytes(nullptr, video.get()));
    std::vector<std::unique_ptr<TimelineRenderer>> renderers;
    for (int k = 0; k < shape.renderers; ++k) {
        renderers.push_back(std::make_unique<TimelineRenderer>(built));
        renderers.back()->setReadsAhead(false);
    }
    const QSize size = renderers.front()->size();
    if (size.width() < 2 || size.height() < 2) return std::nullopt;
    encoding.width = size.width();
    encoding.height = size.height();
    // The encoder on as many threads as the export's (encoding.threads as
    // given): its threads are named after the thread that opens it, and their
    // processor time is read with its own.
    const auto folder = WorkFolder::create("cost");
    if (!folder) return std::nullopt;
    const char* extension = encoding.codec == av::VideoEncoding::Codec::proRes ? ".mov" : ".mp4";

    ExportCost out;
    out.duration = built.duration;
    out.codec = encoding.codec;
    const int count = partsFor(built.duration);
    // The decoders' share, measured on a thread of its own beside the
    // pictures rendered and encoded here.
    std::vector<double> decoding;
    double decodingTook = 0;
    std::thread decoder([&] {
        const double before = threadSeconds();
        decoding = decodingCosts(built, count, frameSeconds, stopped);
        decodingTook = threadSeconds() - before;
    });
    struct Joined {
        std::thread& thread;
        ~Joined() {
            if (thread.joinable()) thread.join();
        }
    } joined{decoder};
    // Each part's run is encoded on a thread of its own while the next are
    // rendered, a few at a time: the measure is over sooner, and the first
    // figure comes sooner with it. Each gives the encoder's processor
    // seconds a picture, and all it took.
    //
    // At the quality the export's encoder will code it at: an encoder held
    // to an average bit rate codes a few pictures with no history at a
    // quality of its own guess, finer than it settles at on detailed
    // pictures (grain, foliage, water), and a finer quality costs the encoder
    // up to twice the time on them. So the runs are coded at a constant
    // rate factor, the one at which the runs measured so far, in the order
    // the export meets them, come to the export's bit rate, as its encoder
    // finds its own over the pictures written; a run coded far from the
    // rate factor that its own bytes then call for is coded again at that.
    const bool matched = encoding.codec != av::VideoEncoding::Codec::proRes && encoding.bitRate > 0;
    const double target = static_cast<double>(encoding.bitRate) / 8 * frameSeconds;  // bytes a picture
    RateHistory rates;
    double bytes = 0;
    int coded = 0;
    struct Encoded {
        std::optional<RunCost> run;
        double rateFactor = 0;
        // The steps a halving took, where this run taught them (none: it did
        // not, and what the others taught since it started holds).
        double steps = 0;
        double took = 0;
    };
    std::deque<std::future<Encoded>> running;
    // Each run's processor seconds a picture, in the order they were started.
    std::vector<std::optional<double>> perFrames;
    std::vector<std::optional<double>> factors;  // and the rate factor each was coded at
    auto collect = [&] {
        const Encoded e = running.front().get();
        running.pop_front();
        perFrames.push_back(e.run ? std::optional<double>(e.run->seconds) : std::nullopt);
        factors.push_back(e.run && matched ? std::optional<double>(e.rateFactor) : std::nullopt);
        if (e.run && matched) {
            rates.add(e.rateFactor, e.run->bytes);
            if (e.steps > 0) rates.steps = std::max(e.steps, kFewestStepsCarried);
            bytes += e.run->bytes;
            ++coded;
        }
        out.processorSeconds += e.took;
    };
    struct Drained {
        std::deque<std::future<Encoded>>& running;
        ~Drained() {
            for (auto& f : running) f.wait();
        }
    } drained{running};
    // The encoding threads' names, told apart from those of a measure beside this one.
    static std::atomic<int> measures{0};
    const int measureNumber = measures.fetch_add(1) % 10000;
    // Runs of pictures spread evenly over each part, as the export meets
    // them: what a picture costs can change by twice within a shot (a zoom
    // going deeper, a scene filling up), and one run from its middle reads
    // the part by that one place; and a run in each stretch of other layers
    // those miss.
    std::vector<double> changes;  // where a layer comes in or goes
    if (built.scrubInstruction)
        for (const RenderLayer& layer : built.scrubInstruction->layers) {
            changes.insert(changes.end(), {layer.start, layer.end});
            if (layer.fillsCanvas || !std::holds_alternative<RenderLayer::ImageSource>(layer.source))
                out.shots.insert(out.shots.end(), {layer.start, layer.end});
        }
    std::sort(changes.begin(), changes.end());
    std::sort(out.shots.begin(), out.shots.end());
    out.shots.erase(std::unique(out.shots.begin(), out.shots.end()), out.shots.end());
    const Stretches stretches = runPlaces(built.duration, count, changes, frameSeconds);
    std::deque<AskedRun> asked;
    std::size_t nextAsked = 0;
    struct Answered {
        std::deque<AskedRun>& asked;
        ~Answered() {
            for (auto& run : asked) run.take();
        }
    } answered{asked};
    for (std::size_t run = 0; run < stretches.places.size(); ++run) {
        if (stopped()) return std::nullopt;
        while (asked.size() < renderers.size() && nextAsked < stretches.places.size()) {
            asked.push_back(askRun(*renderers[nextAsked % renderers.size()], stretches.places[nextAsked].from, frameSeconds));
            ++nextAsked;
        }
        auto frames = std::make_shared<std::vector<ComposedFrame>>(asked.front().take());
        asked.pop_front();
        if (stopped()) return std::nullopt;
        while (static_cast<int>(running.size()) >= shape.encoders) collect();
        const std::string path = folder->filePath(QString("cost-%1%2").arg(run).arg(extension)).toStdString();
        const std::string name = "qf.cost." + std::to_string(measureNumber) + "." +
                                 std::to_string(run % static_cast<std::size_t>(shape.encoders));
        // A cancel stops the run within a picture (the measure waits for its runs).
        running.push_back(std::async(std::launch::async, [frames, path, name, encoding, matched, target, rates, &stopped] {
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            Encoded e;
            const double before = threadSeconds() + helpersSpent;
            if (frames->size() == static_cast<std::size_t>(kBurst)) {
                av::VideoEncoding v = encoding;
                if (matched) {
                    e.rateFactor = rates.matching(target);
                    v.rateFactor = e.rateFactor;
                }
                e.run = runCost(path, v, *frames, stopped);
                // Coded again, a few times at most, while the bytes come to
                // more than kNearEnough times the target or less than its
                // part: near it, what a picture costs the encoder hardly
                // moves with the rate factor.
                RateHistory with = rates;
                // The rate factors known to code it too finely and too coarsely:
                // where its bytes fall off a cliff, as grain's do, a guess past
                // one of them is replaced by the middle of the two.
                double finest = kFinestRateFactor, coarsest = kCoarsestRateFactor;
                for (int again = 1; again < kMostCodings && e.run && matched && !stopped(); ++again) {
                    RateHistory tried = with;
                    tried.add(e.rateFactor, e.run->bytes);
                    double wanted = tried.matching(target);
                    if (std::abs(wanted - e.rateFactor) <= with.steps * std::log2(kNearEnough)) break;
                    (wanted > e.rateFactor ? finest : coarsest) = e.rateFactor;
                    if (!(wanted > finest && wanted < coarsest)) wanted = (finest + coarsest) / 2;
                    v.rateFactor = wanted;
                    const auto recoded = runCost(path, v, *frames, stopped);
                    if (!recoded) break;
                    if (with.learn(e.rateFactor, e.run->bytes, wanted, recoded->bytes)) e.steps = with.steps;
                    e.run = recoded;
                    e.rateFactor = wanted;
                }
            }
            e.took = threadSeconds() + helpersSpent - before;
            return e;
        }));
    }
    while (!running.empty()) collect();
    if (coded > 0) {
        out.rateFactor = rates.matching(target);
        out.codedBytes = bytes / coded;
    }
    for (std::size_t run = 0; run < stretches.places.size(); ++run)
        out.runs.push_back({stretches.places[run].part, stretches.places[run].from,
                            perFrames[run] ? std::optional<double>(*perFrames[run] / frameSeconds) : std::nullopt,
                            factors[run]});
    std::optional<double> known;  // a part's cost, for a part that could not be measured
    std::vector<int> unmeasured;
    std::vector<std::vector<double>> stretchRuns;  // what the runs of each stretch read (believedFrom())
    for (int i = 0; i < count; ++i) {
        // Each stretch read by the mean of its runs that could be measured;
        // the part by its stretches so read, weighted by their length (a
        // stretch left unread costs what the others do on average).
        const std::vector<double>& lengths = stretches.lengths[static_cast<std::size_t>(i)];
        std::vector<std::vector<double>> read(lengths.size());  // each stretch's runs, a second of timeline
        for (std::size_t run = 0; run < stretches.places.size(); ++run) {
            const Place& place = stretches.places[run];
            if (place.part == i && perFrames[run]) read[static_cast<std::size_t>(place.stretch)].push_back(*perFrames[run] / frameSeconds);
        }
        double weighted = 0, covered = 0;
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            if (read[k].empty()) continue;
            weighted += lengths[k] * mean(read[k]);
            covered += lengths[k];
        }
        stretchRuns.insert(stretchRuns.end(), read.begin(), read.end());
        if (covered > 0) {
            out.parts.push_back(weighted / covered);
            known = out.parts.back();
        } else {
            out.parts.push_back(0);
            unmeasured.push_back(i);
        }
    }
    if (!known) return std::nullopt;
    decoder.join();
    out.processorSeconds += decodingTook;
    if (stopped()) return std::nullopt;
    // A part that could not be measured costs what its nearest measured neighbour does.
    for (int i : unmeasured) {
        for (int d = 1; d < count; ++d) {
            if (i - d >= 0 && out.parts[static_cast<std::size_t>(i - d)] > 0) {
                out.parts[static_cast<std::size_t>(i)] = out.parts[static_cast<std::size_t>(i - d)];
                break;
            }
            if (i + d < count && out.parts[static_cast<std::size_t>(i + d)] > 0) {
                out.parts[static_cast<std::size_t>(i)] = out.parts[static_cast<std::size_t>(i + d)];
                break;
            }
        }
    }
    for (std::size_t i = 0; i < out.parts.size() && i < decoding.size(); ++i) out.parts[i] += decoding[i];
    out.believed = believedFrom(out.parts, stretchRuns);
    out.decoding = std::move(decoding);
    out.measuredIn = std::chrono::duration<double>(Clock::now() - began).count();
    out.processorSeconds += threadSeconds() - processorFrom;
    return out;
}

}  // namespace qf
