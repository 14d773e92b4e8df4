#pragma once

// A short two-track edit made of real media for exports: two 3 s movies with
// their sound, cut together on V1 with a dissolve, a title on V2, and a tone
// on A2. Plus the outside checks of a written file: ffprobe's streams and
// ffmpeg's EBU R128 measurement.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <nlohmann/json.hpp>

#include "composition_fixture.h"
#include "export/exporter.h"
#include "support/media_fixtures.h"

namespace qf::test {

// 320×180 at 30 fps, 3 s, with a sine of `hz` (48 kHz stereo AAC) at −20 dBFS.
inline QString patternMovie(const char* pattern, int hz) {
    return MediaFixtures::shared().make(
        QString("%1-%2.mp4").arg(pattern).arg(hz),
        {"-f", "lavfi", "-i", QString("%1=size=320x180:rate=30:duration=3").arg(pattern), "-f", "lavfi", "-i",
         QString("sine=frequency=%1:sample_rate=48000:duration=3").arg(hz), "-af", "volume=-11dB", "-ac", "2", "-c:v",
         "libx264", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-shortest"});
}

// The sound of a movie clip as its own clip on `track`, linked to it.
inline Clip linkedSound(Clip& picture, const Uuid& track) {
    Clip sound = picture;
    sound.id = Uuid::random();
    sound.trackID = track;
    sound.kind = ClipKind::audio;
    sound.linkID = picture.linkID = Uuid::random();
    return sound;
}

struct TwoTrackEdit {
    OpenedMedia media;
    Clip first, second, title;

    // `seconds` of the second movie (from its start) after the first's 2 s.
    explicit TwoTrackEdit(double secondLength = 1.5) {
        Project& p = media.project;
        p.width = 320;
        p.height = 180;
        p.fps = 30;
        const MediaAsset a = media.open(patternMovie("testsrc", 440));
        const MediaAsset b = media.open(patternMovie("smptebars", 660));
        const Uuid v1 = p.videoTracks.get()[0].id, v2 = p.videoTracks.get()[1].id;
        const Uuid a1 = p.audioTracks.get()[0].id;
        first = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 2, .sourceStart = 0};
        second = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = 2, .duration = secondLength,
                      .sourceStart = 0.5};
        second.transitionIn = Transition{TransitionKind::dissolve, 0.5};
        Clip firstSound = first, secondSound = second;
        firstSound.id = Uuid::random(), secondSound.id = Uuid::random();
        firstSound.trackID = secondSound.trackID = a1;
        firstSound.kind = secondSound.kind = ClipKind::audio;
        secondSound.transitionIn.reset();
        firstSound.linkID = first.linkID = Uuid::random();
        secondSound.linkID = second.linkID = Uuid::random();
        title = Clip{.trackID = v2, .kind = ClipKind::text, .start = 0.5, .duration = 2};
        title.text.string = "Quillframe";
        title.text.size = 90;
        p.clips = std::vector<Clip>{first, second, firstSound, secondSound, title};
    }
    double duration() const { return media.project.duration(); }
};

// Runs the main loop until `done` holds or `seconds` pass; true when it held.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 180) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Starts an export and waits for its end; the final state.
inline Exporter::State exportAndWait(Exporter& exporter, const Project& project, const CompositionInputs& inputs,
                                     const ExportSettings& settings, const std::string& url) {
    exporter.start(project, inputs, settings, url);
    EXPECT_TRUE(waitUntil([&] { return exporter.state().kind != Exporter::State::Kind::running; }))
        << "the export did not end";
    return exporter.state();
}

// ffprobe's view of a file: {"streams": […], "format": {…}}.
inline nlohmann::json probe(const std::string& path) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", QString::fromStdString(path)});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    auto parsed = nlohmann::json::parse(out.toStdString(), nullptr, false);
    return parsed.is_discarded() ? nlohmann::json::object() : parsed;
}

inline nlohmann::json streamOf(const nlohmann::json& probed, const std::string& type) {
    for (const auto& s : probed.value("streams", nlohmann::json::array()))
        if (s.value("codec_type", "") == type) return s;
    return nlohmann::json::object();
}

// A file's sound as 48 kHz mono floats, decoded by ffmpeg.
inline std::vector<float> monoSound(const QString& path) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "f32le", "-ac", "1", "-ar", "48000", "-"});
    p.waitForFinished(120000);
    const QByteArray bytes = p.readAllStandardOutput();
    std::vector<float> out(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
    return out;
}

struct R128 {
    double integrated = 0;
    double truePeak = 0;
};

// ffmpeg's EBU R128 filter over a whole file's sound (true peak by 4× oversampling).
inline std::optional<R128> ebur128(const std::string& path) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ffmpeg", {"-hide_banner", "-nostats", "-nostdin", "-i", QString::fromStdString(path), "-af",
                       "ebur128=peak=true", "-f", "null", "-"});
    p.waitForFinished(120000);
    const QString log = QString::fromLocal8Bit(p.readAll());
    // The summary at the end: "I: -14.0 LUFS" … "Peak: -1.6 dBFS".
    const int summary = log.lastIndexOf("Summary:");
    if (summary < 0) return std::nullopt;
    const QString tail = log.mid(summary);
    R128 r;
    bool okI = false, okP = false;
    for (const QString& line : tail.split('\n')) {
        const QString t = line.trimmed();
        if (t.startsWith("I:")) r.integrated = t.section(' ', 1, 1, QString::SectionSkipEmpty).toDouble(&okI);
        if (t.startsWith("Peak:")) r.truePeak = t.section(' ', 1, 1, QString::SectionSkipEmpty).toDouble(&okP);
    }
    if (!okI || !okP) return std::nullopt;
    return r;
}

}  // namespace qf::test
