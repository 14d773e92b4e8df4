/*
 * Runs a queue of media files through a worker, one at a time, and turns sampled pictures into
 * search tags. A request is answered from memory or the cache file if it can be; otherwise it
 * waits in the queue until `next` starts it, and `finish` stores the result and starts the
 * following one. The static functions do the slow work: classifier labels are gathered into tags
 * first, then keywords from the language model are added where there are any. The maps and the
 * queue have no lock, so the static functions, which run on the worker, must not touch them.
 */
#include "analysis/scene_tag_store.h"

#include <algorithm>
#include <cmath>

#include <QFile>

#include "analysis/cache_files.h"
#include "analysis/pictures.h"
#include "platform/core/app_paths.h"
#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"
#include "platform/vision/face_detector.h"
#include "platform/vision/language_model.h"
#include "platform/vision/scene_classifier.h"
#include "source/gate/playback_gate.h"
#include "source/gate/video_frame_sampler.h"
#include "source/reverse_audio.h"

namespace qf {

namespace {

constexpr int kVideoFrameSize = 640;
constexpr int kPhotoSize = 640;
constexpr int kDescribeSize = 768;
constexpr double kStallTimeout = 10.0;
constexpr double kListed = 0.2;  // the classifier's own floor
constexpr double kKept = 0.35;   // what becomes a tag
constexpr int kMaxKeywords = 12;
constexpr int kMaxKeywordCharacters = 30;

const char* const kInstructions =
    "You label video frames for search. Reply with one line: up to 12 short comma-separated keywords for the place, "
    "vehicles, objects, activity and people's expressions. Plain words, no sentences.";
const char* const kPrompt = "Keywords for this frame:";

bool trimmable(QChar c) { return c.isSpace() || c.isPunct(); }

}  // namespace

SceneTagStore& SceneTagStore::shared() {
    // Lives for the whole process and is never destroyed, so no exit path
    // waits on a file being analysed.
    static SceneTagStore* store = new SceneTagStore;
    return *store;
}

SceneTagStore::SceneTagStore(QObject* parent)
    : QObject(parent), worker_(std::make_unique<SerialQueue>("quillframe.scenes")) {}

SceneTagStore::~SceneTagStore() = default;

QString SceneTagStore::folder() { return appDataSubdir("Scenes"); }

QString SceneTagStore::cacheFile(const QString& path) {
    return folder() + "/" + ReverseAudio::cacheName(path) + "-3.json";
}

// The number goes up before the signal, so a slot that calls `version()` already sees the new
// value.
void SceneTagStore::bump() {
    ++version_;
    emit versionChanged(version_);
}

void SceneTagStore::make(const QString& path, bool isVideo, double duration) {
    const Item item{path, isVideo, duration};
    // The file was forgotten while its job ran, so that job's result will be dropped. The new
    // request is kept for `finish` to queue; the test below would otherwise take the file as in
    // hand and lose the request. A further request replaces the kept one.
    if (working_ == path && stale_.count(path)) {
        again_[path] = item;
        return;
    }
    if (made_.count(path) || working_ == path) return;
    if (std::any_of(queue_.begin(), queue_.end(), [&](const Item& i) { return i.path == path; })) return;
    // A cache hit fills memory without raising the version, since nothing new was made.
    if (auto cached = analysis::readRecord<SceneTags>(cacheFile(path))) {
        made_[path] = std::move(*cached);
        return;
    }
    queue_.push_back(item);
    next();
}

void SceneTagStore::forget(const QString& path) {
    made_.erase(path);
    std::erase_if(queue_, [&](const Item& i) { return i.path == path; });
    // A running job is not interrupted, only marked. The mark is set for the working file alone
    // because `finish` is what clears it; a mark left on an idle file would throw away its next
    // good result.
    if (working_ == path) stale_.insert(path);
    bump();
}

// Only looks, never queues work. A record found on disk is kept in memory, so later calls skip the
// file; a miss is not remembered and reads the disk again next time.
std::optional<SceneTags> SceneTagStore::tags(const QString& path) {
    if (auto it = made_.find(path); it != made_.end()) return it->second;
    auto cached = analysis::readRecord<SceneTags>(cacheFile(path));
    if (cached) made_[path] = *cached;
    return cached;
}

void SceneTagStore::next() {
    // `working_` is the one-at-a-time guard: it is set before the job starts and cleared only in
    // `finish`, so calling this at any moment is harmless.
    if (working_ || queue_.empty()) return;
    const Item item = queue_.front();
    queue_.erase(queue_.begin());
    working_ = item.path;
    runThenOnMain(
        *worker_, this,
        [item] {
            // The wait is part of the job, so it holds up the worker and not the caller of `next`.
            PlaybackGate::waitUntilIdle();
            return item.isVideo ? seeVideo(item.path, item.duration) : seePhotoDescribed(item.path);
        },
        [this, path = item.path](std::optional<SceneTags> result) { finish(path, result); });
}

void SceneTagStore::finish(const QString& path, std::optional<SceneTags> result) {
    // Must be cleared before the call to `next` below, which would otherwise return at once and
    // leave the queue standing.
    working_.reset();
    // A stale result is neither kept nor saved, and needs no bump because `forget` already made
    // one. A request made since then joins the back of the queue. A job that gave no result stores
    // nothing, so a later `make` tries the file again.
    if (stale_.erase(path)) {
        if (auto it = again_.find(path); it != again_.end()) {
            queue_.push_back(it->second);
            again_.erase(it);
        }
    } else if (result) {
        made_[path] = *result;
        save(*result, path);
        bump();
    }
    next();
}

void SceneTagStore::save(const SceneTags& tags, const QString& path) {
    analysis::writeAtomically(cacheFile(path), tags.toJsonText());  // a lost disk copy only costs a re-analysis
}

// ---- the work ---------------------------------------------------------------------

int SceneTagStore::frameCount(double duration) {
    // About one frame a second within limits: 3 s gives 8 frames, 12.4 s gives 12, 60 s gives 20.
    if (!std::isfinite(duration)) return 8;
    return static_cast<int>(std::clamp(std::lround(duration), 8L, 20L));
}

std::vector<double> SceneTagStore::frameTimes(double duration) {
    const int n = frameCount(duration);
    std::vector<double> times;
    // The middle of each of n equal slices, so the very first and last instants are not asked for:
    // 10 s gives 0.5, 1.5 … 9.5.
    for (int i = 0; i < n; ++i) times.push_back(duration * (i + 0.5) / n);
    return times;
}

// Spreads about one description per 3 s, from 2 to 6, evenly over the frames. With 10 s and 10
// frames, m is 3 and the indices are 1, 5 and 8. m never exceeds the frame count, so a single
// frame is described once.
std::vector<int> SceneTagStore::describedFrames(double duration, int frames) {
    std::vector<int> out;
    if (frames <= 0) return out;
    int m = std::isfinite(duration) ? static_cast<int>(std::clamp(std::trunc(duration / 3), 2.0, 6.0)) : 2;
    m = std::min(m, frames);
    for (int j = 0; j < m; ++j) {
        const int index = std::min(frames - 1, static_cast<int>((j + 0.5) * frames / m));
        if (out.empty() || out.back() != index) out.push_back(index);
    }
    return out;
}

SceneTagStore::Labels SceneTagStore::classify(const QImage& image, vision::FaceDetector& faces) {
    Labels labels;
    // Held in a local because the view points into its pixels until classification is done.
    const QImage rgb = analysis::asRgb32(image);
    const auto view = analysis::viewOf(rgb);
    // The number of faces is an input to the classifier, so detection has to come first.
    const int found = static_cast<int>(faces.detect(view).size());
    for (const auto& o : vision::SceneClassifier::classify(view, found)) {
        if (o.confidence < kListed) continue;
        std::string name = o.identifier;
        std::replace(name.begin(), name.end(), '_', ' ');
        labels.emplace_back(std::move(name), o.confidence);
    }
    return labels;
}

// Merges labels by name over all observations. A label seen at 0.3 at 1 s and 0.6 at 3 s becomes
// one tag with confidence 0.6 and the time 3 alone, since only sightings of at least `kKept` leave
// a time.
SceneTags SceneTagStore::gather(const std::vector<std::pair<double, Labels>>& observations) {
    struct Entry {
        std::string name;
        double best = 0;
        std::vector<double> times;
    };
    std::vector<Entry> entries;
    for (const auto& [time, labels] : observations)
        for (const auto& [label, confidence] : labels) {
            auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == label; });
            if (it == entries.end()) it = entries.insert(entries.end(), Entry{label, 0, {}});
            if (confidence >= kKept) it->times.push_back(roundTo2(time));
            it->best = std::max(it->best, confidence);
        }
    SceneTags tags;
    for (auto& e : entries)
        if (e.best >= kKept) tags.tags.push_back({e.name, roundTo2(e.best), std::move(e.times)});
    // Stable, so labels of equal confidence stay in the order they were first seen.
    std::stable_sort(tags.tags.begin(), tags.tags.end(),
                     [](const SceneTags::Tag& a, const SceneTags::Tag& b) { return a.confidence > b.confidence; });
    return tags;
}

