// Retimed clips exported: the pictures and the sound of each timeline moment
// are those of the source time the clip's speed or ramp maps it to.

#include <gtest/gtest.h>

#include <cmath>

#include <QProcess>

#include "export_fixture.h"
#include "support/temp_dir.h"
#include "model/clip_derivation.h"
#include "platform/core/app_paths.h"

namespace qf {
namespace {

using Kind = Exporter::State::Kind;

// 8 s at 30 fps, 64×36: picture n shows n in binary as eight bars (bar k
// white when bit k is set), and a 1 kHz beep of 60 ms starts on every whole
// second from 1 s.
QString codedMovie() {
    return test::MediaFixtures::shared().make(
        "bars-coded.mp4",
        {"-f", "lavfi", "-i",
         "nullsrc=s=64x36:r=30:d=8,format=yuv420p,geq=lum='if(mod(floor(N/pow(2\\,floor(X*8/W)))\\,2)\\,235\\,16)':cb=128:cr=128",
         "-f", "lavfi", "-i", "aevalsrc=exprs=if(gte(t\\,1)*lt(mod(t\\,1)\\,0.06)\\,0.5*sin(2*PI*1000*t)\\,0):s=48000:d=8",
         "-c:v", "libx264", "-qp", "0", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-f", "mov"});
}

std::vector<int> frameCodes(const QString& path) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v", "-vf", "scale=8:1:flags=area", "-f", "rawvideo", "-pix_fmt",
                       "gray", "-"});
    p.waitForFinished(120000);
    const QByteArray bytes = p.readAllStandardOutput();
    std::vector<int> out;
    for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
        int n = 0;
        for (int k = 0; k < 8; ++k)
            if (static_cast<unsigned char>(bytes[at + k]) > 128) n |= 1 << k;
        out.push_back(n);
    }
    return out;
}

struct RetimeCase {
    const char* name;
    double speed;
    std::optional<SpeedRamp> ramp;
    double sourceStart;
    bool backwards = false;
};

// Clips at constant speeds, eased ramps, and both played backwards: every
// exported picture is the source picture of the time the clip maps it to
// (forwards, the picture that starts at or before that time; backwards, the one
// that plays just before it), and each beep sounds where its source second
// falls, the stretched sound keeping time with the pictures.
TEST(RetimedExport, PicturesAndSoundFollowTheSpeedOrTheRamp) {
    const std::vector<RetimeCase> cases{
        {"double", 2, std::nullopt, 0.5},
        {"half", 0.5, std::nullopt, 1},
        {"third", 1.0 / 3, std::nullopt, 1},
        {"slow in the middle", 0.25, SpeedRamp{1.5, 2, 2.5, 3, 1, 1}, 0.5},
        {"slow start, fast end", 1, SpeedRamp{1, 2, 4, 6, 0.5, 3}, 0},
        {"fast with eased ends", 2, SpeedRamp{1, 2, 5, 6, 0.5, 1}, 0},
        {"backwards", 1, std::nullopt, 0.5, true},
        {"backwards at double", 2, std::nullopt, 0.5, true},
        {"backwards with a ramp", 2, SpeedRamp{1, 2, 5, 6, 0.5, 1}, 0, true},
    };
    test::TempDir data;
    setAppDataDirForTesting(data.path());
    const double length = 8;  // of the coded movie
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::OpenedMedia media;
        Project& p = media.project;
        p.width = 64;
        p.height = 36;
        p.fps = 30;
        const MediaAsset a = media.open(codedMovie());
        ASSERT_NEAR(a.duration, length, 0.05);
        Clip pic{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 1,
                 .sourceStart = c.sourceStart};
        pic.speed = c.speed;
        if (c.ramp) pic.ramp = *c.ramp;
        // Whole frames of the source up to 7.5 s.
        pic.duration = std::floor(pic.timelineSpan(c.sourceStart, 7.5) * 30) / 30;
        const Clip sound = test::linkedSound(pic, p.audioTracks.get()[0].id);
        p.clips = std::vector<Clip>{pic, sound};
        if (c.backwards) {
            reverseClips(p, {pic.id, sound.id}, true);
            pic = *p.clip(pic.id);
        }
        // The time in the file's own (forward) terms shown at timeline time t.
        const auto fileTime = [&](double t) { return c.backwards ? length - pic.sourceTime(t) : pic.sourceTime(t); };

        test::TempDir dir;
        Exporter exporter;
        const QString out = QString::fromStdString(dir.str("retimed.mp4"));
        const auto state = test::exportAndWait(exporter, p, media.inputs(), ExportSettings{}, out.toStdString());
        ASSERT_EQ(state.kind, Kind::done) << state.message;

        const std::vector<int> codes = frameCodes(out);
        EXPECT_EQ(codes.size(), static_cast<std::size_t>(std::lround(pic.duration * 30)));
        // A ramp is laid on the composition as short straight pieces, so a
        // time within a hundredth of a picture of a picture's start may show
        // either neighbour.
        const auto shownAt = [&](double s) {
            return c.backwards ? static_cast<int>(std::ceil(s)) - 1 : static_cast<int>(std::floor(s));
        };
        for (std::size_t k = 0; k < codes.size(); ++k) {
            const double s = fileTime(static_cast<double>(k) / 30) * 30;
            const int a = shownAt(s - 0.01), b = shownAt(s + 0.01);
            EXPECT_TRUE(codes[k] == a || codes[k] == b) << "timeline frame " << k << " shows " << codes[k] << ", not " << a;
        }

        // Beeps start after a quarter second of quiet or more.
        const std::vector<float> mono = test::monoSound(out);
        std::vector<double> onsets;
        std::optional<std::size_t> lastLoud;
        for (std::size_t i = 0; i < mono.size(); ++i) {
            if (std::fabs(mono[i]) < 0.1f) continue;
            if (!lastLoud || i > *lastLoud + 12000) onsets.push_back(static_cast<double>(i) / 48000);
            lastLoud = i;
        }
        // Backwards, a beep is heard from its end. The stretch of slowed or
        // hurried sound blurs a beep's start by up to one of its windows (as
        // ffmpeg's own tempo filter does): a few hundredths of a second of
        // the source.
        std::vector<double> heard;
        const double first = std::min(fileTime(0), fileTime(pic.end())), last = std::max(fileTime(0), fileTime(pic.end()));
        for (int second = 1; second <= 7; ++second) {
            const double at = c.backwards ? second + 0.06 : second;
            if (at >= first - 1e-6 && at < last - 0.05) heard.push_back(at);
        }
        if (c.backwards) std::reverse(heard.begin(), heard.end());
        ASSERT_EQ(onsets.size(), heard.size());
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(fileTime(onsets[i]), heard[i], 0.045) << "beep " << i << " at " << onsets[i] << " s";
    }
    setAppDataDirForTesting({});
}

