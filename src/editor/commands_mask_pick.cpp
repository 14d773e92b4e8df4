// Smart-mask picking: a click in the viewer names a subject, whose mask is
// written at once from the clicked frame while a background search follows
// the subject through the part of the media the clip plays.

#include <algorithm>
#include <atomic>
#include <cmath>

#include <QPointer>

#include "editor/command_services.h"
#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "platform/core/main_thread.h"

namespace qf {

using namespace commands;

namespace {

constexpr double kChunk = 2;           // seconds of frames read at a time
constexpr double kPastEnd = 0.2;       // the forward pass reads this far past the range
constexpr double kRangeMargin = 0.5;   // source seconds searched each side of what the clip plays
constexpr double kNeedInset = 0.45;    // a stored range is enough when it covers the span this far in
constexpr double kNeedSlack = 0.05;
constexpr double kFramesPerSecond = 30;  // expected frames per second, for progress
// The longer side of a matte is scaled down to this; smaller pictures keep their size, apart from
// the rounding in matteSide.
constexpr int kLongestMatteSide = 640;
constexpr int kShortestMatteSide = 16;

const QString kNeedsVideo = QStringLiteral("A smart mask needs a video clip (not reversed).");
const QString kMoveOver = QStringLiteral("Move the playhead over the clip first.");
const QString kClickPicture = QStringLiteral("Click on the clip's picture.");
const QString kLooking = QStringLiteral("Looking\u2026");
const QString kNothing =
    QStringLiteral("Nothing stands out there. Click a person, an animal or an object in the picture.");
const QString kUnreadable = QStringLiteral("This clip's picture couldn't be read.");

// The displayed orientation of a clip's picture: the source's orientation
// turned by the clip's quarter turns through up, right, down, left; mirrored
// orientations stay as they are.
int turnedOrientation(int orientation, const Clip& clip) {
    if (clip.kind != ClipKind::video && clip.kind != ClipKind::image) return orientation;
    const int turns = clip.transform && clip.transform->quarterTurns ? *clip.transform->quarterTurns : 0;
    // Only one to three quarter turns change anything; absent, zero or other values leave the
    // source's orientation.
    if (turns < 1 || turns > 3) return orientation;
    static constexpr int cycle[4] = {1, 6, 3, 8};
    const int* at = std::find(std::begin(cycle), std::end(cycle), orientation);
    if (at == std::end(cycle)) return orientation;
    // Each turn moves one place along the cycle and wraps round: orientation 6 is at index 1, so
    // three turns give (1 + 3) % 4 = 0, which is orientation 1.
    return cycle[(at - std::begin(cycle) + turns) % 4];
}

// A point of the displayed picture as fractions of the stored frame.
std::pair<double, double> storedPoint(int orientation, double u, double v) {
    // Orientations 5 to 8 swap the axes, so there v decides the stored x. With orientation 6 the
    // displayed point (0.25, 0.1) becomes (0.1, 0.75). An unknown orientation passes the point
    // through.
    switch (orientation) {
        case 2: return {1 - u, v};
        case 3: return {1 - u, 1 - v};
        case 4: return {u, 1 - v};
        case 5: return {v, u};          // transposed
        case 6: return {v, 1 - u};
        case 7: return {1 - v, 1 - u};  // transposed the other way
        case 8: return {1 - v, u};
        default: return {u, v};
    }
}

int matteSide(double side, double f) {
    // Halving, rounding and doubling gives an even side: 607 pixels at 640/1080 come to 359.7,
    // half of that rounds to 180, and the side is 360.
    const int even = 2 * static_cast<int>(std::round(side * f / 2));
    // Very thin pictures are held at the minimum, which gives up their proportions: 1920 x 30
    // would shrink to 640 x 10 and gets 640 x 16.
    return std::max(even, kShortestMatteSide);
}

// How a search ended. "nothing" means the first frame was read but no subject was found at the
// point; "failed" covers both an unreadable first frame and a cancelled search.
enum class Outcome { done, nothing, failed };

// Shared between the main thread, which sets the flag in stopSubject, and the search, which polls
// it; hence the atomic.
struct SearchTask {
    std::atomic<bool> cancelled{false};
};

}  // namespace

// The span of source time to search, never below 0 and never with upper under lower. It is worked
// out the same way for a new search and for judging a stored one, so both must keep using it.
Project::ClosedRange EditorModel::subjectRange(const Clip& clip, double length) {
    const double a = sourceAt(clip, clip.start);
    const double b = sourceAt(clip, clip.start + clip.duration);
    // The two source times are put in order here, so the result does not depend on which end of
    // the clip comes first in the source.
    const double lower = std::max(std::min(a, b) - kRangeMargin, 0.0);
    // A clip playing 2 to 6 s of a 6.2 s movie gives 1.5 to 6.2. When the length is unknown and
    // passed as 0, the inner max lifts it to lower, and the range shrinks to the single point
    // lower.
    const double upper = std::max(std::min(std::max(a, b) + kRangeMargin, std::max(length, lower)), lower);
    return {lower, upper};
}

void EditorModel::toggleSubjectPicking(const Uuid& clipID, bool forColor) {
    state().setSubjectNote(std::nullopt);
    // A second call for the same clip turns picking off again; a call for another clip moves
    // picking there.
    if (state().subjectPicking() == clipID) {
        state().setSubjectPicking(std::nullopt);
        return;
    }
    state().setSubjectForColor(forColor);
    // pickSubject reads the click against the playhead's position, so the picture has to stand
    // still while the user aims.
    transport_->pause();
    state().setBalancing(std::nullopt);
    state().setSubjectPicking(clipID);
}

// Takes the click as fractions of the project's frame and carries it back to the stored picture:
// undo the clip's transform, undo the fit into the frame, undo the orientation. A refused click
// leaves a note and keeps picking on, so the user can try again.
void EditorModel::pickSubject(double x, double y) {
    const auto clip = state().subjectPicking() ? project().clip(*state().subjectPicking()) : std::nullopt;
    // The clip may have been deleted since picking began; then picking simply ends.
    if (!clip) {
        state().setSubjectPicking(std::nullopt);
        return;
    }
    const Clip& c = *clip;
    const MediaRuntime* runtime = nullptr;
    if (c.assetID) {
        auto it = library_->media().runtimes().find(*c.assetID);
        if (it != library_->media().runtimes().end()) runtime = &it->second;
    }
    // A clip whose media has no runtime entry is refused with the same note, as are pictures
    // without a size, which would divide by zero below.
    if (c.kind != ClipKind::video || c.reversed.value_or(false) || !runtime || !runtime->hasVideoTrack ||
        runtime->naturalWidth <= 0 || runtime->naturalHeight <= 0) {
        state().setSubjectNote(kNeedsVideo);
        return;
    }
    if (!covers(c, transport_->playhead())) {
        state().setSubjectNote(kMoveOver);
        return;
    }
    // A click from an agent's tool may be anything; only a point on the frame counts.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        state().setSubjectNote(kClickPicture);
        return;
    }

