#pragma once

// A small set of real media made with ffmpeg and espeak-ng for the Local
// requests' window tests: a talking movie with a pause between its two
// sentences, a beach with surf-like noise, a city with a steady tone, two
// photos and a ten-second song with a kick on every beat.

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "support/media_fixtures.h"

namespace qf::test {

// talk.mp4, beach.mp4, city.mp4, photo.png, sunset.png and song.wav, in that
// order; made once per build folder.
inline QStringList madeMedia() {
    MediaFixtures& m = MediaFixtures::shared();
    const QStringList video = MediaFixtures::h264Video();
    const QStringList sound = MediaFixtures::aacSound();
    QStringList out;
    // Speech with pauses under a moving pattern.
    const QString said = m.folder() + "/said.wav";
    if (!QFileInfo::exists(said)) {
        QProcess espeak;
        espeak.start("espeak-ng", {"-m", "-s", "150", "-w", said,
                                   "<speak>we filmed this by the sea last summer. <break time=\"1200ms\"/> the "
                                   "water was cold but the light was lovely.</speak>"});
        espeak.waitForFinished(60000);
    }
    out << m.make("talk.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=6", "-i", said,
                                          "-af", "apad"} +
                                  video + sound);
    out << m.make("beach.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=5", "-f",
                                           "lavfi", "-i", "anoisesrc=color=brown:amplitude=0.3:duration=5"} +
                                   video + sound);
    out << m.make("city.mp4", QStringList{"-f", "lavfi", "-i", "smptebars=size=320x180:rate=30:duration=5", "-f",
                                          "lavfi", "-i", "sine=frequency=330:duration=5,volume=0.05"} +
                                  video + sound);
    out << m.make("photo.png", {"-f", "lavfi", "-i", "mandelbrot=size=320x180", "-frames:v", "1"});
    out << m.make("sunset.png", {"-f", "lavfi", "-i", "gradients=size=320x180:seed=3", "-frames:v", "1"});
    // Ten seconds of a kick on every beat at 120 bpm: shorter than the edit.
    out << m.make("song.wav", {"-f", "lavfi", "-i",
                               "aevalsrc=exprs='0.8*sin(2*PI*60*t)*exp(-30*mod(t\\,0.5))':s=44100:d=10"});
    return out;
}

}  // namespace qf::test
