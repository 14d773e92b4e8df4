// How smoothly the viewer keeps playing while the engine takes up changed
// material: two copies of one file back to back, played, the later one moved
// three times during playback, with the playhead and the viewer's frames
// sampled every 2 ms. Variants add HDR, captions, a loop range, a short mute,
// move onto other tracks, or make no moves.

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "diagnostics/scenarios/handoff_measures.h"
#include "diagnostics/scenarios/launch_chain.h"
#include "diagnostics/scenarios/scenario_context.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/scheduler.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "platform/core/defaults.h"
#include "playback/playback_engine.h"
#include "render/composition/caption_layout.h"
#include "speech/transcripts.h"

namespace qf::scenarios {

namespace {

// The times below count in seconds of the scheduler's clock. The 3.5 s window outlasts the last
// move, due after 2.6 s, and the mute, which goes off about 1.7 s in, so their effect on playback
// is still sampled.
constexpr double kSettle = 1.5;
constexpr double kMeasure = 3.5;
// Sampling begins half a second into playback, so a slow start of the player does not count as a
// stall.
constexpr double kSampleFrom = 0.5;
constexpr double kPoll = 0.002;
constexpr double kMoveStep = 0.5;
// Clips starting after this are the ones a move takes along.
constexpr double kMovedFrom = 0.5;
constexpr double kMuteAt = 1.0;
constexpr double kMuteFor = 0.7;
constexpr double kLoopIn = 0.5;
constexpr double kLoopOut = 2.0;
constexpr double kLongestLength = 4;
constexpr double kTranscriptLimit = 90;
constexpr char kLoopKey[] = "loopPlayback";

// The test outside keeps a project without audio tracks from being mutated at all; the one inside
// guards the project the mutation is handed.
void setFirstAudioMuted(EditorModel& m, bool muted) {
    if (m.project().audioTracks.empty()) return;
    m.mutate([muted](Project& p) {
        if (!p.audioTracks.empty()) p.audioTracks.at(0).muted = muted;
    });
}

// One run of the measurement, from settling to the printed line. Nothing else owns it: each
// waiting callback holds a shared pointer, and the run ends when a step queues no further one. It
// must therefore be made with make_shared before start() is called.
class HandoffRun : public std::enable_shared_from_this<HandoffRun> {
public:
    // The length is read from the member, as the parameter has been moved from by then, so asset_
    // must stay declared before length_. A 10 s file gives 4, a 2.5 s file 2.5.
    HandoffRun(ContextPtr context, MediaAsset asset)
        : c_(std::move(context)), asset_(std::move(asset)), length_(std::min(asset_.duration, kLongestLength)) {}

    void start() {
        if (!has("--handoff-captions")) return settle();
        EditorModel& m = *c_->model;
        m.addCaptions(std::set<Uuid>{});
        const auto sound = m.library().media().soundURL(asset_.id);
        // Media without a sound file goes straight on. The callback below ignores its transcript
        // too, so a run without one is still measured and the caption count tells the cases apart.
        if (!sound) return captionsReady();
        m.transcripts().ready(*sound, kTranscriptLimit, &m,
                              [self = shared_from_this()](std::optional<Transcript>) { self->captionsReady(); });
    }

private:
    bool has(const char* flag) const { return c_->args.has(QLatin1String(flag)); }
    double now() const { return c_->model->scheduler().mediaTime(); }

    void captionsReady() {
        // The transcript's callback does not come through after(), which would have checked the
        // model, so the check is made here.
        if (!c_->model) return;
        c_->line(QStringLiteral("CAPTIONS %1").arg(c_->model->captionBlocks().size()));
        settle();
    }

    void settle() {
        after(c_, kSettle, [self = shared_from_this()] { self->play(); });
    }

    void play() {
        EditorModel& m = *c_->model;
        if (has("--handoff-loop")) {
            Project p = m.project();
            p.inPoint = kLoopIn;
            m.library().writeProject(std::move(p));
            // The project is read again after the first write, so the second write carries the in
            // point along with the out point.
            p = m.project();
            p.outPoint = kLoopOut;
            m.library().writeProject(std::move(p));
            // A developer run leaves the user's saved choice as it found it.
            loopWas_ = m.transport().loop();
            // The stored value is read before setLoop(true), which could change it. It stays empty
            // when the key was never stored, and report() then removes the key instead of writing
            // one.
            savedLoop_ = m.defaults().value(kLoopKey);
            m.transport().setLoop(true);
        }
        m.transport().play();
        start_ = now();
        poll();
    }

