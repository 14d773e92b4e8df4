// A song under an edit of someone talking and of a street, heard as the
// program mixes it: the composition is built from media made at test time
// (espeak-ng saying three sentences, brown noise for the street, a song
// played by fluidsynth) and measured with the program's own loudness meter
// over the stretches where the words are. With the shots' own sound 16 dB
// down under the song, as the planners did before, the voice is buried; with
// the music bed the voice stays at least 6 LU above the song while it speaks,
// the street goes down under the song where it is, and taking the music out
// brings every level back to where it was.

#include <gtest/gtest.h>

#include <algorithm>

#include "composition_fixture.h"
#include "magic/local/music_bed.h"
#include "media/loudness/loudness_meter.h"
#include "media/waveform.h"
#include "platform/av/audio_mix_reader.h"
#include "support/talk_media.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

using Stretches = std::vector<std::pair<double, double>>;

struct Made {
    TempDir folder;
    std::optional<Speech> speech;
    QString talk, street, song, shortSong;
};

const Made& made() {
    static Made m;
    static bool once = false;
    if (once) return m;
    once = true;
    m.speech = speak(m.folder.path(), "said",
                     {"thanks for having me on the show today", "we grow most of the vegetables ourselves",
                      "the rest comes from farms close to the city"},
                     1.2, 0.8, 0.8);
    if (!m.speech) return m;
    m.talk = movieOf(m.speech->file, m.folder.file("talk.mp4"));
    const QString noise = m.folder.file("street.wav");
    if (runFfmpeg({"-f", "lavfi", "-i", "anoisesrc=color=brown:amplitude=0.5:duration=8:sample_rate=48000", noise}))
        m.street = movieOf(noise, m.folder.file("street.mp4"), "smptebars");
    m.song = song(m.folder.file("song.wav"), 30, 100);
    // Three seconds into the street shot, with the talk before it.
    if (const auto talk = av::MediaFile::open(m.talk.toStdString()))
        m.shortSong = song(m.folder.file("short-song.wav"), std::floor(talk->duration() * 30) / 30 + 3, 120);
    return m;
}

class VoicesOverMusic : public ::testing::Test {
protected:
    OpenedMedia media;
    MediaAsset talk, street, songAsset;
    Uuid v1, a1;
    std::vector<Uuid> talkSound, streetSound;
    double talkEnd = 0;

