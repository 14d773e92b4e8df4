// Only speech becomes words: recordings made at test time (a voice with
// pauses, the same voice over surf, surf alone, a steady tone, a tune over
// a kick drum, dripping water, machines that repeat one stroke, and the voice
// over them) are heard by the on-device recogniser, which must give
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
    // Machines, each repeating one stroke: a sewing machine's or a loom's ticks at `rate`
    // a second, each a click ringing `ring` (its decay a second), over a mains hum with its
    // harmonics and a pink hiss.
    QString clatter(double rate, double ring = 400) {
        return make({"-f", "lavfi", "-i",
                     QString("aevalsrc='0.7*exp(-%2*mod(t,1/%1))*sin(2*PI*2300*t)+0.18*sin(2*PI*100*t)+"
                             "0.09*sin(2*PI*200*t)+0.05*sin(2*PI*300*t)':d=6:s=16000")
                         .arg(rate)
                         .arg(ring),
                     "-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.08:r=16000:seed=11", "-filter_complex",
                     "[0][1]amix=inputs=2:normalize=0:duration=first"},
                    temp.file(QString("clatter%1_%2.wav").arg(rate).arg(ring)));
    }
    // A motor's buzz throbbing `rate` times a second; a fan's hum in its rush of air; an
    // engine idling (a low buzz whose speed wanders) over rumble; a drum twice a second
    // with an off-beat over a crowd's noise.
    QString motor(double rate) {
        return make({"-f", "lavfi", "-i",
                     QString("aevalsrc='(0.5+0.5*sin(2*PI*%1*t))*(0.3*sin(2*PI*90*t)+0.2*sin(2*PI*180*t)+"
                             "0.1*sin(2*PI*270*t)+0.08*sin(2*PI*450*t))':d=6:s=16000")
                         .arg(rate)},
                    temp.file(QString("motor%1.wav").arg(rate)));
    }
    QString fan() {
        return make({"-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.3:r=16000:d=6:seed=13", "-f", "lavfi", "-i",
                     "aevalsrc='0.05*sin(2*PI*150*t)':d=6:s=16000", "-filter_complex", "[0][1]amix=inputs=2:normalize=0"},
                    temp.file("fan.wav"));
    }
    QString engine() {
        const QString f = "(40+3*sin(2*PI*0.5*t))";
        return make({"-f", "lavfi", "-i",
                     QString("aevalsrc='0.3*sin(2*PI*%1*t)+0.2*sin(4*PI*%1*t)+0.15*sin(6*PI*%1*t)':d=6:s=16000").arg(f),
                     "-f", "lavfi", "-i", "anoisesrc=c=brown:a=0.2:r=16000:d=6:seed=17", "-filter_complex",
                     "[0][1]amix=inputs=2:normalize=0"},
                    temp.file("engine.wav"));
    }
    QString drumBeat() {
        return make({"-f", "lavfi", "-i",
                     "aevalsrc='0.9*exp(-18*mod(t,0.5))*sin(2*PI*(70+60*exp(-30*mod(t,0.5)))*mod(t,0.5))+"
                     "0.4*exp(-30*mod(t+0.25,0.5))*sin(2*PI*180*mod(t+0.25,0.5))':d=6:s=16000",
                     "-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.1:r=16000:d=6:seed=19", "-filter_complex",
                     "[0][1]amix=inputs=2:normalize=0"},
                    temp.file("drums.wav"));
    }
    // The voice with a machine under it, as a shop floor records it.
    QString overMachine(const QString& talk, const QString& machine, double level, const QString& name) {
        return make({"-i", talk, "-i", machine, "-filter_complex",
                     QString("[1]volume=%1[m];[0][m]amix=inputs=2:normalize=0:duration=first").arg(level)},
                    temp.file(name + ".wav"));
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
    // Two sentences four seconds apart, as an American voice says them.
    QString meeting() {
        QStringList inputs;
        for (const char* sentence : {"The meeting starts at nine o'clock.", "After lunch we will visit the museum."}) {
            const QString part = temp.file(QString("meeting%1.wav").arg(inputs.size() / 2));
            QProcess espeak;
            espeak.start("espeak-ng", {"-v", "en-us", "-s", "150", "-w", part, sentence});
            EXPECT_TRUE(espeak.waitForFinished(30000) && espeak.exitCode() == 0) << "espeak-ng failed";
            inputs << "-i" << part;
        }
        const QString out = temp.file("meeting.wav");
        QString log;
        EXPECT_TRUE(runFfmpeg(inputs + QStringList{"-filter_complex", "[0]apad=pad_dur=4[a];[a][1]concat=n=2:v=0:a=1", out},
                              &log))
            << log.toStdString();
        return out;
    }
    // The talk laid into channels by an ffmpeg pan filter, in AAC at 48 kHz
    // as a camera records it.
    QString panned(const QString& talk, const QString& pan, const QString& name) {
        const QString out = temp.file(name + ".m4a");
        QString log;
        EXPECT_TRUE(runFfmpeg({"-i", talk, "-af", "pan=" + pan, "-ar", "48000", "-c:a", "aac", out}, &log))
            << log.toStdString();
        return out;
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
        {"a sewing machine's clatter", clatter(13), false},
        {"a sharper clatter", clatter(13, 1200), false},
        {"a slow loom's ticks", clatter(6), false},
        {"a motor's throb", motor(7), false},
        {"a drum beat over a crowd", drumBeat(), false},
        {"the voice over a sewing machine", overMachine(talk, clatter(13), 0.4, "voice_clatter"), true},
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

// However the voice lies in the channels of a recording, it is heard: a
// pair whose sides cancel when added (one side's polarity reversed, as a
// microphone wired backwards records it) is heard from one side.
TEST_F(HeardSpeechTest, AVoiceIsHeardWhateverItsChannels) {
    const QString talk = meeting();
    const auto said = Transcript::tokens("The meeting starts at nine o'clock. After lunch we will visit the museum.");
    struct Case {
        const char* name;
        QString pan;
    } cases[] = {
        {"both sides alike", "stereo|c0=c0|c1=c0"},
        {"one side reversed", "stereo|c0=c0|c1=-1*c0"},
        {"the left side only", "stereo|c0=c0|c1=0*c0"},
        {"the centre of six channels", "5.1|FC=c0"},
        {"the front pair of six, one reversed", "5.1|FL=c0|FR=-1*c0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto words = heard(panned(talk, c.pan, QString("channels_%1").arg(&c - cases)));
        std::string text;
        for (const auto& w : words) text += w + " ";
        EXPECT_GT(inOrder(said, words) * 4, said.size()) << "heard: " << text;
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
        {"a sewing machine's clatter", clatter(13), 60, false},
        {"a sharper clatter", clatter(13, 1200), 60, false},
        {"a slow loom's ticks", clatter(6), 60, false},
        {"quick ticks", clatter(25), 60, false},
        {"a motor's throb", motor(7), 60, false},
        {"a slower motor", motor(4), 60, false},
        {"a fan", fan(), 60, false},
        {"an engine idling", engine(), 60, false},
        {"a drum beat over a crowd", drumBeat(), 60, false},
        {"the voice over a sewing machine", overMachine(talk, clatter(13), 0.4, "voice_clatter"), 60, true},
        {"the voice over a motor", overMachine(talk, motor(7), 0.3, "voice_motor"), 60, true},
        {"the voice over a drum beat", overMachine(talk, drumBeat(), 0.3, "voice_drums"), 60, true},
        {"the voice with one side reversed", panned(talk, "stereo|c0=c0|c1=-1*c0", "reversed"), 60, true},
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