// "Sunny Beach., , a man riding a horse, car" gives "sunny beach" and "car": the second piece is
// empty and the third has five words. Dropped pieces do not count towards the limit of 12, and
// repeats are not merged here. An answer with nothing usable gives none, not an empty list.
std::optional<std::vector<std::string>> SceneTagStore::keywords(const std::string& answer) {
    std::vector<std::string> out;
    const QStringList pieces = QString::fromStdString(answer).toLower().split(',');
    for (QString piece : pieces) {
        qsizetype a = 0, b = piece.size();
        while (a < b && trimmable(piece[a])) ++a;
        while (b > a && trimmable(piece[b - 1])) --b;
        piece = piece.mid(a, b - a);
        if (piece.isEmpty()) continue;
        if (analysis::firstCharacters(piece, kMaxKeywordCharacters + 1) != analysis::firstCharacters(piece, kMaxKeywordCharacters))
            continue;  // longer than 30 characters
        if (piece.split(' ', Qt::SkipEmptyParts).size() >= 4) continue;
        out.push_back(piece.toStdString());
        if (static_cast<int>(out.size()) == kMaxKeywords) break;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::vector<std::string>> SceneTagStore::describe(const QImage& image) {
    if (!vision::SystemLanguageModel::available() || !vision::SystemLanguageModel::acceptsImages()) return std::nullopt;
    const QImage rgb = analysis::asRgb32(image);
    auto answer = vision::SystemLanguageModel::respond(kInstructions, kPrompt, analysis::viewOf(rgb));
    if (!answer) return std::nullopt;
    return keywords(*answer);
}

std::optional<SceneTags> SceneTagStore::seeVideo(const QString& path, double duration) {
    const auto frames = VideoFrameSampler::read(path, frameTimes(duration), kVideoFrameSize, kVideoFrameSize, kStallTimeout);
    if (frames.empty()) return std::nullopt;
    vision::FaceDetector faces;
    std::vector<QImage> pictures;
    std::vector<std::pair<double, Labels>> observations;
    for (const auto& frame : frames) {
        // Kept beside `frames` under the same index, so the frames picked for description need no
        // second conversion.
        pictures.push_back(analysis::pictureOf(frame.image));
        observations.emplace_back(frame.time, classify(pictures.back(), faces));
    }
    SceneTags tags = gather(observations);
    std::vector<SceneTags::Observation> described;
    // Uses the number of frames actually read, which keeps each index in range if fewer came back
    // than were asked for. A frame without a description is skipped and the classifier's tags
    // stand.
    for (int index : describedFrames(duration, static_cast<int>(frames.size())))
        if (auto words = describe(pictures[index])) described.emplace_back(roundTo2(frames[index].time), *words);
    tags.add(described);
    return tags;
}

std::optional<SceneTags> SceneTagStore::seePhoto(const QString& path) {
    const QImage thumbnail = analysis::thumbnail(path, kPhotoSize);
    if (thumbnail.isNull()) return std::nullopt;
    vision::FaceDetector faces;
    // A photo is a single observation at time 0, so its tags carry that time.
    return gather({{0.0, classify(thumbnail, faces)}});
}

std::optional<SceneTags> SceneTagStore::seePhotoDescribed(const QString& path) {
    auto tags = seePhoto(path);
    if (!tags) return std::nullopt;
    // The model gets a larger picture than the classifier, read from the file again. If that read
    // or the description fails, the classifier's tags are still returned.
    const QImage larger = analysis::thumbnail(path, kDescribeSize);
    if (!larger.isNull())
        if (auto words = describe(larger)) tags->add({{0.0, *words}});
    return tags;
}

// Unlike `gather`, this keeps labels below `kKept`, down to the floor in `classify`, and records
// no times. A video that yields no frames gives an empty string.
std::string SceneTagStore::allLabels(const QString& path, double duration) {
    const auto frames = VideoFrameSampler::read(path, frameTimes(duration), kVideoFrameSize, kVideoFrameSize, kStallTimeout);
    vision::FaceDetector faces;
    std::vector<std::pair<std::string, double>> best;
    for (const auto& frame : frames)
        for (const auto& [label, confidence] : classify(analysis::pictureOf(frame.image), faces)) {
            auto it = std::find_if(best.begin(), best.end(), [&](const auto& b) { return b.first == label; });
            if (it == best.end()) best.emplace_back(label, confidence);
            else it->second = std::max(it->second, confidence);
        }
    std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (const auto& [label, confidence] : best) {
        if (!text.empty()) text += ", ";
        text += label + QString::asprintf(" %.2f", confidence).toStdString();
    }
    return text;
}

}  // namespace qf
