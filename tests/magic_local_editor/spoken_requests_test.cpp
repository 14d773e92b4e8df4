// End to end with real speech: espeak-ng sentences with one-second pauses
// under a test pattern, recognised on this computer through the transcript
// store, then cut, captioned and combined by the Local request handlers.

#include <cmath>

#include <QProcess>

#include "local_waits_fixture.h"
#include "magic/local/ask_reader.h"
#include "magic/local/local_speech.h"
#include "model/caption_targets.h"
#include "render/composition/caption_layout.h"
#include "support/media_fixtures.h"
#include "support/word_order.h"

namespace qf::test {
namespace {

const char* const kSaid =
    "<speak>the quick brown fox jumps over the lazy dog. <break time=\"1000ms\"/> we will meet at the park tomorrow "
    "morning. <break time=\"1000ms\"/> please bring a warm coat and some water.</speak>";
const char* const kWords =
    "the quick brown fox jumps over the lazy dog we will meet at the park tomorrow morning please bring a warm coat "
    "and some water";

double probedDuration(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(60000)) return 0;
    return probe.readAllStandardOutput().trimmed().toDouble();
}

class SpokenRequestsTest : public LocalWaitsFixture {
protected:
    void SetUp() override {
        LocalWaitsFixture::SetUp();
        if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
        const QString raw = temp.file("said.wav");
        QProcess espeak;
        espeak.start("espeak-ng", {"-m", "-s", "140", "-w", raw, kSaid});
        ASSERT_TRUE(espeak.waitForFinished(60000) && espeak.exitCode() == 0) << "espeak-ng failed";
        // A second of silence before the speech and after it, as in a real take.
        const QString movie = temp.file("talk.mp4");
        QString log;
        ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30", "-i", raw, "-filter_complex",
                               "[1:a]adelay=1000:all=1,apad=pad_dur=1[a]", "-map", "0:v", "-map", "[a]", "-shortest",
                               "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ar", "48000", "-ac", "2",
                               movie},
                              &log))
            << log.toStdString();
        const QString broll = temp.file("lake.mp4");
        ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30:duration=6", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p", broll},
                              &log))
            << log.toStdString();
        // Whole frames, as an edit made in the program has them.
        length = std::floor(probedDuration(movie) * 30) / 30;
        ASSERT_GT(length, 8.0);
        talk = MediaAsset{.path = movie.toStdString(), .name = "talk.mp4", .kind = MediaKind::video,
                          .duration = length, .hasAudio = true};
        lake = MediaAsset{.path = broll.toStdString(), .name = "lake.mp4", .kind = MediaKind::video, .duration = 6};
    }

    // Waits for recognition to hear each file, as it has once the files have
    // been open a while; false (with the failure said) when one is not heard.
    bool hear(EditorModel& m, const std::vector<MediaAsset>& assets, std::map<Uuid, Transcript>& heard) {
        for (const MediaAsset& a : assets) {
            bool answered = false;
            transcripts.ready(a.path, 300, &m, [&](std::optional<Transcript> t) {
                answered = true;
                if (t) heard[a.id] = *t;
            });
            if (!spinUntil([&] { return answered; }, 300) || !heard.contains(a.id)) {
                ADD_FAILURE() << a.name << " was not heard";
                return false;
            }
        }
        return true;
    }

    // The talking clip on V1 with its sound on A1, both files open.
    EditorModel& model() {
        EditorModel& m = makeModel();
        Project p;
        p.fps = 30;
        p.assets = std::vector<MediaAsset>{talk, lake};
        const Uuid link = Uuid::random();
        p.clips = std::vector<Clip>{
            Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = talk.id, .start = 0,
                 .duration = length, .linkID = link},
            Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = talk.id, .start = 0,
                 .duration = length, .linkID = link}};
        EditorModelTestAccess::assign(m, p);
        open(m, talk);
        open(m, lake);
        return m;
    }

    // The words the captions of the project show, in order.
    std::vector<std::string> captionWords(const Project& p) {
        std::vector<std::string> out;
        for (const auto& b : CaptionLayout::blocks(p, [&](const MediaAsset& a) { return transcripts.transcript(a.path); }))
            for (const auto& t : Transcript::tokens(b.text())) out.push_back(t);
        return out;
    }

    static Project applied(const LocalPointed::Outcome& o) {
        Project p = o.plan->base;
        for (const auto& t : o.plan->tasks) t.edit.apply(p, 1);
        return p;
    }

    MediaAsset talk, lake;
    double length = 0;
};

