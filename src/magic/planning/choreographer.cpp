/*
 * Turns a decided cut into a list of edits in which each task names, by index, the earlier tasks
 * it waits for. Frame-aligned timing comes first, then a chain per shot of place, blade or trim,
 * and move; the title, the track tidying and the finishing touches hang on the index of a shot's
 * move, so the chains must exist before them. The song is worked out last, on a trial copy with
 * those tasks applied, yet its plays go to the front of the plan. That is why indexes stay local
 * to their list until they are shifted at the end.
 */
#include "magic/planning/choreographer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "magic/local/music_bed.h"
#include "model/edit_constants.h"

namespace qf {

namespace {

constexpr double kTitleShare = 0.12;  // of the cut's length
constexpr double kTitleShortest = 2, kTitleLongest = 3;
constexpr double kTitleSize = 130;
constexpr double kMusicFadeIn = 0.3;
constexpr double kDissolve = 0.5;
constexpr double kLastFadeOut = 0.6;
constexpr double kLookContrast = 12, kLookSaturation = 18;
constexpr double kExposureWorth = 0.2;
// Below this a blade would cut off too little head to be worth showing.
constexpr double kBladeHead = 0.2;

// Rounds down, not to nearest, so a pad already limited to the material its media has cannot grow
// past it: 0.47 s at 30 fps is 14.1 frames and becomes 14.
double floorToFrame(double t, double fps) {
    // A hair of slack so a pad that is a whole number of frames in decimal
    // does not lose a frame to binary rounding.
    return std::floor(t * fps + 1e-9) / fps;
}

Track newTrack(TrackKind kind) { return Track(kind); }

Clip baseClip(const Uuid& track, ClipKind kind) {
    Clip c;
    c.trackID = track;
    c.kind = kind;
    return c;
}

}  // namespace

std::optional<MagicPlan> Choreographer::plan(const Project& project, const EditDecision& decision) {
    const auto& shots = decision.shots;
    if (shots.empty()) return std::nullopt;
    const std::size_t n = shots.size();
    const double fps = project.fps;
    const double halfFrame = 0.5 / fps;

    MagicPlan plan;
    Project& base = plan.base;
    base = project;
    // Assets, settings and tracks carry over from the project; its clips and in and out points do
    // not.
    base.clips = CowVector<Clip>();
    base.inPoint.reset();
    base.outPoint.reset();
    while (base.videoTracks.size() < 2) base.videoTracks.push_back(newTrack(TrackKind::video));
    // Counted before tracks are added, because it later tells whether the third audio track was
    // the project's own. With a song, a project of one audio track grows to three and the third is
    // dropped again; a project that had three keeps them.
    const std::size_t audioBefore = base.audioTracks.size();
    const std::size_t audioWanted = decision.music ? 3 : 2;
    while (base.audioTracks.size() < audioWanted) base.audioTracks.push_back(newTrack(TrackKind::audio));
    base.videoTracks.mutateWhere([](const Track& t) { return t.locked; }, [](Track& t) { t.locked = false; });
    base.audioTracks.mutateWhere([](const Track& t) { return t.locked; }, [](Track& t) { t.locked = false; });
    const Uuid v1 = base.videoTracks[0].id, v2 = base.videoTracks[1].id;
    const Uuid a1 = base.audioTracks[0].id;
    // The shots' sound is laid out roughly on the last track and slides up to
    // A1, so the song takes A2, the first track that stays free.
    const Uuid a2 = decision.music ? base.audioTracks[2].id : base.audioTracks[1].id;
    const Uuid songTrack = base.audioTracks[1].id;
    // A track added only for the rough layout goes again once it is empty.
    const std::optional<Uuid> roughOnly =
        decision.music && audioBefore < 3 ? std::optional<Uuid>(base.audioTracks[2].id) : std::nullopt;

    // Cut timing: the running sum is rounded, so each shot ends where the next begins.
    std::vector<double> S(n), L(n), H(n), T(n), W(n), R(n), F(n);
    // All per shot in play order, in timeline seconds: S and L are start and length in the
    // finished cut, H and T the spare head and tail, W the whole rough clip, R where that clip is
    // first laid, and F where its wanted part begins there.
    double a = 0;
    for (std::size_t k = 0; k < n; ++k) {
        S[k] = roundToFrame(a, fps);
        a += shots[k].duration;
        // Lengths are differences of rounded starts, so rounding never piles up along the cut. At
        // 30 fps two shots of 1.01 s get 30 and 31 frames. A shot that rounds to nothing still
        // gets one frame.
        L[k] = std::max(roundToFrame(a, fps) - S[k], 1 / fps);
    }
    const double total = roundToFrame(a, fps);

    // The seed depends only on the two counts: 5 shots and 20 assets give 39615. Draws are taken
    // in a fixed order (pads, shuffle, then placement delays), so adding or removing one changes
    // everything drawn after it.
    SeededRandom random(std::uint64_t(7919) * std::uint64_t(n) + std::uint64_t(project.assets.size()));
    for (std::size_t k = 0; k < n; ++k) {
        // Both pads are drawn for photos as well, though only video is then limited by its media.
        double h = 0.35 + 0.45 * random.next();
        double t = 0.35 + 0.5 * random.next();
        const auto& shot = shots[k];
        const double speed = std::max(0.01, shot.speed);
        if (shot.asset.kind == MediaKind::video) {
            // The head cannot reach before the media's start, nor the tail past its end. A shot
            // from 0.4 s at speed 2 has at most 0.2 s of head; one from 7 s of a 10 s clip at
            // speed 1, lasting 2.8 s, has at most 0.2 s of tail. A negative tail becomes zero
            // below.
            h = std::min(h, shot.source / speed);
            t = std::min(t, (shot.asset.duration - shot.source) / speed - L[k]);
        }
        H[k] = std::max(0.0, floorToFrame(h, fps));
        T[k] = std::max(0.0, floorToFrame(t, fps));
        W[k] = H[k] + L[k] + T[k];
    }

    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // A Fisher-Yates shuffle; a single shot skips the loop and draws nothing. The index stays in
    // range only while next() is below 1.
    for (std::size_t i = n - 1; i >= 1; --i) {
        const auto j = static_cast<std::size_t>(random.next() * double(i + 1));
        if (j != i) std::swap(order[i], order[j]);
    }
    double rough = 0;
    // Rough clips lie end to end in shuffled order, so they do not overlap on V2.
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t k = order[p];
        R[k] = rough;
        F[k] = R[k] + H[k];
        rough += W[k];
    }

