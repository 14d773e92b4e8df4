#pragma once

#include <map>

#include <QString>
#include <QStringList>

namespace qf::test {

// Runs the ffmpeg program with these arguments (no shell), quietly, and
// overwriting outputs. False when it fails; `log` then holds its output.
bool runFfmpeg(const QStringList& arguments, QString* log = nullptr);

// Tiny media files made with the ffmpeg program the first time each is asked
// for, in one folder per test process that is removed when the process ends;
// what ffmpeg made is kept beside the test binary for the binary's later
// processes, which copy it instead of making it again. Never checked in. Each getter fails the current test (ADD_FAILURE) and
// returns an empty path when ffmpeg cannot make the file.
//
// Unless said otherwise, video is 30 fps with a key frame every 15 frames,
// and frame n is a flat grey whose 8-bit luma is lumaOfFrame(n), so a
// decoded picture tells which frame it is (frameOfLuma).
class MediaFixtures {
public:
    static MediaFixtures& shared();

    QString folder() const { return folder_; }

    // H.264 (lossless, yuv420p), 64×36, 2 s, with 48 kHz stereo AAC.
    QString h264();
    // HEVC Main 10, 64×36, 1 s, tagged BT.2020 / HLG (arib-std-b67), no sound.
    QString hevcHlg();
    // HEVC Main 10, 64×36, 1 s, tagged BT.2020 / PQ (smpte2084), no sound.
    QString hevcPq();
    // ProRes 422 HQ (prores_ks), 64×36, 1 s, with 16-bit PCM sound, in MOV.
    QString prores();
    // H.264 64×36, 1 s, with a display matrix of a quarter turn clockwise
    // (shown 36×64), orientation 6.
    QString rotated();
    // Sound only: WAV, 44.1 kHz stereo, 1 s; left a 440 Hz sine, right silent.
    QString soundOnly();
    // Sound only: WAV, 22.05 kHz mono, 0.5 s, 1 kHz sine.
    QString monoSound();
    // Video without sound: H.264 64×36, 1 s.
    QString silentMovie();
    // The H.264 file cut to its first 40 % of bytes.
    QString truncated();
    // Bytes that are no media at all.
    QString garbage();
    // H.264 160×90 at 29.97 fps (30000/1001), 1 s.
    QString ntsc();
    // H.264 in MP4, 720×576 coded with pixels 16:11 wide (shown 1047×576),
    // 25 fps, 1 s: a picture with four vertical bars, white, black, white,
    // black, each a quarter of the width.
    QString anamorphic();

    // 2 s of the grey ramp (64×36, 30 fps, lossless) with a 48 kHz sound that
    // is silent but for a beep (1 kHz at half scale) from 1 s to 1.3 s into its
    // source; the picture written `pictureLag` seconds late, so the beep
    // starts with frame 30 − 30 × pictureLag. `sound` is the sound's encoder,
    // `container` the muxer's arguments (a format, an offset).
    QString beepMovie(const QString& name, const QStringList& container, const QString& sound, double pictureLag = 0);

    // The first `bytes` bytes of the file at `whole`, as `name` in the folder:
    // a file cut short, as an interrupted download or copy leaves it.
    QString cut(const QString& name, const QString& whole, qint64 bytes);

    // Makes `name` in the folder with the given ffmpeg arguments (the output
    // path is appended) unless it exists; returns its path. Two tests of one
    // process that make files of the same name from different arguments each
    // get their own file, under that name in a folder of its own.
    QString make(const QString& name, const QStringList& arguments);

    // Encoder arguments the made movies share: H.264 yuv420p with a key frame
    // every 15 frames, and 48 kHz stereo AAC ending with the shortest input.
    static QStringList h264Video() { return {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "15"}; }
    static QStringList aacSound() { return {"-c:a", "aac", "-ar", "48000", "-ac", "2", "-shortest"}; }

    // A lavfi source of that many seconds whose frame n is a flat grey of
    // luma lumaOfFrame(n), chroma neutral.
    static QString greyRamp(const QString& size, const QString& rate, double seconds);
    static int lumaOfFrame(int n) { return 16 + 3 * n; }
    // The frame index whose grey this is, from an 8-bit full-range RGB value
    // of a decoded picture.
    static int frameOfGrey(double rgb255);

private:
    MediaFixtures();
    QString folder_;
    std::map<QString, QByteArray> made_;  // name → the arguments it was first made from
};

}  // namespace qf::test