TEST_F(SpokenRequestsTest, CombinedCaptionsAndPauseCutsFollowTheSpeech) {
    EditorModel& m = model();
    const Project base = m.project();
    const auto said = Transcript::tokens(kWords);

    // The combined request waits for the speech to be heard, then plans the
    // added clip, the title and the captions in one plan.
    const std::string request = "add one more clip to the end and add captions and a title at the end";
    const Asks asks = AskReader::read(request, {base});
    ASSERT_EQ(asks.asks.size(), 3u) << AskReader::describe(asks, base);
    int listening = 0;
    std::optional<LocalPointed::Outcome> answer;
    LocalCombined::plan(asks.asks, {}, m, transcripts, [&] { ++listening; },
                        [&](LocalPointed::Outcome o) { answer = std::move(o); });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, 300));
    EXPECT_EQ(listening, 1);
    ASSERT_TRUE(transcripts.transcript(talk.path)) << "nothing recognised";
    ASSERT_TRUE(answer->plan) << answer->said;
    EXPECT_EQ(answer->plan->base, base);
    EXPECT_NE(answer->said.find("Added lake.mp4 at the end"), std::string::npos) << answer->said;
    EXPECT_NE(answer->said.find("Captioned what's said: "), std::string::npos) << answer->said;
    Project combined = applied(*answer);
    Project repaired = combined;
    repaired.sanitize();
    EXPECT_EQ(repaired, combined);  // applies cleanly: nothing left to repair
    EXPECT_EQ(combined.clips.size(), base.clips.size() + 2);  // the added clip and the title
    EXPECT_TRUE(std::any_of(combined.clips.begin(), combined.clips.end(),
                            [](const Clip& c) { return c.kind == ClipKind::text && c.text.string == "Title"; }));
    const auto shown = captionWords(combined);
    EXPECT_GT(inOrder(said, shown) * 2, said.size());

    // "add captions" on its own: blocks that match the spoken words.
    const auto captions = LocalCaptions::plan(*AskReader::read("add captions", {base}).first(Ask::What::captions), {}, base,
                                              [&](const MediaAsset& a) { return transcripts.transcript(a.path); });
    ASSERT_TRUE(captions.plan) << captions.said;
    EXPECT_EQ(captions.said.rfind("Captioned what's said: ", 0), 0u) << captions.said;
    const auto captioned = captionWords(applied(captions));
    EXPECT_GT(inOrder(said, captioned) * 2, said.size());

    // "cut the pauses": shorter by about the pauses, every word kept, in order.
    ASSERT_TRUE(AskReader::read("cut the pauses", {base}).first(Ask::What::pauses));
    const auto heard = *transcripts.transcript(talk.path);
    const auto cut = LocalSpeech::plan(base, std::nullopt, [&](const Uuid& id) -> std::optional<Transcript> {
        if (id != talk.id) return std::nullopt;
        return transcripts.transcript(talk.path);
    });
    ASSERT_TRUE(cut.plan) << cut.said;
    const Project tight = applied(cut);
    std::vector<Clip> pieces;
    for (const auto& c : tight.clips)
        if (c.trackID == base.videoTracks[0].id) pieces.push_back(c);
    std::sort(pieces.begin(), pieces.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    ASSERT_GE(pieces.size(), 2u);
    double kept = 0, end = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        kept += pieces[i].duration;
        EXPECT_NEAR(pieces[i].start, end, 1e-6);  // closed up
        end = pieces[i].end();
        if (i) {
            EXPECT_GT(pieces[i].sourceStart, pieces[i - 1].sourceStart);  // in spoken order
        }
    }
    // Lead-in, two breaks and the tail were silent: about a second each,
    // less the margins kept around the words.
    EXPECT_LT(kept, length - 2.5) << cut.said;
    for (const auto& w : heard.words) {
        const double mid = (w.start + w.end) / 2;
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const Clip& c) {
            return mid >= c.sourceStart && mid <= c.sourceStart + c.duration;
        })) << "lost the word " << w.text << " at " << w.start;
    }
    // The linked sound was cut the same way.
    double sound = 0;
    for (const auto& c : tight.clips)
        if (c.trackID == base.audioTracks[0].id) sound += c.duration;
    EXPECT_NEAR(sound, kept, 1e-6);
}