    // One step of the measurement, which queues the next when its own work is done. The 2 ms are
    // thus the least gap between samples: time spent in a move or a mute widens it and shows in
    // the figures. The end is tested first, so nothing is changed or sampled once 3.5 s have
    // passed.
    void poll() {
        if (!c_->model) return;
        EditorModel& m = *c_->model;
        if (now() - start_ >= kMeasure) return report();
        if (has("--handoff-mute") && !muteDone_ && now() - start_ > kMuteAt) {
            muteDone_ = true;
            c_->line(QStringLiteral("MUTE on"));
            setFirstAudioMuted(m, true);
            // The unmute has its own timer and holds only the context, so it does not depend on
            // the run still being there.
            after(c_, kMuteFor, [c = c_] {
                if (!c->model) return;
                c->line(QStringLiteral("MUTE off"));
                setFirstAudioMuted(*c->model, false);
            });
        }
        // At most one move is made per poll. If a poll comes late, at 1.9 s with none made, the
        // first move goes now and the second, due after 1.8 s, on the next poll. The count rises
        // even when move() finds nothing to change.
        if (!has("--handoff-none") && handoff::moveDue(moves_, now() - start_)) {
            move(m);
            ++moves_;
        }
        if (now() - start_ > kSampleFrom) {
            // The braces fix the order of reading: the clock first, then the playhead.
            samples_.push_back({now(), m.transport().playhead()});
            frames_.see(now(), m.transport().engine().shownTime());
        }
        after(c_, kPoll, [self = shared_from_this()] { self->poll(); });
    }

    // Pushes every clip that starts after half a second further on, or with
    // "--handoff-track" onto the second tracks (a project without them keeps its tracks).
    void move(EditorModel& m) {
        // With a 3 s file the second copy starts at 3 s and goes to 3.5, 4 and 4.5 s over the
        // three moves. A clip at exactly 0.5 s stays, while clips the project already had beyond
        // that point go along.
        std::set<Uuid> later;
        for (const Clip& clip : m.project().clips)
            if (clip.start > kMovedFrom) later.insert(clip.id);
        const bool onTracks = has("--handoff-track");
        m.mutate([&later, onTracks](Project& p) {
            const bool tracks = p.videoTracks.size() >= 2 && p.audioTracks.size() >= 2;
            // The empty ids are never assigned, since the branch that sets trackID runs only when
            // the second tracks exist.
            const Uuid video = tracks ? p.videoTracks[1].id : Uuid(), audio = tracks ? p.audioTracks[1].id : Uuid();
            p.clips.mutateWhere([&later](const Clip& clip) { return later.contains(clip.id); },
                                [&](Clip& clip) {
                                    if (!onTracks) {
                                        clip.start += kMoveStep;
                                    } else if (tracks) {
                                        clip.trackID = clip.kind == ClipKind::audio ? audio : video;
                                    }
                                });
        });
    }

    // Called only from poll(), right after its check of the model. The playing state is read
    // before the loop setting is put back, so it describes the measured playback.
    void report() {
        EditorModel& m = *c_->model;
        handoff::Report r;
        r.longestStill = handoff::longestStill(samples_);
        r.drift = handoff::drift(samples_);
        r.playing = m.transport().isPlaying();
        r.length = length_;
        r.moves = moves_;
        r.longestBetweenFrames = frames_.longestBetween();
        r.backward = frames_.backward();
        // The user's saved choice is back before the line: whoever reads the
        // line as the end of the run (and ends the program) finds it so.
        if (loopWas_) {
            // The transport goes first and the stored value last, so the store ends as it was
            // found whatever setLoop() wrote there.
            m.transport().setLoop(*loopWas_);
            if (savedLoop_) {
                m.defaults().set(kLoopKey, *savedLoop_);
            } else {
                m.defaults().remove(kLoopKey);
            }
        }
        c_->line(handoff::line(r));
    }

    ContextPtr c_;
    MediaAsset asset_;
    double length_;
    double start_ = 0;
    int moves_ = 0;
    bool muteDone_ = false;
    // At most about 1500 entries: 3 s of sampling at 2 ms.
    std::vector<handoff::Sample> samples_;
    handoff::FrameWatch frames_;
    // Has a value only in a loop run, which is how report() knows there is something to restore.
    std::optional<bool> loopWas_;
    std::optional<Defaults::Json> savedLoop_;
};

}  // namespace

// Calls done as soon as the import is requested, so the chain's later blocks run alongside the
// measurement and do not wait for its line.
void handoffTest(const ContextPtr& context, const QString& path, Done done) {
    if (!context->model) return done();
    const ContextPtr c = context;
    context->model->library().importFiles({path}, false, [c](std::vector<MediaAsset> added) {
        if (added.empty() || !c->model) return;
        EditorModel& m = *c->model;
        const MediaAsset& item = added.front();
        const Project& p = m.project();
        // Both copies go in with one insert, the second starting where the first ends: 0 and 3 s
        // for a 3 s file. Without a first video and audio track nothing is placed, but the run
        // still starts.
        if (!p.videoTracks.empty() && !p.audioTracks.empty()) {
            const Uuid video = p.videoTracks.front().id, audio = p.audioTracks.front().id;
            std::vector<Clip> clips = m.makeClips(DragPayload::asset(item.id), 0, video, audio);
            for (Clip& clip : m.makeClips(DragPayload::asset(item.id), item.duration, video, audio))
                clips.push_back(std::move(clip));
            m.insert(std::move(clips));
        }
        if (c->args.has(QStringLiteral("--handoff-hdr"))) {
            // The copy is taken after the insert, so writing it back keeps the new clips.
            Project hdr = m.project();
            hdr.hdr = true;
            m.library().writeProject(std::move(hdr));
        }
        std::make_shared<HandoffRun>(c, item)->start();
    });
    done();
}

}  // namespace qf::scenarios