    // The shots, the title and the finishing touches are built first in a
    // list of their own; the song's tasks go before them in the plan, so
    // their places in it are shifted by the song's count at the end.
    std::vector<MagicTask> tasks;
    // The returned index is what later tasks wait on, so a task can only depend on ones added
    // before it.
    auto add = [&](MagicEdit edit, std::vector<int> after, double delay) {
        tasks.push_back(MagicTask{std::move(edit), std::move(after), delay});
        return int(tasks.size()) - 1;
    };

    // Filled in shuffled order but indexed by play position, which is how the loops below read it.
    std::vector<Cut> cuts(n);
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t k = order[p];
        const auto& shot = shots[k];
        Clip picture = baseClip(v2, shot.asset.kind == MediaKind::image ? ClipKind::image : ClipKind::video);
        picture.assetID = shot.asset.id;
        picture.start = R[k];
        picture.duration = W[k];
        // The head is in timeline seconds, so it is scaled by speed to step back in the media.
        // With source 10, speed 2 and a head of 0.5 the clip starts at 9, and cutting the head
        // brings it to 10 again.
        picture.sourceStart = shot.asset.kind == MediaKind::image ? 0 : shot.source - H[k] * std::max(0.01, shot.speed);
        if (shot.asset.kind == MediaKind::video) picture.speed = shot.speed;
        std::vector<Clip> clips{picture};
        if (shot.asset.kind == MediaKind::video && shot.asset.hasAudio) {
            const Uuid link = Uuid::random();
            clips[0].linkID = link;
            Clip sound = baseClip(a2, ClipKind::audio);
            sound.assetID = shot.asset.id;
            sound.start = R[k];
            sound.duration = W[k];
            sound.sourceStart = clips[0].sourceStart;
            sound.speed = clips[0].speed;
            sound.linkID = link;
            clips.push_back(sound);
        }
        std::vector<Uuid> ids;
        for (const Clip& c : clips) ids.push_back(c.id);