// Beside the talking clip: a beach shot whose sound is surf, a steady tone
// and a tune over a kick drum on audio tracks of their own. Captions and pause
// cuts act on the talking alone; each request is one undo step.
TEST_F(SpokenRequestsTest, OnlyTheTalkingIsCaptionedOrCut) {
    QString log;
    const QString beachFile = temp.file("beach.mp4");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30:duration=6", "-f", "lavfi", "-i",
                           "anoisesrc=d=6:c=pink:a=0.6", "-filter_complex",
                           "[1:a]volume='0.15+0.85*pow(sin(PI*t/3),4)':eval=frame,highpass=f=150,lowpass=f=5000[a]",
                           "-map", "0:v", "-map", "[a]", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                           "-shortest", beachFile},
                          &log))
        << log.toStdString();
    const QString toneFile = temp.file("tone.wav");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=f=440:d=5", toneFile}, &log)) << log.toStdString();
    const QString beatFile = temp.file("beat.wav");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i",
                           "aevalsrc='0.25*(2*mod(t*(220+110*floor(mod(t*2,4))),1)-1)+0.6*sin(2*PI*60*t)*exp(-12*mod(t,0.5))':"
                           "d=5:s=44100",
                           beatFile},
                          &log))
        << log.toStdString();
    const MediaAsset beach{.path = beachFile.toStdString(), .name = "beach.mp4", .kind = MediaKind::video,
                           .duration = 6, .hasAudio = true};
    const MediaAsset tone{.path = toneFile.toStdString(), .name = "tone.wav", .kind = MediaKind::audio, .duration = 5,
                          .hasAudio = true};
    const MediaAsset beat{.path = beatFile.toStdString(), .name = "beat.wav", .kind = MediaKind::audio, .duration = 5,
                          .hasAudio = true};

    EditorModel& m = model();
    m.mutate([&](Project& p) {
        p.assets = std::vector<MediaAsset>{talk, lake, beach, tone, beat};
        const Uuid link = Uuid::random();
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = beach.id,
                               .start = length, .duration = 6, .linkID = link});
        p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = beach.id,
                               .start = length, .duration = 6, .linkID = link});
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = tone.id,
                               .start = 0, .duration = 5});
        Track third(TrackKind::audio);
        p.audioTracks.push_back(third);
        p.clips.push_back(Clip{.trackID = third.id, .kind = ClipKind::audio, .assetID = beat.id, .start = 5,
                               .duration = 5});
    });
    for (const MediaAsset& a : {beach, tone, beat}) open(m, a);
    // Everything is heard before the requests, as it is once the files have
    // been open a while.
    std::map<Uuid, Transcript> heard;
    ASSERT_TRUE(hear(m, {talk, beach, tone, beat}, heard));
    ASSERT_FALSE(heard[talk.id].words.empty());
    for (const MediaAsset& a : {beach, tone, beat}) EXPECT_EQ(heard[a.id].text(), "") << a.name << " has no words";

    const Project before = m.project();
    auto byAsset = [&](const Uuid& id) -> std::optional<Transcript> {
        const auto it = heard.find(id);
        return it == heard.end() ? std::nullopt : std::optional(it->second);
    };
    auto perform = [&](const LocalPointed::Outcome& o) {
        const auto steps = m.history().undoStack().size();
        m.mutate([&](Project& p) {
            for (const auto& t : o.plan->tasks) t.edit.apply(p, 1);
        });
        EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    };
    auto undo = [&] {
        m.history().undo();
        EXPECT_EQ(m.project(), before) << "one undo takes the request back";
    };

    // Captions: every block lies over the talking clip.
    const auto captions = LocalCaptions::plan(*AskReader::read("add captions", {before}).first(Ask::What::captions), {},
                                              before, [&](const MediaAsset& a) { return byAsset(a.id); });
    ASSERT_TRUE(captions.plan) << captions.said;
    EXPECT_EQ(captions.said.rfind("Captioned what's said: ", 0), 0u) << captions.said;
    perform(captions);
    const auto blocks = CaptionLayout::blocks(m.project(), [&](const MediaAsset& a) { return byAsset(a.id); });
    ASSERT_FALSE(blocks.empty());
    for (const auto& b : blocks) EXPECT_LE(b.end, length + 1e-6) << "a caption over the surf, tone or tune: " << b.text();
    undo();

    // Pauses: only the talking clip is cut; the beach shot moves up whole.
    const auto cut = LocalSpeech::plan(before, std::nullopt, byAsset);
    ASSERT_TRUE(cut.plan) << cut.said;
    EXPECT_NE(cut.said.find("from 1 shot with talking"), std::string::npos) << cut.said;
    perform(cut);
    const auto shore = std::find_if(m.project().clips.begin(), m.project().clips.end(), [&](const Clip& c) {
        return c.assetID == beach.id && c.kind == ClipKind::video;
    });
    ASSERT_NE(shore, m.project().clips.end());
    EXPECT_NEAR(shore->duration, 6, 1e-6) << "the surf is not cut as pauses";
    EXPECT_NEAR(shore->sourceStart, 0, 1e-6);
    undo();
}

