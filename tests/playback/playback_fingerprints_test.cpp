#include <gtest/gtest.h>

#include <functional>

#include "playback/playback_fingerprints.h"
#include "render/composition/composition_fixture.h"
#include "render/composition/composition_inputs.h"
#include "speech/transcripts.h"
#include "support/media_fixtures.h"

namespace qf {
namespace {

using namespace PlaybackFingerprints;

// A store whose transcript of every file is what the test sets.
class SetTranscripts final : public Transcripts {
public:
    SetTranscripts() : Transcripts([](const std::string&) { return Heard{}; }) {}
    std::optional<Transcript> heard;
    std::optional<Transcript> transcript(const std::string&) override { return heard; }
};

// Mattes that only count their revisions.
class CountedMattes final : public MatteSource {
public:
    // The test raises this through its own shared pointer after the inputs are built, and
    // revision() reports the new value on the next call.
    std::uint64_t count = 0;
    std::optional<image::Frame> image(const Uuid&, double) const override { return std::nullopt; }
    std::uint64_t revision() const override { return count; }
};

// A movie clip on V1 and sound clips on A1 and A2; the three keys of the
// project are compared before and after one edit.
class FingerprintTest : public ::testing::Test {
public:
    test::OpenedMedia media;
    MediaAsset movie, sound;
    Uuid v1, a1, a2;
    SetTranscripts transcripts;

    struct Keys {
        std::size_t audio, a1, a2, video;
    };

    // The tests address clips by position, so the order of insertion matters: 0 and 1 are the
    // movie on V1, 2 is the movie's sound on A1, 3 is the tone on A2. Clip 1 starts at 1 s and
    // reads its source from 1 s, so it carries on where clip 0 ends.
    void SetUp() override {
        movie = media.open(test::MediaFixtures::shared().h264());
        sound = media.open(test::tone());
        v1 = media.project.videoTracks.get()[0].id;
        a1 = media.project.audioTracks.get()[0].id;
        a2 = media.project.audioTracks.get()[1].id;
        auto& clips = media.project.clips;
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 1});
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 1, .duration = 1,
                             .sourceStart = 1});
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 2});
        clips.push_back(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = sound.id, .start = 0, .duration = 2});
        // Taken after the clips are added, so reset() brings them back too. The runtimes live in
        // the media store, not in the project, and need a copy of their own.
        pristine = media.project;
        pristineRuntimes = media.store.runtimes();
    }
    // Back to the project and openings of SetUp.
    void reset() {
        media.project = pristine;
        media.store.setRuntimes(pristineRuntimes);
    }
    Project pristine;
    std::map<Uuid, MediaRuntime> pristineRuntimes;

    Keys keys() {
        const Project& p = media.project;
        std::vector<Clip> sound, onA1, onA2;
        for (const Clip& c : p.clips) {
            if (c.kind != ClipKind::audio) continue;
            // Sound clips that are not on A1 are all counted to A2, which holds only while the
            // fixture puts sound on these two tracks.
            sound.push_back(c);
            (c.trackID == a1 ? onA1 : onA2).push_back(c);
        }
        const bool transitions = hasTransitions(p);
        // The values follow the field order of Keys, and each clip list must go with the track at
        // the same index.
        return {audioFingerprint(p, sound, media.store),
                trackAudioSignature(p.audioTracks.get()[0], onA1, p, media.store, transitions),
                trackAudioSignature(p.audioTracks.get()[1], onA2, p, media.store, transitions),
                videoFingerprint(p, inputs(), p.duration())};
    }
    CompositionInputs inputs() {
        // The lambda looks the transcript up when it is called, so a change to transcripts.heard
        // shows in the next keys().
        return {media.store, media.store.renderContext(),
                [this](const std::string& path) { return transcripts.transcript(path); }, nullptr};
    }
    Clip& clip(std::size_t i) { return media.project.clips.at(i); }
    Track& track(const Uuid& id) {
        auto& tracks = media.project.audioTracks;
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tracks.get()[i].id == id) return tracks.at(i);
        // An unknown id yields the first audio track, not a failure.
        return tracks.at(0);
    }
};

ColorGrade brighter() {
    ColorGrade g;
    g.exposure = 0.5;
    return g;
}