    const double W = project().width;
    const double H = project().height;
    double px = x * W;
    double py = y * H;
    const int orientation = turnedOrientation(runtime->orientation, c);
    // These orientations lie on their side, so width and height change places before the fit is
    // worked out.
    const bool transposed = orientation >= 5 && orientation <= 8;
    const double dw = transposed ? runtime->naturalHeight : runtime->naturalWidth;
    const double dh = transposed ? runtime->naturalWidth : runtime->naturalHeight;
    // The picture is fitted whole and centred. A 1080 x 1920 picture in a 1920 x 1080 frame gets s
    // = 0.5625, is 607.5 pixels wide and begins 656.25 pixels from the left.
    const double s = std::min(W / dw, H / dh);
    if (c.transform && !(*c.transform == ClipTransform{})) {
        // The transform is asked for at the time since the clip's start, not at the timeline's
        // time. A scale of zero or less cannot be divided out and is passed over.
        if (auto t = c.transform->at(transport_->playhead() - c.start); t && t->scale > 0) {
            // Takes off the offset, a fraction of the frame, then the scale about the centre: in a
            // 1920 wide frame at scale 2 without offset, 1440 goes back to 960 + 480 / 2 = 1200.
            px = W / 2 + (px - W / 2 - t->x * W) / t->scale;
            py = H / 2 + (py - H / 2 - t->y * H) / t->scale;
        }
    }
    const double u = (px - (W - dw * s) / 2) / (dw * s);
    const double v = (py - (H - dh * s) / 2) / (dh * s);
    // Written as a negated test so that a NaN, for which every comparison is false, is refused
    // too. Points on the empty bars beside the picture fall outside 0 to 1.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) {
        state().setSubjectNote(kClickPicture);
        return;
    }
    const auto [sx, sy] = storedPoint(orientation, u, v);
    // The pick keeps source time, so it still names the same frame after the clip is moved on the
    // timeline.
    const SubjectPick pick(Uuid::random(), sx, sy, sourceAt(c, transport_->playhead()));
    findSubject(pick, c, *runtime, true);
}