        const int placed = add(MagicEdit::place(clips, shot.asset.id), {}, 0.09 * double(p) + 0.25 * random.next());
        std::vector<int> waits{placed};
        // Shots 1, 4, 7 and so on are bladed instead of trimmed. The ids of the pieces after the
        // blade are chosen here, since the tasks that follow must name them before any blade has
        // run; the old ids stay with the head, which is removed.
        if (k % 3 == 1 && H[k] > kBladeHead) {
            std::map<Uuid, Uuid> pieces;
            std::vector<Uuid> pieceIds;
            for (const Uuid& id : ids) {
                pieceIds.push_back(Uuid::random());
                pieces[id] = pieceIds.back();
            }
            const int bladed = add(MagicEdit::blade(ids, F[k], pieces, Uuid::random()), {placed}, 0);
            const int removed = add(MagicEdit::remove(ids, false), {bladed}, 0.03);
            ids = pieceIds;
            waits = {bladed, removed};
        } else if (H[k] > halfFrame) {
            // Pads are whole frames or zero, so half a frame is a rounding-proof test for having
            // one.
            waits.push_back(add(MagicEdit::trimHead(ids, R[k], F[k]), {placed}, 0));
        }
        if (T[k] > halfFrame) waits.push_back(add(MagicEdit::trimTail(ids, R[k] + W[k], F[k] + L[k]), waits, 0.02));
        // The picture is first in ids in both branches, the sound second when there is one.
        std::map<Uuid, Uuid> tracks{{ids[0], v1}};
        if (ids.size() > 1) tracks[ids[1]] = a1;
        const int moved = add(MagicEdit::move(ids, F[k], S[k], tracks), waits, 0);
        cuts[k] = Cut{ids[0], ids.size() > 1 ? std::optional<Uuid>(ids[1]) : std::nullopt, moved, F[k]};
    }

    if (!decision.title.empty()) {
        // A 10 s cut would give 1.2 s and gets 2, a 20 s cut gets 2.4, and a 30 s cut would give
        // 3.6 and gets 3.
        const double length = std::clamp(total * kTitleShare, kTitleShortest, kTitleLongest);
        double start = 0;
        std::vector<int> waits;
        if (decision.titleAtEnd) {
            start = roundToFrame(std::max(0.0, total - length), fps);
            for (const Cut& c : cuts) waits.push_back(c.moved);
        } else {
            for (const Cut& c : cuts)
                if (c.roughFrom < length) waits.push_back(c.moved);
        }
        Clip title = baseClip(v2, ClipKind::text);
        title.start = start;
        // On the frame grid, and never past the end of the picture.
        title.duration = decision.titleAtEnd ? std::max(1 / fps, total - start)
                                             : std::min(roundToFrame(length, fps), std::max(1 / fps, total - start));
        // Placed empty; the typing task fills in the words, and both fades wait for it.
        title.text.string = "";
        title.text.size = kTitleSize;
        const Uuid id = title.id;
        const int placed = add(MagicEdit::place({title}, std::nullopt), waits, 0);
        const int typed = add(MagicEdit::type(id, decision.title), {placed}, 0);
        add(MagicEdit::fadeIn(id, 0.4), {typed}, 0);
        add(MagicEdit::fadeOut(id, 0.5), {typed}, 0.05);
    }

    if (roughOnly) {
        std::vector<int> moves;
        for (const Cut& c : cuts) moves.push_back(c.moved);
        // Copied into the closure because the edit runs after this function has returned. It looks
        // for clips on the track when it runs and leaves a track in use alone.
        const Uuid gone = *roughOnly;
        add(MagicEdit::change(std::nullopt, "Tidy tracks",
                              [gone](Project& p) {
                                  const bool used = std::any_of(p.clips.begin(), p.clips.end(),
                                                                [&](const Clip& c) { return c.trackID == gone; });
                                  if (!used) p.audioTracks.eraseIf([&](const Track& t) { return t.id == gone; });
                              }),
            moves, 0);
    }

    for (std::size_t k = 0; k < n; ++k) {
        const auto& shot = shots[k];
        const Cut& c = cuts[k];
        const int mk = c.moved;
        if (c.audio) {
            if (shot.gainDB != 0) add(MagicEdit::gain(*c.audio, 0, shot.gainDB), {mk}, 0.03);
            if (k % 2 == 0) add(MagicEdit::fadeIn(*c.audio, 0.2), {mk}, 0.08);
            else add(MagicEdit::fadeOut(*c.audio, 0.25), {mk}, 0.08);
        }
        // A dissolve involves two shots, so it also waits for the one before to land.
        if (k >= 1 && shot.dissolve)
            add(MagicEdit::transition(c.video, Transition{TransitionKind::dissolve, kDissolve}), {mk, cuts[k - 1].moved},
                0.1);
        if (k == n - 1) add(MagicEdit::fadeOut(c.video, kLastFadeOut), {mk}, 0.12);
        if (!decision.look.empty()) {
            add(MagicEdit::look(c.video, decision.look), {mk}, 0.1);
            add(MagicEdit::grade(c.video, MagicGradeKey::contrast, kLookContrast), {mk}, 0.15);
            add(MagicEdit::grade(c.video, MagicGradeKey::saturation, kLookSaturation), {mk}, 0.175);
        }
        // Smaller corrections are dropped: 0.1 adds no task, -0.3 does.
        if (std::abs(shot.exposure) >= kExposureWorth)
            add(MagicEdit::grade(c.video, MagicGradeKey::exposure, shot.exposure), {mk}, 0.125);
    }
    // The song under the cut, laid by the music bed on the cut as the tasks
    // leave it: its plays first in the plan, the sound around it (the song
    // ducking under the voices, the other shots' sound under the song) once
    // every shot has landed.
    std::vector<MagicTask> song;
    std::vector<MagicTask> sound;
    if (decision.music) {
        const auto& music = *decision.music;
        Project finished = base;
        // List order is a valid running order because each task waits only on earlier ones. The
        // edits act on a copy, so the plan's base stays without clips.
        for (const MagicTask& t : tasks) t.edit.apply(finished, 1);
        MusicBed::Ask ask;
        ask.song = MusicBed::Song{music.asset, music.source, music.loop};
        ask.start = 0;
        ask.end = total;
        ask.level = music.quiet ? MusicBed::Level::quiet : MusicBed::Level::normal;
        ask.spoken = decision.spoken;
        ask.loudness = decision.loudness;
        ask.track = songTrack;
        ask.fadeIn = kMusicFadeIn;
        ask.fadeOut = music.fadeOut;
        const MusicBed::Laid laid = MusicBed::lay(finished, ask);
        // Maps each placed song clip to its task, so that fades and levels can wait for the clip
        // they change. These indexes need no shift, as the song's tasks open the plan.
        std::map<Uuid, int> placedAt;
        int plays = 0;
        for (const MagicEdit& e : laid.song) {
            const auto clips = e.clipIDs();
            if (const auto* place = e.as<MagicEdit::Place>()) {
                song.push_back(MagicTask{e, {}, 0.1 * double(plays++)});
                for (const Clip& c : place->clips) placedAt[c.id] = int(song.size()) - 1;
                continue;
            }
            // An edit that names no clip, or one not placed by the song, waits for nothing.
            const auto at = clips.empty() ? placedAt.end() : placedAt.find(clips.front());
            const double delay = e.kind() == MagicEdit::Kind::fadeIn    ? 0.1
                                 : e.kind() == MagicEdit::Kind::fadeOut ? 0.2
                                                                        : 0.4;
            song.push_back(MagicTask{e, at == placedAt.end() ? std::vector<int>{} : std::vector<int>{at->second}, delay});
        }
        std::vector<int> landed;
        for (const Cut& c : cuts) landed.push_back(c.moved);
        for (const MagicEdit& e : laid.sound) sound.push_back(MagicTask{e, landed, 0});
    }
    // With 3 song tasks, a shot's task 5 becomes 8, and so does every reference to it.
    const int shift = int(song.size());
    for (MagicTask& t : tasks)
        for (int& i : t.after) i += shift;
    plan.tasks = std::move(song);
    plan.tasks.insert(plan.tasks.end(), tasks.begin(), tasks.end());
    const int settled = int(plan.tasks.size());
    for (MagicTask& t : sound) {
        // The shift must come before the link to the previous task is added, since that index is
        // already a place in the final plan. The first sound task gets no such link and waits only
        // for the shots.
        for (int& i : t.after) i += shift;
        // Each waits for the one before it too: a new track before the sound moved onto it.
        if (int(plan.tasks.size()) > settled) t.after.push_back(int(plan.tasks.size()) - 1);
        plan.tasks.push_back(std::move(t));
    }
    return plan;
}

}  // namespace qf
