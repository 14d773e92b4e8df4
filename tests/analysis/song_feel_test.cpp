// How a song feels, measured on songs written note by note and played by
// fluidsynth: the calm ones measure less lively than the loud and busy ones
// whatever their tempo (the quiet waltz counts faster than the loud band),
// and each is heard in the mode it was written in.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "analysis/song_feel.h"
#include "analysis_environment.h"
#include "support/feel_songs.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

TEST(SongFeel, CalmSongsMeasureLessLivelyThanLoudBusyOnesAndEachIsHeardInItsMode) {
    test::TempDir dir;
    struct Row {
        const char* name;
        test::FeelSong kind;
        bool minor;
        int tonic;
    };
    const std::vector<Row> rows{
        {"soft-piano", test::FeelSong::softPiano, false, 7},
        {"loud-band", test::FeelSong::loudBand, false, -1},
        {"quick-waltz", test::FeelSong::quickWaltz, false, 5},
        {"chase-cue", test::FeelSong::chaseCue, true, 2},
        {"rain-cello", test::FeelSong::rainCello, true, 9},
    };
    std::map<std::string, SongFeel> felt;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = test::feelSong(dir.path() + "/" + row.name + ".wav", row.kind, 20);
        QF_NEED_MADE(!path.isEmpty(), test::canPlaySongs(), "fluidsynth or a General MIDI soundfont");
        const auto f = SongFeel::of(path);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->minor(), row.minor) << f->majorOverMinor;
        EXPECT_EQ(f->major(), !row.minor) << f->majorOverMinor;
        if (row.tonic >= 0) { EXPECT_EQ(f->tonic, row.tonic); }
        // Measured once: the second look reads the cache beside the beat analysis.
        EXPECT_TRUE(QFileInfo::exists(feel::cacheURL(path)));
        EXPECT_EQ(SongFeel::of(path), f);
        felt[row.name] = *f;
    }
    const auto lively = [&](const char* name) { return felt.at(name).liveliness(); };
    // The quiet waltz at 184 bpm against the loud band at 126: the band is the livelier.
    EXPECT_LT(lively("soft-piano"), lively("quick-waltz"));
    EXPECT_LT(lively("quick-waltz"), lively("chase-cue"));
    EXPECT_LT(lively("quick-waltz"), lively("loud-band"));
    EXPECT_LT(lively("rain-cello"), lively("chase-cue"));
    EXPECT_LT(lively("chase-cue"), lively("loud-band"));
    for (const auto& [name, f] : felt) {
        EXPECT_GE(f.liveliness(), 0) << name;
        EXPECT_LE(f.liveliness(), 1) << name;
    }
}

// Held bowed notes sing with vibrato: their partials slide into the next bin and back
// several times a second. That is no new note, so a slow lament of them counts as few
// notes a second as its line has, and measures calmer than a gentle guitar.
TEST(SongFeel, AHeldLineSungWithVibratoCountsOnlyItsNotes) {
    test::TempDir dir;
    const QString lament = test::feelSong(dir.path() + "/lament.wav", test::FeelSong::heldLament, 24);
    const QString guitar = test::feelSong(dir.path() + "/guitar.wav", test::FeelSong::brightGuitar, 24);
    QF_NEED_MADE(!lament.isEmpty() && !guitar.isEmpty(), test::canPlaySongs(), "fluidsynth or a General MIDI soundfont");
    const auto held = SongFeel::of(lament);
    const auto plucked = SongFeel::of(guitar);
    ASSERT_TRUE(held && plucked);
    // A note of the line every two beats and a chord a bar at 54 bpm: under one a second.
    EXPECT_LT(held->onsetRate, 1.5) << "vibrato counted as notes";
    EXPECT_TRUE(held->minor()) << held->majorOverMinor;
    EXPECT_TRUE(plucked->major()) << plucked->majorOverMinor;
    EXPECT_LT(held->liveliness(), plucked->liveliness());
    EXPECT_LT(held->liveliness(), 0.4);
}

TEST(SongFeel, TooLittleSoundIsNoMeasure) {
    const double rate = 22050;
    struct Row {
        const char* what;
        std::vector<float> samples;
    };
    std::vector<float> tone(std::size_t(2 * rate));
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = float(0.3 * std::sin(2 * M_PI * 440 * double(i) / rate));
    std::vector<float> blip(std::size_t(10 * rate), 0.0f);
    for (std::size_t i = 0; i < std::size_t(0.5 * rate); ++i) blip[i] = tone[i];
    const std::vector<Row> rows{
        {"nothing", {}},
        {"two seconds", tone},
        {"half a second in ten of silence", blip},
        {"ten seconds of silence", std::vector<float>(std::size_t(10 * rate), 0.0f)},
    };
    for (const Row& row : rows) EXPECT_FALSE(SongFeel::measure(row.samples, rate)) << row.what;
}

}  // namespace
}  // namespace qf
