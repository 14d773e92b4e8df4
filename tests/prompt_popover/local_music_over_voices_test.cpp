// A song laid by a music ask on an edit, heard as the program mixes it: a
// quiet voice (espeak-ng, below a normal speaking level) and a song played
// by fluidsynth, mastered loud. A bed ducked by a fixed depth leaves this voice
// under the song; the Local run measures both first, so the song goes deep
// enough for the voice to stay at least 6 LU above it, by the project's own
// meter, whichever music ask laid it.

#include <cmath>
#include <set>

#include <QFileInfo>
#include <gtest/gtest.h>

#include "editor/render_inputs.h"
#include "magic/local/music_bed.h"
#include "magic/local/road/local_magic.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "media/loudness/loudness_meter.h"
#include "media/media_store.h"
#include "platform/av/audio_mix_reader.h"
#include "render/composition/composition_builder.h"
#include "support/talk_media.h"
#include "support/temp_dir.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

// Laying out the clips, running the ask and measuring both happen in the test; the fixture
// supplies the window, the workspace and one meter reading per set of tracks. Voice and song are
// read apart from the same mix, so their difference in LU can be checked directly.
class LocalMusicOverVoices : public WindowPopoverFixture {
protected:
    LocalMusicOverVoices() { LocalMagic::setRoutesForTesting(std::nullopt); }

    // What `tracks` play over [from, to] of the timeline, mixed, in LUFS.
    static std::optional<double> heardOn(EditorModel& model, const std::set<Uuid>& tracks, double from, double to) {
        // The picture size is a token 16 by 16, since only the sound of the build is read.
        const auto built = CompositionBuilder::build(model.project(), renderInputs(model), QSizeF(16, 16), false, true,
                                                     std::nullopt, false, false);
        if (!built || !built->audioMix) return std::nullopt;
        std::vector<av::TrackID> wanted;
        // One timeline track can be composed into several tracks, so every composed id is
        // gathered; missing one would leave part of the sound out of the reading.
        for (const auto& [track, composed] : built->audioTracks)
            if (tracks.contains(track)) wanted.insert(wanted.end(), composed.begin(), composed.end());
        // The audio mix goes in with the tracks, so the gains set on the timeline count in the
        // reading.
        const auto reader =
            av::AudioMixReader::open(built->composition, built->audioMix, av::TimeRange::from(from, to), wanted);
        if (wanted.empty() || !reader) return std::nullopt;
        av::AudioBuffer buffer;
        // The meter pulls one block per call until false ends it. Samples are counted over all
        // channels: 1024 stereo frames give 2048 floats.
        const auto result = LoudnessMeter::measureSamples([&](std::vector<float>& block) {
            if (!reader->next(buffer)) return false;
            block.assign(buffer.floats(), buffer.floats() + std::ptrdiff_t(buffer.frames) * buffer.channels);
            return true;
        });
        return result ? std::optional<double>(result->lufs) : std::nullopt;
    }
};

