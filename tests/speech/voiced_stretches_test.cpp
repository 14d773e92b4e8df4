// Where a voice sounds, read from the sound alone: sentences said by
// espeak-ng with pauses of a known length, alone and over surf, are
// measured without the recogniser. Every bit of the voice lies inside a
// stretch, so a cut between two stretches never falls in a word, and every
// pause between sentences shows as a gap between stretches, also with the
// surf going on through it; surf alone holds no voice at all.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/speech/voice_activity.h"
#include "support/talk_media.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

constexpr int kRate = 16000;

std::vector<std::pair<double, double>> stretchesOf(const QString& file) {
    const auto samples = monoSamples(file, kRate);
    EXPECT_TRUE(samples);
    if (!samples) return {};
    return speech::voicedStretches(speech::voiceFrames(samples->data(), samples->size()));
}

bool inside(const std::vector<std::pair<double, double>>& stretches, double t) {
    return std::any_of(stretches.begin(), stretches.end(), [&](const auto& s) { return s.first <= t && t <= s.second; });
}

class VoicedStretches : public ::testing::Test {
protected:
    TempDir temp;
    std::optional<Speech> said;

    void SetUp() override {
        said = speak(temp.path(), "said",
                     {"the market opens before the sun is up", "fishing boats come in with the first light",
                      "by noon the stalls are empty and quiet", "we close at two"},
                     1.0, 0.6, 0.6);
        QF_NEED_MADE(said, canSpeak(), "espeak-ng");
    }

    // Every pause between two sentences holds a gap between stretches.
    void expectPausesShow(const std::vector<std::pair<double, double>>& stretches) {
        for (std::size_t i = 0; i + 1 < said->said.size(); ++i) {
            const double from = said->said[i].second, to = said->said[i + 1].first;
            bool gap = false;
            for (double t = from; t <= to && !gap; t += 0.01) gap = !inside(stretches, t);
            EXPECT_TRUE(gap) << "the pause after sentence " << i << " (" << from << "–" << to << " s)";
        }
    }
};

TEST_F(VoicedStretches, EveryWordLiesInsideAStretchAndThePausesShow) {
    const auto stretches = stretchesOf(said->file);
    ASSERT_FALSE(stretches.empty());
    // Every sample of the voice that can be heard lies in a stretch.
    const auto samples = monoSamples(said->file, kRate);
    ASSERT_TRUE(samples);
    for (std::size_t k = 0; k < samples->size(); ++k)
        if (std::abs(int((*samples)[k])) > 300) {
            const double t = double(k) / kRate;
            ASSERT_TRUE(inside(stretches, t)) << "voice at " << t << " s outside every stretch";
        }
    expectPausesShow(stretches);
    for (std::size_t i = 1; i < stretches.size(); ++i)
        EXPECT_GE(stretches[i].first - stretches[i - 1].second, speech::kShortestPause - 1e-9);
}

TEST_F(VoicedStretches, TheVoiceOverSurfStillPausesAndSurfAloneHasNone) {
    const QString surf = temp.file("surf.wav"), mixed = temp.file("mixed.wav");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i",
                           QString("anoisesrc=d=%1:c=pink:a=0.08:r=48000").arg(said->duration + 0.5), "-af",
                           "volume='0.3+0.7*pow(sin(PI*t/3),4)':eval=frame,highpass=f=150,lowpass=f=5000", surf}));
    ASSERT_TRUE(runFfmpeg({"-i", said->file, "-i", surf, "-filter_complex",
                           "[0][1]amix=inputs=2:normalize=0:duration=first", mixed}));
    const auto stretches = stretchesOf(mixed);
    ASSERT_FALSE(stretches.empty());
    for (const auto& [from, to] : said->said)
        for (double t = from + 0.05; t < to - 0.05; t += 0.25) EXPECT_TRUE(inside(stretches, t)) << "a word at " << t;
    expectPausesShow(stretches);
    EXPECT_TRUE(stretchesOf(surf).empty()) << "surf is no voice";
}

// Over the room tone of a real microphone a sentence's last consonant (the
// hiss of an "f", "s" or "th" after its last vowel) is hardly louder than
// the room, yet it is said: the stretch runs on past it, or a cut at the
// stretch's end clips the word.
TEST(VoicedStretchesOverRoomTone, EachSentenceEndsInsideAStretch) {
    struct Voice {
        const char* name;
        int wordsPerMinute;
    };
    for (const Voice& v : {Voice{"en-us+f3", 178}, Voice{"en-gb", 165}, Voice{"en-sc", 170}}) {
        SCOPED_TRACE(v.name);
        TempDir temp;
        const auto said = speak(temp.path(), "said",
                                {"we walked along the top of the cliff", "she keeps her letters in a box",
                                 "the old kettle sits on the shelf", "nobody ever told them the truth"},
                                0.5, 0.4, 0.5, v.name, v.wordsPerMinute);
        QF_NEED_MADE(said, canSpeak(), "espeak-ng");
        const QString room = temp.file("room.wav");
        ASSERT_TRUE(runFfmpeg({"-i", said->file, "-f", "lavfi", "-i",
                               "anoisesrc=color=pink:amplitude=0.01:seed=5:sample_rate=48000", "-filter_complex",
                               "[0][1]amix=inputs=2:normalize=0:duration=first", room}));
        const auto stretches = stretchesOf(room);
        for (std::size_t i = 0; i < said->said.size(); ++i) {
            const auto [from, to] = said->said[i];
            EXPECT_TRUE(inside(stretches, from)) << "sentence " << i << " starts at " << from << " s outside every stretch";
            EXPECT_TRUE(inside(stretches, to)) << "sentence " << i << " ends at " << to << " s outside every stretch";
        }
    }
}

}  // namespace
}  // namespace qf::test