// Registers the search under the pick's id, then hands the reading to the background. Results come
// back as steps on the main thread: firstFrame, progress after each chunk, and completion in every
// case. `picked` tells a user's click, which writes the mask and shows notes, from a repeat search
// for a mask that already exists.
void EditorModel::findSubject(const SubjectPick& pick, const Clip& clip, const MediaRuntime& media, bool picked) {
    if (picked) state().setSubjectNote(kLooking);
    const double length = std::isfinite(media.asset.duration) ? media.asset.duration : 0;
    const Project::ClosedRange range = subjectRange(clip, length);
    // Read once here, so that picking for another purpose later does not change what this search
    // writes.
    const bool forColor = state().subjectForColor();
    auto progress = state().subjectProgress();
    progress[pick.id] = 0;
    state().setSubjectProgress(std::move(progress));

    auto task = std::make_shared<SearchTask>();
    // While this entry exists searchMissingSubjects leaves the subject alone, and stopSubject can
    // reach the flag through it.
    state().subjectTasks()[pick.id] = task;

    const CommandServices& services = commandServices();
    const auto tracker = services.tracker;
    const auto mattes = services.mattes;
    const Uuid clipID = clip.id;
    QPointer<EditorModel> weak(this);

    // Every step back on the main thread does nothing once the model is gone.
    // The search thread never touches the model itself, not even as the
    // context of the hand-over: the model may be deleted on the main thread
    // at any moment, so whether it lives is asked there.
    auto onMain = [weak](std::function<void(EditorModel&)> step) {
        onMainThread([weak, step = std::move(step)] {
            if (weak) step(*weak);
        });
    };

    // Runs once the first matte has been added, so the clip does not get a subject that has no
    // matte yet. For a repeat search the mask is already there and only the picture is renewed.
    auto firstFrame = [pick, clipID, picked, forColor](EditorModel& m) {
        if (picked) {
            m.mutate([&](Project& p) {
                const auto& list = p.clips.get();
                for (std::size_t i = 0; i < list.size(); ++i) {
                    if (list[i].id != clipID) continue;
                    Clip& c = p.clips.at(i);
                    // An existing mask keeps its other settings; only the switch, the subject and,
                    // when picking for colour, the two fields below change.
                    ClipMask mask = c.mask.value_or(ClipMask{});
                    mask.on = true;
                    mask.subject = pick;
                    if (forColor) {
                        mask.colorOnly = true;
                        mask.shadow.reset();
                    }
                    c.mask = mask;
                    break;
                }
            });
            m.state().setSubjectNote(std::nullopt);
            // The user may have moved on to picking for another clip meanwhile; that must not be
            // ended here.
            if (m.state().subjectPicking() == clipID) m.state().setSubjectPicking(std::nullopt);
        }
        m.transport().renewRebuild();
    };
    auto progressStep = [id = pick.id](double value) {
        return [id, value](EditorModel& m) {
            if (!m.state().subjectProgress().contains(id)) return;  // stopped meanwhile
            auto p = m.state().subjectProgress();
            p[id] = value;
            m.state().setSubjectProgress(std::move(p));
            // Progress alone does not rebuild during playback; completion does so whether playing
            // or not.
            if (!m.transport().isPlaying()) {
                m.transport().renewRebuild();
            }
        };
    };
    auto completion = [id = pick.id, clipID, picked](Outcome outcome) {
        return [id, clipID, picked, outcome](EditorModel& m) {
            auto p = m.state().subjectProgress();
            // After stopSubject the entry is already gone, erase returns 0 and the progress is not
            // set again.
            if (p.erase(id)) m.state().setSubjectProgress(std::move(p));
            m.state().subjectTasks().erase(id);
            if (outcome == Outcome::nothing) {
                // Remembered as lost, so searchMissingSubjects does not start the same hopeless
                // search over and over.
                m.state().subjectsLost().insert(id);
                if (picked) m.state().setSubjectNote(kNothing);
            } else if (outcome == Outcome::failed) {
                m.state().subjectsLost().insert(id);
                // A search cancelled after its first frame also ends here as failed. By then
                // firstFrame has ended picking for this clip, so the note about an unreadable
                // picture normally stays away.
                if (picked && m.state().subjectPicking() == clipID) m.state().setSubjectNote(kUnreadable);
            }
            m.transport().renewRebuild();
        };
    };

    // Even this early exit goes through completion, since the progress and task entries made above
    // have to be removed.
    if (!tracker || !mattes || !services.background) {
        // Without a tracker nothing can be read.
        onMain(completion(Outcome::failed));
        return;
    }

    const double mw = media.naturalWidth;
    const double mh = media.naturalHeight;
    const double m = std::max(mw, mh);
    // Never above 1, so small pictures are not enlarged; the test on m keeps a picture without a
    // size from dividing by zero.
    const double f = m <= 1 ? 1 : std::min(kLongestMatteSide / m, 1.0);
    const int width = matteSide(mw, f);
    const int height = matteSide(mh, f);

    // Captures by value because findSubject may have returned long before the search ends. Nothing
    // in here may use a member of the model.
    services.background([=] {
        const Uuid id = pick.id;
        auto raise = [&mattes] { mattes->raise(); };
        auto read = [&](double from, double to) {
            // The reader gets the cancel flag itself, so a stop is visible to it during a read and
            // not only between frames.
            return tracker->read(media.file, media.videoTrack, from, to, width, height, &task->cancelled);
        };
        // Called on the spot, so that each early return still arrives at the completion step
        // below. Every path out of it ends with either abandon or finish for the track begun here.
        const auto outcome = [&]() -> Outcome {
            auto track = mattes->begin(id, width, height);
            // The clip may have been trimmed since the pick: a pick at 9 s with a range of 1.5 to
            // 6.5 starts at 6.5.
            const double t0 = std::min(range.upper, std::max(pick.time, range.lower));
            const double end = range.upper + kPastEnd;
            auto first = read(t0, std::min(end, t0 + kChunk));
            if (!first || first->empty()) {
                mattes->abandon(*track, id);
                return Outcome::failed;
            }
            const SubjectTracker::Frame f0 = first->front();
            const auto start = tracker->chosen(f0, pick.x, pick.y);
            if (!start) {
                mattes->abandon(*track, id);
                return Outcome::nothing;
            }
            // The clicked frame's matte goes in before firstFrame is posted, and the rest follows
            // while the user already sees a result.
            mattes->add(tracker->matte(f0, start->labels, width, height), f0.time, *track, id);
            raise();
            onMain(firstFrame);

            double n = 1;
            // A 4 s range expects 120 frames, so 60 frames done show as 0.5. The floor of 1 guards
            // the division when the range is a single point.
            const double expected = std::max((range.upper - range.lower) * kFramesPerSecond, 1.0);
            // One frame of either pass: false when the search was cancelled.
            auto step = [&](const SubjectTracker::Frame& frame, SubjectTracker::Choice& choice) {
                if (task->cancelled) return false;
                auto next = tracker->follow(choice, frame);
                // A frame where the subject is not found gets a matte made from no labels, so the
                // frame is still accounted for.
                mattes->add(tracker->matte(frame, next ? next->labels : std::vector<int>{}, width, height), frame.time,
                            *track, id);
                // The last good choice is kept across misses, so the subject can be taken up again
                // when it comes back.
                if (next) choice = std::move(*next);
                n += 1;
                return true;
            };
            auto chunkDone = [&] {
                // Media with more frames per second than expected would run past 1; the full value
                // is kept for after finish.
                onMain(progressStep(std::min(n / expected, 0.99)));
                raise();
            };

            SubjectTracker::Choice choice = *start;
            // The first frame of the chunk has its matte already and is left out here.
            std::vector<SubjectTracker::Frame> chunk(first->begin() + 1, first->end());
            double c = t0;
            while (true) {
                for (const auto& frame : chunk) {
                    if (!step(frame, choice)) {
                        mattes->abandon(*track, id);
                        return Outcome::failed;
                    }
                }
                chunkDone();
                c += kChunk;
                // The margin past the end does not earn a chunk of its own. From 3 s with upper at
                // 6.5, the reads are 3 to 5 and 5 to 6.7, then c is 7 and the pass ends.
                if (range.upper <= c) break;
                // A chunk that cannot be read counts as empty and the pass goes on; only the very
                // first read can fail the search.
                chunk = read(c, std::min(end, c + kChunk)).value_or(std::vector<SubjectTracker::Frame>{});
            }

            if (t0 > range.lower) {
                // The forward pass left the choice at its last frame, so the backward pass starts
                // again from the clicked one.
                choice = *start;
                double e = t0;
                while (true) {
                    // Chunks step back from the click: from 3 s with lower at 0.5, the reads are 1
                    // to 3 and 0.5 to 1.
                    const double b = std::max(range.lower, e - kChunk);
                    auto frames = read(b, e).value_or(std::vector<SubjectTracker::Frame>{});
                    // Drops the clicked frame and anything later, which the forward pass has
                    // covered; the small tolerance absorbs rounding in frame times.
                    std::erase_if(frames, [&](const SubjectTracker::Frame& fr) { return !(fr.time < f0.time - 0.0001); });
                    // Frames are walked latest first, so each is compared with its neighbour in
                    // time.
                    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
                        if (!step(*it, choice)) {
                            mattes->abandon(*track, id);
                            return Outcome::failed;
                        }
                    }
                    chunkDone();
                    if (range.lower < b)
                        e = b;
                    else
                        break;
                }
            }
            // The range reported is the one asked for, without the stretch read past its end.
            mattes->finish(*track, id, range);
            onMain(progressStep(1));
            return Outcome::done;
        }();
        onMain(completion(outcome));
    });
}