    void SetUp() override {
        const Made& m = made();
        QF_NEED_MADE(m.speech, canSpeak(), "espeak-ng");
        QF_NEED_MADE(!m.song.isEmpty(), canPlaySongs(), "fluidsynth or a General MIDI soundfont");
        ASSERT_FALSE(m.talk.isEmpty());
        ASSERT_FALSE(m.street.isEmpty());
        talk = media.open(m.talk);
        street = media.open(m.street);
        songAsset = media.open(m.song);
        for (const MediaAsset& a : {talk, street, songAsset}) {
            const auto file = av::MediaFile::open(a.path);
            ASSERT_TRUE(file);
            const av::TrackInfo* track = file->firstTrack(av::MediaType::audio);
            ASSERT_TRUE(track);
            const auto w = WaveformReader::read(file, track->index, 200);
            ASSERT_TRUE(w);
            media.store.waveforms_[a.id] = *w;
        }
        Project& p = media.project;
        p.fps = 30;
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
        talkEnd = std::floor(talk.duration * 30) / 30;
        shot(talk, 0, talkEnd, talkSound);
        shot(street, talkEnd, 6, streetSound);
    }
    void shot(const MediaAsset& a, double at, double length, std::vector<Uuid>& sounds) {
        const Uuid link = Uuid::random();
        media.project.clips.push_back(
            Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = at, .duration = length, .linkID = link});
        Clip s{.trackID = a1, .kind = ClipKind::audio, .assetID = a.id, .start = at, .duration = length, .linkID = link};
        sounds.push_back(s.id);
        media.project.clips.push_back(s);
    }

    // The words of the talking shot, on the timeline (it plays from its start at 0).
    Stretches words() const { return made().speech->said; }

    // The loudness of what the given timeline tracks play over the stretches, as mixed.
    std::optional<double> heard(const Project& p, const std::vector<Uuid>& tracks, const Stretches& over) {
        const auto built = CompositionBuilder::build(p, media.inputs(), QSizeF(16, 16), false, true, std::nullopt,
                                                     false, false);
        if (!built || !built->audioMix) return std::nullopt;
        std::vector<av::TrackID> composed;
        for (const Uuid& t : tracks)
            if (const auto it = built->audioTracks.find(t); it != built->audioTracks.end())
                composed.insert(composed.end(), it->second.begin(), it->second.end());
        if (composed.empty()) return std::nullopt;
        std::size_t next = 0;
        std::shared_ptr<av::AudioMixReader> reader;
        av::AudioBuffer buffer;
        auto source = [&](std::vector<float>& block) {
            while (true) {
                if (!reader) {
                    if (next >= over.size()) return false;
                    const auto [a, b] = over[next++];
                    reader = av::AudioMixReader::open(built->composition, built->audioMix, av::TimeRange::from(a, b),
                                                      composed);
                    if (!reader) continue;
                }
                if (reader->next(buffer)) {
                    block.assign(buffer.floats(), buffer.floats() + std::ptrdiff_t(buffer.frames) * buffer.channels);
                    return true;
                }
                reader.reset();
            }
        };
        const auto result = LoudnessMeter::measureSamples(source);
        return result ? std::optional<double>(result->lufs) : std::nullopt;
    }
    std::vector<Uuid> tracksOf(const Project& p, const std::vector<Uuid>& clips) const {
        std::vector<Uuid> out;
        for (const Uuid& id : clips)
            if (const auto c = p.clip(id); c && std::find(out.begin(), out.end(), c->trackID) == out.end())
                out.push_back(c->trackID);
        return out;
    }
    std::vector<Uuid> songTracks(const Project& p) const {
        std::vector<Uuid> out;
        for (const Clip& c : MusicBed::songs(p)) out.push_back(c.trackID);
        return out;
    }
    MusicBed::Ask ask() const {
        MusicBed::Ask a;
        a.song = MusicBed::from(songAsset);
        a.start = 0;
        a.end = talkEnd + 6;
        a.spoken = {{talk.id, words()}};
        return a;
    }
};

