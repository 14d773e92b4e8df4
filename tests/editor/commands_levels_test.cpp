// Speed, playback reset, matching sound levels and ducking.

#include <cmath>
#include <limits>

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "platform/av/media_file.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

// Checks the commands that change how clips sound and how fast they play. Loudness and peaks are
// not measured from files: SetUp replaces the two measuring services with lookups in the fixture's
// maps, keyed by clip id, and sound() fills those maps as it builds a clip. A test can therefore
// state a level in decibels and work out the gain by hand. sound() does not add its clip to the
// project; tests of the pure calculation pass clips directly, while tests of a command first store
// them with mutate.
class LevelsTest : public CommandsFixture {
protected:
    void SetUp() override {
        // The maps are read when the command asks, so clips made later in a test are found too. A
        // clip without an entry counts as one that could not be measured.
        services->envelopeDB = [this](const Clip& c, MediaStore&) -> std::optional<double> {
            auto it = loudness.find(c.id);
            if (it == loudness.end()) return std::nullopt;
            return it->second;
        };
        services->peakDB = [this](const Clip& c, MediaStore&) -> std::optional<double> {
            auto it = peaks.find(c.id);
            if (it == peaks.end()) return std::nullopt;
            return it->second;
        };
        Project p;
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
        a2 = p.audioTracks[1].id;
        movie = asset("/nowhere/m.mov");
        movie.duration = 100;
        p.assets.push_back(movie);
        setProject(model(), p);
    }
    // Each call places a one-second clip behind the previous one, whatever the track, so the clips
    // of a test don't overlap. Without a peak the clip has a loudness but no known ceiling.
    Clip sound(double loud, std::optional<double> peak = std::nullopt, const std::optional<Uuid>& track = {}) {
        Clip c = clipOn(track.value_or(a1), ClipKind::audio, next, 1);
        next += 1;
        loudness[c.id] = loud;
        if (peak) peaks[c.id] = *peak;
        return c;
    }

    std::map<Uuid, double> loudness;
    std::map<Uuid, double> peaks;
    double next = 0;
    Uuid v1, a1, a2;
    MediaAsset movie;
};

TEST_F(LevelsTest, GainsBringEachClipToTwentyBelowWithinTheLimits) {
    auto& m = model();
    struct Case {
        double level;
        double gain;
    };
    // The gain is -20 minus the level, held between -24 and 12 and rounded to tenths. A level of
    // -50 would need 30 and gets 12; 10 would need -30 and gets -24; -20.25 needs 0.25 and gets
    // 0.3, and -20.04 needs 0.04 and gets 0.
    const Case cases[] = {{-14, -6}, {-20, 0}, {-30, 10}, {-50, 12}, {-20.25, 0.3}, {-19.75, -0.3}, {-20.04, 0},
                          {10, -24}};
    std::vector<Clip> clips;
    for (const auto& c : cases) clips.push_back(sound(c.level));
    const auto gains = m.levelGains(clips, false);
    ASSERT_EQ(gains.size(), std::size(cases));
    for (std::size_t i = 0; i < clips.size(); ++i) EXPECT_NEAR(gains.at(clips[i].id), cases[i].gain, 1e-9) << cases[i].level;
}

TEST_F(LevelsTest, MatchingOutputAimsAtTheMedianAndKeepsPeaksBelowOneDecibel) {
    auto& m = model();
    const std::vector<Clip> clips{sound(-10, -3), sound(-12), sound(-18), sound(-30, -10)};
    // The middle two of the four levels are -12 and -18, so the aim is -15: the first clip gets -5
    // and the second -3. The last needs 15, but its peak at -10 may rise by no more than 9 to stay
    // at -1.
    const auto matched = m.levelGains(clips, true);
    EXPECT_NEAR(matched.at(clips[0].id), -5, 1e-9);
    EXPECT_NEAR(matched.at(clips[3].id), 9, 1e-9);  // its ceiling, not the +15 it needs
    EXPECT_NEAR(matched.at(clips[1].id), -3, 1e-9);
    // Without matching, the aim is the fixed -20 again, so -30 gets 10 even though that lifts its
    // peak to 0.
    const auto plain = m.levelGains(clips, false);
    EXPECT_NEAR(plain.at(clips[3].id), 10, 1e-9);  // the peak is not looked at

    // The track's level counts when matching output.
    Clip loud = sound(-10, -3, a2);
    m.mutate([&](Project& p) { p.updateTrack(a2, [](Track& t) { t.gainDB = 6; }); });
    const auto withTrack = m.levelGains({loud, clips[1]}, true);
    // Output levels −4 and −12: the median −8; −8 − (−10) − 6 = −4.
    EXPECT_NEAR(withTrack.at(loud.id), -4, 1e-9);
}