struct Case {
    const char* edit;
    std::function<void(FingerprintTest&)> apply;
    // False is a claim as well: that key must stay equal.
    bool audio, a1, a2, video;  // which keys change
};

TEST_F(FingerprintTest, EachEditRebuildsOnlyWhatItChanges) {
    // The dissolve sits on a V1 clip, yet it changes the sound as a whole while both lanes keep
    // their keys. Reopening the movie changes A1, whose clip plays it, but not A2, which plays the
    // tone.
    const std::vector<Case> cases = {
        {"a sound clip's gain", [](FingerprintTest& t) { t.clip(2).gainDB = -6; }, true, true, false, false},
        {"a sound clip's fade", [](FingerprintTest& t) { t.clip(3).fadeIn = 0.5; }, true, false, true, false},
        {"a grade", [](FingerprintTest& t) { t.clip(0).grade = brighter(); }, false, false, false, true},
        {"muting without ducking", [](FingerprintTest& t) { t.track(t.a1).muted = true; }, false, false, false, false},
        {"a dissolve", [](FingerprintTest& t) { t.clip(1).transitionIn = Transition{TransitionKind::dissolve, 0.5}; },
         true, false, false, true},
        {"reopening the movie",
         [](FingerprintTest& t) { t.media.changeRuntime(t.movie.id, [](MediaRuntime& r) { r.identity += 100; }); },
         true, true, false, true},
        {"hiding V1", [](FingerprintTest& t) { t.media.project.videoTracks.at(0).hidden = true; }, false, false, false,
         true},
    };
    for (const Case& c : cases) {
        // Edits would otherwise pile up from case to case.
        reset();
        const Keys before = keys();
        c.apply(*this);
        const Keys after = keys();
        EXPECT_EQ(before.audio != after.audio, c.audio) << c.edit;
        EXPECT_EQ(before.a1 != after.a1, c.a1) << c.edit;
        EXPECT_EQ(before.a2 != after.a2, c.a2) << c.edit;
        EXPECT_EQ(before.video != after.video, c.video) << c.edit;
    }
}

TEST_F(FingerprintTest, WithDuckingMutingTheLeadTrackChangesTheSoundAndTheDuckedTracksLane) {
    // Set before the first keys, so that muting is the only difference between the two.
    track(a2).duckUnder = a1;
    const Keys before = keys();
    track(a1).muted = true;
    const Keys after = keys();
    EXPECT_NE(before.audio, after.audio);
    EXPECT_EQ(before.a1, after.a1);  // A1 ducks under nothing
    EXPECT_NE(before.a2, after.a2);  // A2's ducking envelope follows A1
    EXPECT_EQ(before.video, after.video);
}

TEST_F(FingerprintTest, ANewTranscriptChangesThePictureOnlyWhileCaptionsShow) {
    clip(2).captioned = true;
    for (bool hidden : {false, true}) {
        media.project.captions = CaptionTrack{.hidden = hidden};
        // Without this the second pass would compare the same transcript with itself and prove
        // nothing about hidden captions.
        transcripts.heard.reset();
        const Keys before = keys();
        Transcript t;
        t.words = {{0.1, 0.4, "hello"}, {0.5, 0.9, "there"}};
        t.language = "en-US";
        transcripts.heard = t;
        const Keys after = keys();
        EXPECT_EQ(before.video != after.video, !hidden) << "hidden " << hidden;
        EXPECT_EQ(before.audio, after.audio);
    }
}

TEST_F(FingerprintTest, TheSubjectMatteCountCountsOnlyWithASubjectMask) {
    auto mattes = std::make_shared<CountedMattes>();
    mattes->count = 1;
    const CompositionInputs withMattes{media.store, media.store.renderContext(), {}, mattes};
    auto video = [&] { return videoFingerprint(media.project, withMattes, media.project.duration()); };
    std::size_t before = video();
    mattes->count = 2;
    EXPECT_EQ(video(), before);
    ClipMask mask;
    mask.subject = SubjectPick{};
    clip(0).mask = mask;
    // Taken again with the mask in place, so the last comparison sees only the count going from 2
    // to 3, not the mask being added.
    before = video();
    mattes->count = 3;
    EXPECT_NE(video(), before);
}

}  // namespace
}  // namespace qf
