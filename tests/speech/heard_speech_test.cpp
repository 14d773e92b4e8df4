// Only speech becomes words: recordings made at test time (a voice with
// pauses, the same voice over surf, surf alone, a steady tone, a tune over
// a kick drum, dripping water) are heard by the on-device recogniser, which must give
// the voice's words and nothing for the rest; the quick check for a voice,
// made without the recogniser, tells the same recordings apart.

#include <chrono>
#include <filesystem>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "speech/speech_reader.h"
#include "speech/transcripts.h"
#include "speech_fixture.h"
#include "support/media_fixtures.h"
#include "support/word_order.h"

namespace qf::test {
namespace {

const char* const kSaid = "thanks for coming in today. we started the company in a small garage. now we ship to forty countries.";

class Recordings : public SpeechFixture {
protected:
    // The sentences said one after another with 1.2 s of silence between them.
    QString voice() {
        const QString out = temp.file("voice.wav");
        QStringList inputs, filter;
        int n = 0;
        for (const QString& sentence : QString(kSaid).split(". ", Qt::SkipEmptyParts)) {
            const QString part = temp.file(QString("s%1.wav").arg(n));
            QProcess espeak;
            espeak.start("espeak-ng", {"-s", "150", "-w", part, sentence});
            EXPECT_TRUE(espeak.waitForFinished(30000) && espeak.exitCode() == 0) << "espeak-ng failed";
            inputs << "-i" << part;
            filter << QString("[%1]aresample=16000,apad=pad_dur=1.2[p%1]").arg(n);
            ++n;
        }
        QString joined;
        for (int i = 0; i < n; ++i) joined += QString("[p%1]").arg(i);
        filter << joined + QString("concat=n=%1:v=0:a=1").arg(n);
        make(inputs + QStringList{"-filter_complex", filter.join(';'), "-ac", "1"}, out);
        return out;
    }
    // Surf: pink noise swelling and falling like waves. The noise is the
    // same on every run: how many words the recogniser makes out of a voice
    // over it depends on the draw (from 4 to 11 of the 19 said, over thirty
    // draws), and a test must not depend on luck.
    QString surf(double loud) {
        const QString out = temp.file(QString("surf%1.wav").arg(loud));
        make({"-f", "lavfi", "-i", QString("anoisesrc=d=6:c=pink:a=%1:r=16000:seed=5").arg(loud), "-af",
              "volume='0.15+0.85*pow(sin(PI*t/3),4)':eval=frame,highpass=f=150,lowpass=f=5000"},
             out);
        return out;
    }
    QString make(const QStringList& arguments, const QString& out) {
        QString log;
        EXPECT_TRUE(runFfmpeg(arguments + QStringList{"-ar", "16000", "-ac", "1", out}, &log)) << log.toStdString();
        return out;
    }
    // A tune of sawtooth notes, four a second, over a kick on every beat.
    QString tune() {
        QString notes;
        const int pitches[] = {220, 247, 262, 294, 330, 294, 262, 247, 220, 196, 220, 262};
        for (int i = 0; i < 12; ++i)
            notes +=
                QString("%1%2*between(t,%3,%4)").arg(i ? "+" : "").arg(pitches[i]).arg(i * 0.5).arg(i * 0.5 + 0.5);
        return make({"-f", "lavfi", "-i",
                     QString("aevalsrc='0.25*(2*mod(t*(%1),1)-1)+0.6*sin(2*PI*60*t)*exp(-12*mod(t,0.5))':d=3:s=16000")
                         .arg(notes)},
                    temp.file("tune.wav"));
    }
    QString tone() { return make({"-f", "lavfi", "-i", "sine=f=440:d=3"}, temp.file("tone.wav")); }
    // Water dripping in a cave: each drop a plink whose pitch falls from
    // `high` to half of it as it dies away, the drops at uneven times,
    // `apart` seconds on average, over a faint hiss.
    QString drips(double high, double apart) {
        const double at[] = {0.1, 0.9, 1.6, 2.7, 3.3, 4.4, 5.0, 5.9};
        QString drops;
        for (int i = 0; i < 8; ++i) {
            const double t0 = at[i] * apart;
            drops += QString("%1between(t,%2,%3)*sin(2*PI*%4*(t-%2)*(1-0.25*(t-%2)/0.3))*exp(-9*(t-%2))")
                         .arg(i ? "+" : "")
                         .arg(t0)
                         .arg(t0 + 0.3)
                         .arg(high);
        }
        const QString out = temp.file(QString("drips%1_%2.wav").arg(high).arg(apart));
        return make({"-f", "lavfi", "-i", QString("aevalsrc='0.5*(%1)':d=%2:s=16000").arg(drops).arg(6.5 * apart),
                     "-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.01:r=16000:seed=3", "-filter_complex",
                     "[0][1]amix=inputs=2:normalize=0:duration=first"},
                    out);
    }
    // A sharp tick every `apart` seconds.
    QString clicks(double apart) {
        return make({"-f", "lavfi", "-i",
                     QString("aevalsrc='0.8*lt(mod(t,%1),0.002)*sin(2*PI*3000*t)':d=5:s=16000").arg(apart)},
                    temp.file(QString("clicks%1.wav").arg(apart)));
    }
    // One sentence in an espeak-ng voice (`voice` and its extra arguments).
    QString speaker(const QString& name, const QStringList& voice) {
        const QString raw = temp.file(name + "_raw.wav");
        QProcess espeak;
        espeak.start("espeak-ng", voice + QStringList{"-w", raw,
                                                      "Welcome to the city library. Our reading room opens at nine."});
        EXPECT_TRUE(espeak.waitForFinished(30000) && espeak.exitCode() == 0) << "espeak-ng failed";
        return make({"-i", raw}, temp.file(name + ".wav"));
    }
    QString voiceOverSurf(const QString& talk) {
        return make({"-i", talk, "-i", surf(0.15), "-filter_complex", "[0][1]amix=inputs=2:normalize=0:duration=first"},
                    temp.file("voice_surf.wav"));
    }
};

class HeardSpeechTest : public Recordings {
protected:
    void SetUp() override {
        Recordings::SetUp();
        if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    }
    std::vector<std::string> heard(const QString& path) {
        std::string error;
        const auto result = SpeechReader::read(path.toStdString(), "en_US", &error);
        EXPECT_TRUE(result) << error;
        std::vector<std::string> words;
        if (result)
            for (const auto& w : result->transcript.words) words.push_back(w.text);
        return words;
    }
};

TEST_F(HeardSpeechTest, WordsComeOnlyFromAVoice) {
    const QString talk = voice();

    const auto said = Transcript::tokens(kSaid);
    struct Case {
        const char* name;
        QString path;
        bool speech;
    } cases[] = {
        {"a voice with pauses", talk, true},
        {"the voice over quiet surf", voiceOverSurf(talk), true},
        {"surf", surf(0.6), false},
        {"a tone", tone(), false},
        {"a tune over a kick drum", tune(), false},
        {"water drips", drips(700, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto words = heard(c.path);
        std::string text;
        for (const auto& w : words) text += w + " ";
        // The recogniser hears a synthetic voice roughly: a fair share of
        // its words, in order.
        if (c.speech)
            EXPECT_GT(inOrder(said, words) * 4, said.size()) << "heard: " << text;
        else
            EXPECT_TRUE(words.empty()) << "heard: " << text;
    }
}

class VoiceCheck : public Recordings {};

// The check needs no model. A recording without sound, and one too short
// for a syllable, hold no voice either.
TEST_F(VoiceCheck, FindsAVoiceAndNothingElse) {
    const QString talk = voice();
    const QString late = make({"-i", talk, "-af", "adelay=3000"}, temp.file("late.wav"));
    const QString silent = make({"-f", "lavfi", "-i", "anullsrc=d=3"}, temp.file("silence.wav"));
    const QString picture = temp.file("picture.mp4");
    QString log;
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=d=2:size=160x90", "-c:v", "libx264", picture}, &log))
        << log.toStdString();
    struct Case {
        const char* name;
        QString path;
        double seconds;
        std::optional<bool> voice;
        double quietUntil = 0;  // no voice is placed before this second
    } cases[] = {
        {"a voice with pauses", talk, 60, true},
        {"the voice over quiet surf", voiceOverSurf(talk), 60, true},
        {"a voice after three quiet seconds", late, 60, true, 2.9},
        {"only the three quiet seconds before a voice", late, 2.9, false},
        {"surf", surf(0.6), 60, false},
        {"quiet surf", surf(0.15), 60, false},
        {"brown noise", make({"-f", "lavfi", "-i", "anoisesrc=color=brown:amplitude=0.3:duration=5:seed=5"},
                             temp.file("brown.wav")), 60, false},
        {"a tone", tone(), 60, false},
        {"a tune over a kick drum", tune(), 60, false},
        {"water drips", drips(700, 1), 60, false},
        {"quick high drips", drips(1500, 0.5), 60, false},
        {"slow low drips", drips(320, 1.4), 60, false},
        {"clicks", clicks(0.25), 60, false},
        {"pink noise", make({"-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.4:duration=5:seed=7"},
                            temp.file("pink.wav")), 60, false},
        {"a woman", speaker("woman", {"-v", "en+f3"}), 60, true},
        {"a man", speaker("man", {"-v", "en+m3"}), 60, true},
        {"a child", speaker("child", {"-v", "en+f5", "-p", "90"}), 60, true},
        {"a slow man", speaker("slow", {"-v", "en+m1", "-s", "120"}), 60, true},
        {"someone talking fast", speaker("fast", {"-s", "300"}), 60, true},
        {"silence", silent, 60, false},
        {"a picture without sound", picture, 60, false},
        {"a file that isn't there", temp.file("missing.wav"), 60, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto heard = SpeechReader::voiceIn(c.path.toStdString(), c.seconds);
        ASSERT_EQ(heard.has_value(), c.voice.has_value());
        if (!heard) continue;
        EXPECT_EQ(heard->speaks, *c.voice);
        if (*c.voice) {
            ASSERT_FALSE(heard->voiced.empty()) << "a voice is heard somewhere";
            EXPECT_GE(heard->voiced.front().first, c.quietUntil);
            EXPECT_LE(heard->voiced.back().second, c.seconds);
        }
    }
}

// A file is measured once while it stays as it was; recorded over, it is
// heard again, even when the new take is exactly as long.
TEST_F(VoiceCheck, AFileRecordedOverIsHeardAgain) {
    const QString talk = voice();
    const QString take = temp.file("take.wav");
    const auto overwrite = [&](const QString& from) {
        QFile in(from), out(take);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(in.readAll()), in.size());
        out.close();
        // A later save, whatever the clock's grain.
        const std::filesystem::path path = take.toStdString();
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    };
    overwrite(talk);
    const auto first = SpeechReader::voiceIn(take.toStdString(), 60);
    ASSERT_TRUE(first && first->speaks);
    const auto again = SpeechReader::voiceIn(take.toStdString(), 60);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->voiced, first->voiced);

    const QString hushed = make({"-i", talk, "-af", "volume=0"}, temp.file("hushed.wav"));
    ASSERT_EQ(QFileInfo(hushed).size(), QFileInfo(talk).size()) << "the silent take is as long as the voice";
    for (const QString& over : {hushed, tone()}) {
        SCOPED_TRACE(over.toStdString());
        overwrite(over);
        const auto heard = SpeechReader::voiceIn(take.toStdString(), 60);
        ASSERT_TRUE(heard);
        EXPECT_FALSE(heard->speaks);
        if (over == hushed) {
            EXPECT_TRUE(heard->voiced.empty()) << "silence holds no voice";
        }
    }
}

}  // namespace
}  // namespace qf::test