TEST_F(LevelsTest, EvenOutLevelsTakesSelectedSoundElseAllSoundButNeverLockedOrUnmeasured) {
    auto& m = model();
    const Clip a = sound(-14);
    const Clip b = sound(-30);
    const Clip locked = sound(-40, std::nullopt, a2);
    // It has no entry in loudness, and its gain of 3 shows whether a clip that can't be measured
    // is left alone or set back to 0. It starts at 20, clear of the clips from sound().
    Clip silent = clipOn(a1, ClipKind::audio, 20, 1);
    silent.gainDB = 3;
    const Clip picture = clipOn(v1, ClipKind::video, 0, 4);
    m.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{a, b, locked, silent, picture};
        p.updateTrack(a2, [](Track& t) { t.locked = true; });
    });
    // The selection holds a picture and no sound, so the command falls back to the project's sound
    // clips.
    m.state().setSelection({picture.id});
    expectOneStep(m, [&] { m.evenOutLevels(); }, "even out");
    m.evenOutLevels();
    EXPECT_NEAR(m.project().clip(a.id)->gainDB, -6, 1e-9);
    EXPECT_NEAR(m.project().clip(b.id)->gainDB, 10, 1e-9);
    // At -40 this clip would have been raised to the limit of 12 if its track were not locked.
    EXPECT_EQ(m.project().clip(locked.id)->gainDB, 0);
    EXPECT_EQ(m.project().clip(silent.id)->gainDB, 3);

    m.state().setSelection({a.id});
    m.evenOutLevels();  // already even: nothing to record
    m.state().setSelection({silent.id});
    const auto steps = m.history().undoStack().size();
    m.evenOutLevels();  // nothing measurable
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

// Speed is held between 0.05 and 100, and a change to the selected picture carries its linked
// sound along, so both keep the same length.
TEST_F(LevelsTest, SpeedIsClampedRetimesPartnersAndLeavesLockedClips) {
    auto& m = model();
    const Uuid link = Uuid::random();
    Clip picture = clipOn(v1, ClipKind::video, 0, 4);
    picture.assetID = movie.id;
    picture.linkID = link;
    Clip voice = clipOn(a1, ClipKind::audio, 0, 4);
    voice.assetID = movie.id;
    voice.linkID = link;
    m.mutate([&](Project& p) { p.clips = std::vector<Clip>{picture, voice}; });
    m.state().setSelection({picture.id});
    struct Case {
        double asked;
        double speed;
    };
    // The order matters: the last case leaves both clips at speed 2, which the checks on the
    // locked track below start from.
    for (const auto& c : {Case{0.01, 0.05}, Case{250, 100}, Case{0.05, 0.05}, Case{2, 2}}) {
        m.setSpeed(c.asked);
        EXPECT_DOUBLE_EQ(m.project().clip(picture.id)->speed, c.speed) << c.asked;
        EXPECT_DOUBLE_EQ(m.project().clip(voice.id)->speed, c.speed) << c.asked;
    }
    EXPECT_DOUBLE_EQ(m.project().clip(picture.id)->duration, m.project().clip(voice.id)->duration);

    // Clips on locked tracks keep their speed and length, like every command.
    lock(m, a1);
    m.setSpeed(1);
    EXPECT_DOUBLE_EQ(m.project().clip(picture.id)->speed, 1);
    EXPECT_DOUBLE_EQ(m.project().clip(voice.id)->speed, 2);
    // mutate writes to the project directly, in spite of the lock. Index 1 is voice, the second
    // clip stored above.
    m.mutate([&](Project& p) { p.clips.at(1).gainDB = -5; });
    m.resetPlayback({voice.id});
    EXPECT_DOUBLE_EQ(m.project().clip(voice.id)->speed, 2);
    EXPECT_EQ(m.project().clip(voice.id)->gainDB, -5);
}

// Speed and ramp are reset on the selected clips, gain on the clips whose ids are passed. Here the
// two groups differ: slow is selected and keeps its gain of -4, while other is not selected and
// loses its -6.
TEST_F(LevelsTest, ResetRemovesRampAndSpeedAndOnlyTheNamedGains) {
    auto& m = model();
    Clip slow = clipOn(v1, ClipKind::video, 0, 8);
    slow.assetID = movie.id;
    slow.speed = 0.5;
    slow.gainDB = -4;
    slow.ramp = SpeedRamp{.inFrom = 0, .inTo = 1, .outFrom = 3, .outTo = 4, .startSpeed = 1, .endSpeed = 1};
    Clip other = clipOn(a1, ClipKind::audio, 0, 2);
    other.gainDB = -6;
    m.mutate([&](Project& p) { p.clips = std::vector<Clip>{slow, other}; });
    m.state().setSelection({slow.id});
    expectOneStep(m, [&] { m.resetPlayback({other.id}); }, "reset");
    m.resetPlayback({other.id});
    const Clip after = *m.project().clip(slow.id);
    EXPECT_DOUBLE_EQ(after.speed, 1);
    EXPECT_FALSE(after.ramp);
    // At normal speed the same stretch of source takes less time than at half speed, so the clip
    // must shrink; the ramp also affects the exact length, which is left open.
    EXPECT_LT(after.duration, 8);
    EXPECT_EQ(after.gainDB, -4);
    EXPECT_EQ(m.project().clip(other.id)->gainDB, 0);
}

