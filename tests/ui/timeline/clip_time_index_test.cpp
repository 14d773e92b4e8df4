// The clips a draw visits: the index by time finds exactly the clips a pass
// over every clip would keep, in list order, and the neighbours the marks
// need as the project finds them.

#include <random>

#include <gtest/gtest.h>

#include "ui/timeline/clip_time_index.h"

namespace qf::timeline {
namespace {

// Tracks of clips with gaps, touching runs, an overlap now and then, and a
// long clip under many short ones, in a shuffled list order.
Project randomCut(std::mt19937& rng) {
    Project p;
    p.fps = 25;
    std::uniform_int_distribution<int> frames(1, 120);
    std::uniform_int_distribution<int> roll(0, 9);
    for (const Uuid& track : {p.videoTracks[0].id, p.videoTracks[1].id, p.audioTracks[0].id}) {
        double at = 0;
        const bool audio = track == p.audioTracks[0].id;
        for (int k = 0; k < 150; ++k) {
            if (roll(rng) < 3) at += frames(rng) / p.fps;
            Clip c{.trackID = track, .kind = audio ? ClipKind::audio : ClipKind::video, .start = at,
                   .duration = frames(rng) / p.fps};
            if (roll(rng) == 0) c.start = std::max(0.0, c.start - 10 / p.fps);
            if (!audio && roll(rng) < 2) c.transitionIn = Transition{TransitionKind::dissolve, 0.5};
            at = c.start + c.duration;
            p.clips.push_back(c);
        }
    }
    p.clips.push_back(Clip{.trackID = p.videoTracks[1].id, .start = 3, .duration = 400});
    std::vector<std::size_t> order(p.clips.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    p.clips.reorder(order);
    return p;
}

TEST(ClipTimeIndex, FindsWhatAFullPassFindsInListOrder) {
    std::mt19937 rng(47);
    for (int n = 0; n < 20; ++n) {
        const Project p = randomCut(rng);
        const ClipTimeIndex index(p);
        EXPECT_TRUE(index.isFor(p));
        std::uniform_real_distribution<double> time(-5, p.duration() + 5);
        for (int q = 0; q < 50; ++q) {
            double from = time(rng);
            double to = from + std::abs(time(rng)) / 10;
            if (q == 0) to = from;  // an instant: clips with an edge on it count
            std::vector<std::size_t> expected;
            for (std::size_t i = 0; i < p.clips.size(); ++i)
                if (p.clips[i].start <= to && p.clips[i].end() >= from) expected.push_back(i);
            ASSERT_EQ(index.within(from, to), expected) << "cut " << n << ", " << from << "…" << to;
        }
        for (const Clip& c : p.clips) {
            const auto expected = p.previousTouching(c);
            const Clip* found = index.previousTouching(c);
            ASSERT_EQ(found != nullptr, expected.has_value()) << "cut " << n;
            if (found) {
                EXPECT_EQ(*found, *expected);
            }
        }
    }
}

// Pictures with their linked sound, touching or a frame apart, transitions of
// both kinds, sound now and then on a second track, slipped off its picture
// or sped up, and a picture now and then with no sound, shuffled.
Project randomLinkedCut(std::mt19937& rng) {
    Project p;
    p.fps = 25;
    std::uniform_int_distribution<int> frames(10, 80);
    std::uniform_int_distribution<int> roll(0, 9);
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    double at = 0;
    for (int k = 0; k < 120; ++k) {
        if (roll(rng) == 0) at += 1 / p.fps;
        const Uuid link = Uuid::random();
        Clip picture{.trackID = v1, .kind = ClipKind::video, .start = at, .duration = frames(rng) / p.fps,
                     .linkID = link};
        if (roll(rng) < 4)
            picture.transitionIn =
                Transition{roll(rng) < 2 ? TransitionKind::dipToBlack : TransitionKind::dissolve, 4 / p.fps};
        Clip sound{.trackID = roll(rng) == 0 ? a2 : a1, .kind = ClipKind::audio, .start = picture.start,
                   .duration = picture.duration, .linkID = link};
        if (roll(rng) == 0) sound.start += 2 / p.fps;
        if (roll(rng) == 0) sound.speed = 2;
        p.clips.push_back(picture);
        if (roll(rng) != 0) p.clips.push_back(sound);
        at = picture.start + picture.duration;
    }
    std::vector<std::size_t> order(p.clips.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    p.clips.reorder(order);
    return p;
}

TEST(ClipTimeIndex, FindsTheCrossfadesAndLinkedPicturesTheProjectFinds) {
    std::mt19937 rng(49);
    int ramps = 0;
    for (int n = 0; n < 20; ++n) {
        const Project p = randomLinkedCut(rng);
        const ClipTimeIndex index(p);
        for (const Clip& c : p.clips) {
            const AudioCrossfade expected = p.audioCrossfade(c);
            ASSERT_EQ(index.crossfade(c), expected) << "cut " << n;
            if (expected.rampIn) ++ramps;
            if (!c.linkID) continue;
            const Clip* last = nullptr;
            for (const Clip& d : p.clips)
                if (d.linkID == c.linkID && d.kind == ClipKind::video) last = &d;
            EXPECT_EQ(index.lastPictureLinkedTo(*c.linkID), last) << "cut " << n;
            const auto before = p.previousTouching(c);
            const Clip* found = index.previousTouching(c);
            ASSERT_EQ(found != nullptr, before.has_value()) << "cut " << n;
            if (found) {
                EXPECT_EQ(*found, *before);
            }
        }
    }
    EXPECT_GT(ramps, 50);  // the cuts did make crossfades to compare
}

TEST(ClipTimeIndex, AnswersOnlyForTheClipListItWasMadeFrom) {
    std::mt19937 rng(48);
    Project p = randomCut(rng);
    const ClipTimeIndex index(p);
    Project same = p;
    same.audioTracks.at(0).gainDB = -6;  // the clips stay shared
    EXPECT_TRUE(index.isFor(same));
    Project moved = p;
    moved.clips.at(0).start += 1;
    EXPECT_FALSE(index.isFor(moved));
    Project faster = p;
    faster.fps = 50;
    EXPECT_FALSE(index.isFor(faster));
}

}  // namespace
}  // namespace qf::timeline