TEST_F(VoicesOverMusic, TheVoiceStaysAboveTheSongAndTheStreetGoesUnderIt) {
    const Project& alone = media.project;
    const Stretches streetSpan{{talkEnd + 0.5, talkEnd + 5.5}};
    const auto voiceAlone = heard(alone, {a1}, words());
    const auto streetAlone = heard(alone, {a1}, streetSpan);
    ASSERT_TRUE(voiceAlone && streetAlone);

    // Before: the song at its level under the picture, every shot's own sound 16 dB down.
    Project before = alone;
    before.clips.mutateWhere([](const Clip& c) { return c.kind == ClipKind::audio; }, [](Clip& c) { c.gainDB = -16; });
    const Uuid a2 = before.audioTracks[1].id;
    before.clips.push_back(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = songAsset.id, .start = 0,
                                .duration = talkEnd + 6, .gainDB = MusicBed::kNormalGain});
    const auto voiceBefore = heard(before, {a1}, words());
    const auto songBefore = heard(before, {a2}, words());
    ASSERT_TRUE(voiceBefore && songBefore);
    EXPECT_LT(*voiceBefore - *songBefore, 0) << "the old rule buried the voice";

    // The music bed, with what the run measures of the sound, and without.
    for (const bool measured : {true, false}) {
        SCOPED_TRACE(measured ? "measured" : "not measured");
        MusicBed::Ask a = ask();
        if (measured) {
            const auto voice = MusicBed::loudness(talk.path, words());
            const auto song = MusicBed::loudness(songAsset.path);
            ASSERT_TRUE(voice && song);
            a.loudness = {{talk.id, *voice}, {songAsset.id, *song}};
        }
        const MusicBed::Laid laid = MusicBed::lay(alone, a);
        Project after = alone;
        for (const MagicEdit& e : laid.edits()) e.apply(after, 1);
        const auto voice = heard(after, tracksOf(after, talkSound), words());
        const auto song = heard(after, songTracks(after), words());
        ASSERT_TRUE(voice && song);
        EXPECT_NEAR(*voice, *voiceAlone, 0.5) << "the talking keeps its level";
        EXPECT_GE(*voice - *song, 6) << "voice " << *voice << " LUFS, song " << *song << " LUFS";
        const auto streetUnder = heard(after, tracksOf(after, streetSound), streetSpan);
        const auto songOverStreet = heard(after, songTracks(after), streetSpan);
        ASSERT_TRUE(streetUnder && songOverStreet);
        EXPECT_LT(*streetUnder, *streetAlone - 12) << "the street goes down under the song";
        // The street's sound stays on the voices' track, as no clip moves for the music, so
        // the song ducks under it as well as under the talking there.
        EXPECT_LE(*songOverStreet, *song + 1) << "the song ducked under the street too";

        // No music: every level as it was before the song.
        Project lifted = after;
        for (const MagicEdit& e : MusicBed::lift(after).edits) e.apply(lifted, 1);
        const auto voiceBack = heard(lifted, tracksOf(lifted, talkSound), words());
        const auto streetBack = heard(lifted, tracksOf(lifted, streetSound), streetSpan);
        ASSERT_TRUE(voiceBack && streetBack);
        EXPECT_NEAR(*voiceBack, *voiceAlone, 0.3);
        EXPECT_NEAR(*streetBack, *streetAlone, 0.3);
    }
}

TEST_F(VoicesOverMusic, AQuietSongSitsLowerStillWithTheVoiceAsFarAbove) {
    MusicBed::Ask normal = ask(), quiet = ask();
    quiet.level = MusicBed::Level::quiet;
    const Stretches streetSpan{{talkEnd + 0.5, talkEnd + 5.5}};
    std::optional<double> normalSong;
    for (MusicBed::Ask* a : {&normal, &quiet}) {
        Project p = media.project;
        for (const MagicEdit& e : MusicBed::lay(p, *a).edits()) e.apply(p, 1);
        const auto song = heard(p, songTracks(p), streetSpan);
        const auto voice = heard(p, tracksOf(p, talkSound), words());
        const auto under = heard(p, songTracks(p), words());
        ASSERT_TRUE(song && voice && under);
        EXPECT_GE(*voice - *under, 6);
        if (!normalSong) normalSong = song;
        else EXPECT_NEAR(*song, *normalSong - 10, 1) << "ten dB lower where it plays alone";
    }
}