TEST_F(LevelsTest, DuckingSetsTheTargetAndTheAmountWhenGiven) {
    auto& m = model();
    // The first track is lowered while the second one sounds. With no amount given, the track
    // keeps the -12 it already has.
    m.duck(a2, a1, std::nullopt);
    EXPECT_EQ(m.project().track(a2)->duckUnder, a1);
    EXPECT_EQ(m.project().track(a2)->duckDB, -12);
    m.duck(a2, a1, -18);
    EXPECT_EQ(m.project().track(a2)->duckDB, -18);
    // Passing no target ends the ducking but keeps the amount, so ducking again without an amount
    // would use -18.
    m.duck(a2, std::nullopt, std::nullopt);
    EXPECT_FALSE(m.project().track(a2)->duckUnder);
    EXPECT_EQ(m.project().track(a2)->duckDB, -18);
    // An amount that is not a number keeps the current one: the project file
    // could not hold it.
    for (double amount : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        m.duck(a2, a1, amount);
        // The call above cleared the target, so this shows that an unusable amount does not stop
        // the target from being set.
        EXPECT_EQ(m.project().track(a2)->duckUnder, a1);
        EXPECT_EQ(m.project().track(a2)->duckDB, -18);
    }
}

// A movie whose end falls between the sequence's frames (25 fps, 9.52 s, in a 30 fps
// project), played twice as fast: the clip ends on the last whole frame inside the file.
class SpeedAtTheFileEnd : public CommandsFixture {};

TEST_F(SpeedAtTheFileEnd, AFasterClipEndsInsideItsFile) {
    const QString path = MediaFixtures::shared().make(
        "between-frames-25fps.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=9.52", "-f",
                                                "lavfi", "-i", "sine=frequency=440:duration=9.52"} +
                                        MediaFixtures::h264Video() + MediaFixtures::aacSound());
    ASSERT_FALSE(path.isEmpty());
    const auto file = av::MediaFile::open(path.toStdString());
    ASSERT_TRUE(file);
    // The length is read from the finished file, because an encoded file need not last exactly the
    // 9.52 s asked for.
    const double length = file->duration();
    // If the file ended on a frame of the 30 fps grid, rounding down and rounding to nearest would
    // agree and the test would prove nothing. At 9.52 s the end is frame 285.6, well off the grid.
    ASSERT_GT(std::abs(length * 30 - std::round(length * 30)), 0.05) << "the file ends between frames";
    Project p;
    p.fps = 30;
    MediaAsset movie = asset(path.toStdString());
    movie.duration = length;
    p.assets.push_back(movie);
    // The last whole frame inside the file: 285 / 30 = 9.5 s for a length of 9.52.
    const double placed = std::floor(length * 30) / 30;
    const Uuid link = Uuid::random();
    const Clip picture{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = movie.id, .start = 0,
                       .duration = placed, .linkID = link};
    const Clip sound{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = movie.id, .start = 0,
                     .duration = placed, .linkID = link};
    p.clips = std::vector<Clip>{picture, sound};
    auto& m = model();
    setProject(m, p);
    for (const double speed : {2.0, 1.5, 3.0}) {
        SCOPED_TRACE(speed);
        m.state().setSelection({picture.id});
        m.setSpeed(speed);
        for (const Uuid& id : {picture.id, sound.id}) {
            const Clip& c = clipByID(m, id);
            // At speed 2, 9.52 s of source fill 142.8 frames. Ending on frame 142 reads up to
            // about 9.467; frame 143 would need 9.533, past the end.
            EXPECT_LE(c.sourceStart + c.sourceLength(), length + 1e-6) << "the clip reads past its file's end";
            // One frame on the timeline uses speed / 30 seconds of source, so a clip that stops
            // further than that from the end has lost a whole frame it could have shown.
            EXPECT_GT(c.sourceStart + c.sourceLength(), length - speed / 30 - 1e-6) << "it keeps all but the last part-frame";
        }
        EXPECT_DOUBLE_EQ(clipByID(m, picture.id).duration, clipByID(m, sound.id).duration);
        // Goes back to the clips at normal speed, so each speed is tried on the full length and
        // not on the result of the one before.
        m.history().undo();
    }
}

}  // namespace
}  // namespace qf::test
