// End to end: speech made with espeak-ng, recognised on this computer through
// the transcript store, cached, searched and laid out as captions on a clip.

#include <algorithm>

#include <QFile>
#include <QProcess>

#include "model/project.h"
#include "render/composition/caption_layout.h"
#include "speech/transcripts.h"
#include "speech_fixture.h"
#include "support/media_fixtures.h"
#include "support/word_order.h"

namespace qf::test {
namespace {

const std::string kSaid = "the quick brown fox jumps over the lazy dog. we will meet at the park tomorrow morning.";
// The sound starts after this much silence and ends this much before the end.
constexpr double kLead = 1.0;

class SpokenTest : public SpeechFixture {
protected:
    void SetUp() override {
        SpeechFixture::SetUp();
        if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
        const QString raw = temp.file("said.wav");
        QProcess espeak;
        espeak.start("espeak-ng", {"-s", "140", "-w", raw, QString::fromStdString(kSaid)});
        ASSERT_TRUE(espeak.waitForFinished(30000) && espeak.exitCode() == 0) << "espeak-ng failed";
        // A second of silence on either side, in a 48 kHz stereo file, so
        // that times and the conversion to the recogniser's format both show.
        path = temp.str("talk.m4a");
        QString log;
        ASSERT_TRUE(runFfmpeg({"-i", raw, "-af", "adelay=1000:all=1,apad=pad_dur=1", "-ar", "48000", "-ac", "2", "-c:a",
                               "aac", QString::fromStdString(path)},
                              &log))
            << log.toStdString();
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", raw});
        ASSERT_TRUE(probe.waitForFinished(60000));
        spoken = probe.readAllStandardOutput().trimmed().toDouble();
        ASSERT_GT(spoken, 2.0);
    }

    std::string path;
    double spoken = 0;  // seconds of espeak output, silence at its ends included
};

TEST_F(SpokenTest, SpeechIsHeardCachedSearchedAndCaptioned) {
    std::optional<Transcript> heard;
    bool answered = false;
    {
        Transcripts store;
        store.ready(path, 300, &store, [&](std::optional<Transcript> t) {
            answered = true;
            heard = std::move(t);
        });
        ASSERT_TRUE(spinUntil([&] { return answered; }, 300));
        ASSERT_TRUE(heard) << "nothing recognised";
        EXPECT_EQ(store.state(path), Transcripts::State::ready);
    }
    const auto said = Transcript::tokens(kSaid);
    const auto words = Transcript::tokens(heard->text());
    std::string text = heard->text();
    // Most of the words said, in order.
    EXPECT_GT(inOrder(said, words) * 2, said.size()) << "heard: " << text;
    EXPECT_EQ(heard->language, "en_US");
    double last = 0;
    for (const auto& w : heard->words) {
        EXPECT_GE(w.start, kLead - 0.1) << w.text;
        EXPECT_LE(w.end, kLead + spoken + 0.1) << w.text;
        EXPECT_LT(w.start, w.end) << w.text;
        EXPECT_GE(w.start, last) << w.text;
        last = w.start;
        EXPECT_EQ(w.text.find_first_of("<[+("), std::string::npos) << "filler or variant mark in " << w.text;
    }

    // Cached: another store finds it without recognising anything.
    ASSERT_TRUE(QFile::exists(Transcripts::cacheFile(path)));
    int transcribed = 0;
    Transcripts later([&](const std::string&) {
        ++transcribed;
        return Transcripts::Heard{};
    });
    later.make(path, true);
    EXPECT_EQ(later.state(path), Transcripts::State::ready);
    EXPECT_EQ(later.transcript(path), heard);
    EXPECT_EQ(transcribed, 0);

    // Searched: each word heard is found where it was heard.
    const auto& fox = heard->words.at(heard->words.size() / 2);
    const auto found = heard->occurrences(fox.text);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& o) { return o.start == fox.start; }));
    EXPECT_TRUE(heard->says(fox.text.substr(0, 2), true));
    ASSERT_TRUE(heard->snippet(fox.text, false));
    EXPECT_FALSE(heard->speech(0.5).empty());

    // Laid out as captions on a clip that starts 10 s into the timeline and
    // half a second into the file.
    Project project;
    MediaAsset asset{.path = path, .name = "talk.m4a", .kind = MediaKind::audio, .duration = kLead * 2 + spoken};
    const Clip clip{.trackID = project.audioTracks[0].id, .kind = ClipKind::audio, .assetID = asset.id, .start = 10,
                    .duration = asset.duration - 0.5, .sourceStart = 0.5, .captioned = true};
    project.assets = std::vector<MediaAsset>{asset};
    project.clips = std::vector<Clip>{clip};
    project.captions = CaptionTrack{};
    const auto blocks = CaptionLayout::blocks(project, [&](const MediaAsset& a) { return later.transcript(a.path); });
    ASSERT_FALSE(blocks.empty());
    std::vector<std::string> shown;
    for (const auto& b : blocks) {
        EXPECT_GE(b.start, 10 + kLead - 0.5 - 0.1);
        EXPECT_LE(b.end, clip.start + clip.duration);
        for (const auto& w : b.words) {
            shown.push_back(w.text);
            EXPECT_NEAR(w.start - 10 + 0.5, w.source, 1e-9);
        }
    }
    std::vector<std::string> all;
    for (const auto& w : heard->words) all.push_back(w.text);
    EXPECT_EQ(shown, all);
}

}  // namespace
}  // namespace qf::test