// A ramp is laid as many short pieces, each stretched on its own: the sound of
// a steady tone through a ramp from 0.4× to 2.5× plays on with no gap where
// one piece hands over to the next.
TEST(RetimedExport, ARampedClipsSoundPlaysOnWithoutGaps) {
    const QString movie = test::MediaFixtures::shared().make(
        "tone-8s.mov", {"-f", "lavfi", "-i", "color=gray:s=64x36:r=30:d=8", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=48000:duration=8", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                        "-c:a", "pcm_s16le"});
    test::OpenedMedia media;
    Project& p = media.project;
    p.width = 64;
    p.height = 36;
    p.fps = 30;
    const MediaAsset a = media.open(movie);
    Clip pic{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 1,
             .sourceStart = 0};
    pic.ramp = SpeedRamp{1, 3, 4, 6, 0.4, 2.5};
    pic.duration = std::floor(pic.timelineSpan(0, 7.5) * 30) / 30;
    const Clip sound = test::linkedSound(pic, p.audioTracks.get()[0].id);
    p.clips = std::vector<Clip>{pic, sound};
    test::TempDir dir;
    Exporter exporter;
    const auto state = test::exportAndWait(exporter, p, media.inputs(), ExportSettings{}, dir.str("ramped.mp4"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;

    const std::vector<float> mono = test::monoSound(QString::fromStdString(dir.str("ramped.mp4")));
    ASSERT_GE(mono.size(), static_cast<std::size_t>((pic.duration - 0.1) * 48000));
    // Every 10 ms up to the last tenth of a second holds the tone (an RMS of
    // about 0.126), none of it fallen 16 dB or more.
    for (std::size_t w = 0; w + 480 <= static_cast<std::size_t>((pic.duration - 0.1) * 48000); w += 480) {
        double sum = 0;
        for (std::size_t i = 0; i < 480; ++i) sum += mono[w + i] * mono[w + i];
        EXPECT_GT(std::sqrt(sum / 480), 0.02) << "at " << static_cast<double>(w) / 48000 << " s";
    }
}

}  // namespace
}  // namespace qf