void EditorModel::stopSubject(const Uuid& subjectID) {
    auto& tasks = state().subjectTasks();
    if (auto it = tasks.find(subjectID); it != tasks.end()) {
        // findSubject stores a SearchTask here, which makes the cast valid. The search holds its
        // own pointer to the task, so erasing the entry does not take the flag away from it.
        std::static_pointer_cast<SearchTask>(it->second)->cancelled = true;
        tasks.erase(it);
    }
    auto p = state().subjectProgress();
    // With the entry gone, progress steps still on their way find no id and do nothing.
    if (p.erase(subjectID)) state().setSubjectProgress(std::move(p));
}

// Starts a search for each subject whose stored mattes do not cover what its clip plays now, for
// instance after a trim has lengthened the clip. Running and lost subjects are passed over.
void EditorModel::searchMissingSubjects() {
    const CommandServices& services = commandServices();
    // A copy of the list shares its clips: finding a subject may change the
    // project while this walks the list as it was, without copying every clip.
    const CowVector<Clip> clips = project().clips;
    for (const Clip& c : clips) {
        if (!c.mask || !c.mask->subject) continue;
        const SubjectPick& subject = *c.mask->subject;
        if (state().subjectTasks().contains(subject.id) || state().subjectsLost().contains(subject.id)) continue;
        if (c.kind != ClipKind::video || !c.assetID) continue;
        const auto& runtimes = library_->media().runtimes();
        auto it = runtimes.find(*c.assetID);
        if (it == runtimes.end() || !it->second.hasVideoTrack || it->second.naturalWidth <= 0) continue;
        // A copy, so that nothing findSubject sets off can pull the entry away while it is in use.
        const MediaRuntime runtime = it->second;
        const double length = std::isfinite(runtime.asset.duration) ? runtime.asset.duration : 0;
        const auto range = subjectRange(c, length);
        const double mid = (range.lower + range.upper) / 2;
        // The margins are not insisted on. A range of 1.5 to 6.5 needs only 1.95 to 6.05, so
        // stored mattes from 1.9 to 6.1 are enough. In a short range such as 1 to 1.6 both ends
        // meet at the middle, 1.3, instead of crossing.
        const double needLow = std::min(mid, range.lower + kNeedInset);
        const double needHigh = std::max(mid, range.upper - kNeedInset);
        if (services.mattes) {
            const auto covered = services.mattes->loadedRange(subject.id);
            if (covered && needLow >= covered->lower - kNeedSlack && needHigh <= covered->upper + kNeedSlack) continue;
        }
        findSubject(subject, c, runtime, false);
    }
}

void EditorModel::findMissingSubjects() { searchMissingSubjects(); }

}  // namespace qf