TEST_F(VoicesOverMusic, ASongThatEndsInsideAShotLeavesThatShotAtItsLevel) {
    QF_NEED_MADE(!made().shortSong.isEmpty(), canPlaySongs(), "fluidsynth or a General MIDI soundfont");
    const MediaAsset shortSong = media.open(made().shortSong);
    const Project& alone = media.project;
    // The song ends three seconds into the six-second street shot: the rest of the shot
    // plays with no music.
    const Stretches afterSong{{talkEnd + 3.5, talkEnd + 5.5}};
    const auto streetAlone = heard(alone, {a1}, afterSong);
    ASSERT_TRUE(streetAlone);
    MusicBed::Ask a = ask();
    a.song = MusicBed::from(shortSong);
    a.endsAtItsEnd = true;
    const MusicBed::Laid laid = MusicBed::lay(alone, a);
    ASSERT_EQ(laid.pieces.size(), 1u);
    EXPECT_NEAR(laid.pieces[0].end(), shortSong.duration, 1.0 / 30);
    EXPECT_TRUE(laid.lowered.empty()) << "no shot was lowered, and the note names none";
    Project after = alone;
    for (const MagicEdit& e : laid.edits()) e.apply(after, 1);
    for (const Uuid& id : streetSound) EXPECT_DOUBLE_EQ(after.clip(id)->gainDB, 0);
    const auto street = heard(after, tracksOf(after, streetSound), afterSong);
    ASSERT_TRUE(street);
    EXPECT_NEAR(*street, *streetAlone, 0.5) << "where no music plays the street is as loud as before";
    const auto voice = heard(after, tracksOf(after, talkSound), words());
    const auto song = heard(after, songTracks(after), words());
    ASSERT_TRUE(voice && song);
    EXPECT_GE(*voice - *song, 6) << "the voice still stays above the song";
}

TEST_F(VoicesOverMusic, AShotTurnedDownToSilenceNeitherDucksTheSongNorSetsHowDeep) {
    // A second take of the talk after the street, its sound turned down to silence (as
    // "remove the sound from it" does), and a song asked for over it.
    std::vector<Uuid> mutedSound;
    const double mutedAt = talkEnd + 6;
    shot(talk, mutedAt, talkEnd, mutedSound);
    media.project.clips.mutateWhere([&](const Clip& c) { return c.id == mutedSound[0]; },
                                    [](Clip& c) { c.gainDB = -60; });
    const Project& p = media.project;
    MusicBed::Ask a = ask();
    a.end = mutedAt + talkEnd;
    const auto voiceLoudness = MusicBed::loudness(talk.path, words());
    const auto songLoudness = MusicBed::loudness(songAsset.path);
    ASSERT_TRUE(voiceLoudness && songLoudness);
    a.loudness = {{talk.id, *voiceLoudness}, {songAsset.id, *songLoudness}};

    // As deep as for the heard take alone.
    Project heardOnly = p;
    heardOnly.clips.mutateWhere([&](const Clip& c) { return c.id == mutedSound[0]; }, [](Clip& c) { c.gainDB = 0; });
    heardOnly.clips.eraseIf([&](const Clip& c) { return c.start >= mutedAt - 1e-6; });
    const MusicBed::Laid expected = MusicBed::lay(heardOnly, a);
    const MusicBed::Laid laid = MusicBed::lay(p, a);
    ASSERT_TRUE(laid.duckDB && expected.duckDB);
    EXPECT_NEAR(*laid.duckDB, *expected.duckDB, 1e-9) << "the silent take sets nothing";
    EXPECT_EQ(laid.talking, 1) << "only the heard take talks";
    Project after = p;
    for (const MagicEdit& e : laid.edits()) e.apply(after, 1);
    EXPECT_DOUBLE_EQ(after.clip(mutedSound[0])->gainDB, -60) << "the silent take is left as it was";

    // As mixed: over the silent take the song plays as loud as with nothing on A1 at all;
    // under the words it is ducked.
    const Stretches silentSpan{{mutedAt + 0.7, mutedAt + talkEnd - 0.7}};
    Project songAlone = after;
    songAlone.clips.eraseIf([&](const Clip& c) { return c.trackID == a1; });
    const auto over = heard(after, songTracks(after), silentSpan);
    const auto free = heard(songAlone, songTracks(songAlone), silentSpan);
    const auto underWords = heard(after, songTracks(after), words());
    const auto voice = heard(after, {a1}, words());
    ASSERT_TRUE(over && free && underWords && voice);
    EXPECT_NEAR(*over, *free, 0.5) << "the song does not duck under a clip nobody hears";
    EXPECT_GE(*voice - *underWords, 6) << "a voice still ducks it";
}

}  // namespace
}  // namespace qf::test