// A voiceover is a sound file of its own beside the talking shot, with a tone on another
// track. Captions asked of the voiceover or the narration show what it says and nothing of
// the shot; asked of the talking, they show both; the tone gets none either way.
TEST_F(SpokenRequestsTest, AVoiceoverOnItsOwnTrackIsCaptionedWhenItIsAskedFor) {
    const QString voiceFile = temp.file("voiceover.wav");
    QProcess espeak;
    espeak.start("espeak-ng", {"-s", "140", "-w", voiceFile, "our little boat sailed along the rocky coast all day"});
    ASSERT_TRUE(espeak.waitForFinished(60000) && espeak.exitCode() == 0) << "espeak-ng failed";
    QString log;
    const QString toneFile = temp.file("hum.wav");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=f=220:d=4", toneFile}, &log)) << log.toStdString();
    const double voiceLength = probedDuration(voiceFile);
    ASSERT_GT(voiceLength, 1.0);
    const MediaAsset voice{.path = voiceFile.toStdString(), .name = "voiceover.wav", .kind = MediaKind::audio,
                           .duration = voiceLength, .hasAudio = true};
    const MediaAsset hum{.path = toneFile.toStdString(), .name = "hum.wav", .kind = MediaKind::audio, .duration = 4,
                         .hasAudio = true};
    EditorModel& m = model();
    Uuid voiceClip, humClip;
    m.mutate([&](Project& p) {
        p.assets = std::vector<MediaAsset>{talk, lake, voice, hum};
        const Clip v{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = voice.id, .start = 0,
                     .duration = std::floor(voiceLength * 30) / 30};
        Track third(TrackKind::audio);
        p.audioTracks.push_back(third);
        const Clip h{.trackID = third.id, .kind = ClipKind::audio, .assetID = hum.id, .start = 0, .duration = 4};
        voiceClip = v.id;
        humClip = h.id;
        p.clips.push_back(v);
        p.clips.push_back(h);
    });
    for (const MediaAsset& a : {voice, hum}) open(m, a);
    std::map<Uuid, Transcript> heard;
    ASSERT_TRUE(hear(m, {talk, voice, hum}, heard));
    ASSERT_FALSE(heard[voice.id].words.empty()) << "nothing recognised in the voiceover";
    const Project before = m.project();
    Uuid talkSound;
    for (const Clip& c : before.clips)
        if (c.kind == ClipKind::audio && c.assetID == talk.id) talkSound = c.id;

    struct Row {
        const char* request;
        bool talkCaptioned;
    };
    const std::vector<Row> rows{
        {"caption the voice over", false},
        {"add captions to the narration", false},
        {"Subtitle the voiceover please", false},
        {"could you add subtitles for the voice-over?", false},
        {"caption the talking", true},
        {"add captions for the voices", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Asks asks = AskReader::read(row.request, {before});
        const Ask* ask = asks.first(Ask::What::captions);
        ASSERT_TRUE(ask) << AskReader::describe(asks, before);
        EXPECT_TRUE(asks.unread.empty()) << AskReader::describe(asks, before);
        const auto o = LocalCaptions::plan(*ask, {}, before, [&](const MediaAsset& a) -> std::optional<Transcript> {
            const auto it = heard.find(a.id);
            return it == heard.end() ? std::nullopt : std::optional(it->second);
        });
        ASSERT_TRUE(o.plan) << o.said;
        const Project done = applied(o);
        const auto marked = [&](const Uuid& id) {
            const auto c = done.clip(id);
            return c && c->captioned.value_or(false);
        };
        EXPECT_TRUE(marked(voiceClip)) << o.said;
        EXPECT_EQ(marked(talkSound), row.talkCaptioned) << o.said;
        EXPECT_FALSE(marked(humClip)) << o.said;
    }
}

}  // namespace
}  // namespace qf::test