TEST_F(LocalMusicOverVoices, AQuietVoiceStaysAboveALoudSongWhicheverAskLaysIt) {
    TempDir folder;
    const auto speech = speak(folder.path(), "said", {"thanks for having me on the show today, we grow our own food"},
                              1.0, 0.6, 0.6);
    QF_NEED_MADE(speech, canSpeak(), "espeak-ng");
    const QString played = song(folder.file("played.wav"), 30, 100);
    const QString other = song(folder.file("other-song.wav"), 20, 120);
    QF_NEED_MADE(!played.isEmpty() && !other.isEmpty(), canPlaySongs(), "fluidsynth or a General MIDI soundfont");
    // Mastered loud, as released songs are.
    const QString loud = folder.file("loud-song.wav");
    // loudnorm can put out 192 kHz, so the rate is set back to 48000.
    ASSERT_TRUE(runFfmpeg({"-i", played, "-af", "loudnorm=I=-9:TP=-1:LRA=7", "-ar", "48000", loud}));
    const QString quiet = folder.file("quiet.wav");
    // Ten dB down leaves about 0.32 of the amplitude and sets the voice well under the song.
    ASSERT_TRUE(runFfmpeg({"-i", speech->file, "-af", "volume=-10dB", quiet}));
    const QString talkFile = movieOf(quiet, folder.file("talk.mp4"));
    ASSERT_FALSE(talkFile.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, {talkFile, loud, other});
    // ADD_FAILURE is used because ASSERT can't return from a lambda that gives a value; the test
    // goes on with an empty asset.
    const auto item = [&](const QString& name) {
        for (const MediaAsset& a : model.project().assets)
            if (QFileInfo(QString::fromStdString(a.path)).fileName() == name) return a;
        ADD_FAILURE() << name.toStdString() << " is not in the library";
        return MediaAsset{};
    };
    const MediaAsset talk = item("talk.mp4"), loudSong = item("loud-song.wav"), otherSong = item("other-song.wav");
    ASSERT_TRUE(heard(model, talk)) << "the voice's words are known before the music goes in";
    // Each mix reading uses this one spoken span, so levels before and after the run compare like
    // with like.
    const auto [from, to] = speech->said.front();

    struct Row {
        const char* request;
        bool otherUnder;  // the other song under the edit first
    };
    // Copied before the loop and put back for each row, so tracks the first run adds or changes
    // don't reach the second.
    const auto tracks = model.project().audioTracks;
    for (const Row& row : {Row{"put @loud-song under the edit", false}, Row{"swap the music for @loud-song", true}}) {
        SCOPED_TRACE(row.request);
        const Uuid voiceTrack = model.project().audioTracks[0].id;
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            p.audioTracks = tracks;
            const Uuid link = Uuid::random();
            // Rounded down to a thirtieth of a second, so the clips never outlast the file: 5.55 s
            // becomes 166/30, about 5.53 s.
            const double length = std::floor(talk.duration * 30) / 30;
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = talk.id,
                                   .start = 0, .duration = length, .linkID = link});
            p.clips.push_back(Clip{.trackID = voiceTrack, .kind = ClipKind::audio, .assetID = talk.id, .start = 0,
                                   .duration = length, .linkID = link});
            // Gives the swap a song to replace; the other row starts with no music.
            if (row.otherUnder)
                p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio,
                                       .assetID = otherSong.id, .start = 0, .duration = length});
        });
        // Taken before the run as the voice's baseline. The other song, when present, is on
        // another track and isn't counted.
        const auto voiceAlone = heardOn(model, {voiceTrack}, from, to);
        const auto songAlone = MusicBed::loudness(loudSong.path);
        ASSERT_TRUE(voiceAlone && songAlone);
        // The fixture is one a fixed duck buries the voice in.
        ASSERT_LT(*voiceAlone - (*songAlone + MusicBed::kNormalGain + MusicBed::kUnmeasuredDuck), 6);

        // The wait below takes any note as the end of the run, so a note left from the first row
        // would end the second wait at once.
        MagicAgent::shared().setNote(std::nullopt);
        LocalMagic::run(QString::fromLatin1(row.request), model);
        ASSERT_TRUE(runUntil([] { return MagicAgent::shared().note().has_value(); }, 180)) << "the run ends in a note";
        // The note can come before the work has settled, so the project is read after this wait.
        // Its result isn't checked.
        runUntil([] { return !MagicState::shared().busy() && !MagicShow::current(); }, 10);
        const std::string note = MagicAgent::shared().note()->text.toStdString();
        // The tracks are read from the clips laid, wherever the run put them.
        std::set<Uuid> songTracks;
        for (const Clip& c : MusicBed::songs(model.project()))
            if (c.assetID == loudSong.id) songTracks.insert(c.trackID);
        ASSERT_FALSE(songTracks.empty()) << note;
        // In the swap row this also shows that the earlier song is gone.
        for (const Clip& c : MusicBed::songs(model.project())) EXPECT_EQ(c.assetID, loudSong.id) << "only the song asked for plays";
        std::set<Uuid> voices;
        // The picture clip has the same asset, so the kind is checked too.
        for (const Clip& c : model.project().clips)
            if (c.kind == ClipKind::audio && c.assetID == talk.id) voices.insert(c.trackID);
        const auto voice = heardOn(model, voices, from, to);
        const auto under = heardOn(model, songTracks, from, to);
        ASSERT_TRUE(voice && under);
        // Without this check a run could pass the next one by raising the voice instead of
        // lowering the song.
        EXPECT_NEAR(*voice, *voiceAlone, 0.5) << "the voice keeps its level";
        // A voice at -30 LUFS over a song at -37 passes with 7 LU; a song at -35 leaves 5 and
        // fails.
        EXPECT_GE(*voice - *under, 6) << "voice " << *voice << " LUFS, song " << *under << " LUFS: " << note;
    }
}

}  // namespace
}  // namespace qf::test
