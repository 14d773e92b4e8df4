/*
 * Produces small media files on demand and caches them at two levels. Getters hand a name and
 * ffmpeg arguments to `make`, which looks in this process's temporary folder, then among the files
 * kept beside the binary, and runs ffmpeg only when neither has the file. A fresh result is
 * published for later processes. `cut` and `garbage` write straight into the temporary folder and
 * bypass the kept files. Nothing here takes a lock around the lookups or `made_`, so the fixtures
 * are meant for one thread at a time.
 */
#include "support/media_fixtures.h"

#include <cmath>
#include <memory>

#include <cstdio>
#include <filesystem>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qf::test {

// Blocks the caller, up to 60 s for the start and 600 s for the run. `log`, when given, is written
// on success too.
bool runFfmpeg(const QStringList& arguments, QString* log) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    args += arguments;
    p.start("ffmpeg", args);
    if (!p.waitForStarted(60000)) {
        if (log) *log = "ffmpeg did not start";
        return false;
    }
    // A file still being written is no file: an ffmpeg that has not ended
    // within the test's own limit is stopped and counts as failed.
    const bool ended = p.waitForFinished(600000);
    if (!ended) {
        // The second wait lets the killed process be collected before `p` is destroyed and its
        // remaining output is read.
        p.kill();
        p.waitForFinished(5000);
    }
    if (log) *log = (ended ? QString() : QString("ffmpeg did not end within 600 s\n")) + QString::fromLocal8Bit(p.readAll());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

namespace {

// The static owner removes the folder when the process exits normally. It is first reached inside
// the MediaFixtures constructor, so it outlives the shared fixtures.
std::unique_ptr<QTemporaryDir>& folderHolder() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// ctest runs every test in a process of its own, so a file each process made
// afresh cost an ffmpeg run per test. Made files are kept beside the test
// binary instead, under a name that changes with the arguments, and every
// process copies them into its own folder: tests still own their files.
QString keptFolder() {
    // Worked out once per process: a binary /b/tests gives /b/tests-media. An empty result means
    // nothing can be kept, and `make` then relies on ffmpeg alone.
    static const QString folder = [] {
        const QString binary = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        if (binary.isEmpty()) return QString();
        const QString dir = binary + "-media";
        return QDir().mkpath(dir) ? dir : QString();
    }();
    return folder;
}

// The key covers the name and arguments only. After a change to ffmpeg itself or to the fixed
// options in `runFfmpeg`, the kept files must be deleted to be made anew. The temporary folder's
// random name is masked, so /tmp/qf-media-abc/unrotated.mp4 counts as @/unrotated.mp4 and hashes
// alike in every process.
QString keptPath(const QString& folder, const QString& name, const QStringList& arguments) {
    if (keptFolder().isEmpty()) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(name.toUtf8());
    // Inputs made earlier live in this process's folder: hash them by name.
    for (const QString& a : arguments) hash.addData(QString(a).replace(folder, "@").toUtf8() + '\n');
    return keptFolder() + "/" + QString::fromLatin1(hash.result().toHex().left(16)) + "-" + name;
}

// Publishes under `kept` at once or not at all, so a process running beside
// never copies a half-written file.
void keep(const QString& path, const QString& kept) {
    // The process id keeps processes running side by side from sharing a partial file. A leftover
    // under that name is removed first because QFile::copy refuses to overwrite.
    const QString partial = kept + ".part-" + QString::number(QCoreApplication::applicationPid());
    QFile::remove(partial);
    if (!QFile::copy(path, partial)) return;
    std::error_code error;
    // Unlike QFile::rename, this replaces an existing target, so when two processes publish the
    // same file the later one simply wins.
    std::filesystem::rename(partial.toStdString(), kept.toStdString(), error);
    if (error) QFile::remove(partial);
}

}  // namespace

MediaFixtures& MediaFixtures::shared() {
    static MediaFixtures fixtures;
    return fixtures;
}

MediaFixtures::MediaFixtures() {
    folderHolder() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qf-media-XXXXXX");
    folder_ = folderHolder()->path();
}

// Frame 10 gets luma 16 + 3 × 10 = 46. Limited range ends at 235, reached at frame 73; 2 s at 30
// fps stops at frame 59 with 193.
QString MediaFixtures::greyRamp(const QString& size, const QString& rate, double seconds) {
    return QString("nullsrc=s=%1:r=%2:d=%3,format=yuv420p,geq=lum='16+3*N':cb=128:cr=128")
        .arg(size, rate, QString::number(seconds));
}

// For example, frame 10 shows as RGB 35, and 35 × 219 / 255 / 3 = 10.02 rounds back to 10.
// Neighbouring frames lie about 3.5 levels apart, so an error of one level does no harm.
int MediaFixtures::frameOfGrey(double rgb255) {
    // Limited-range luma 16 + 3n becomes RGB 3n × 255/219.
    return static_cast<int>(std::lround(rgb255 * 219.0 / 255.0 / 3.0));
}

QString MediaFixtures::make(const QString& name, const QStringList& arguments) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The newline ends each argument, so "ab", "c" and "a", "bc" hash differently.
    for (const QString& a : arguments) hash.addData(a.toUtf8() + '\n');
    const QByteArray made = hash.result().toHex().left(16);
    QString dir = folder_;
    // The first arguments seen for a name own the plain folder. `try_emplace` leaves that entry
    // alone later, so other arguments differ from it and go to a subfolder named by their hash.
    if (const auto first = made_.try_emplace(name, made).first; first->second != made) {
        dir = folder_ + "/" + QString::fromLatin1(made);
        QDir().mkpath(dir);
    }
    QString path = dir + "/" + name;
    if (QFile::exists(path)) return path;
    const QString kept = keptPath(folder_, name, arguments);
    // A failed copy is no error: control falls through and ffmpeg makes the file.
    if (!kept.isEmpty() && QFile::exists(kept) && QFile::copy(kept, path)) return path;
    QString log;
    QStringList args = arguments;
    args << path;
    if (!runFfmpeg(args, &log)) {
        ADD_FAILURE() << "ffmpeg could not make " << name.toStdString() << ": " << log.toStdString();
        // A partial output left here would pass the existence check on the next call and be
        // returned as finished.
        QFile::remove(path);
        return {};
    }
    if (!kept.isEmpty()) keep(path, kept);
    return path;
}

QString MediaFixtures::h264() {
    // `-qp 0` codes without loss, so the greys survive exactly, and `-bf 2` permits B-frames,
    // whose decoding order differs from the order shown.
    return make("h264.mp4", {"-f", "lavfi", "-i", greyRamp("64x36", "30", 2), "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:v", "libx264", "-qp", "0",
                             "-g", "15", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

QString MediaFixtures::hevcHlg() {
    // The colour tags are given twice, to x265 for the coded stream and to ffmpeg for its own
    // stream description. Without a lossless setting, the greys come back only approximately.
    return make("hlg.mp4", {"-f", "lavfi", "-i", greyRamp("64x36", "30", 1), "-c:v", "libx265", "-pix_fmt", "yuv420p10le",
                            "-x265-params", "log-level=error:keyint=15:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc",
                            "-color_primaries", "bt2020", "-color_trc", "arib-std-b67", "-colorspace", "bt2020nc", "-tag:v", "hvc1"});
}

QString MediaFixtures::hevcPq() {
    return make("pq.mp4", {"-f", "lavfi", "-i", greyRamp("64x36", "30", 1), "-c:v", "libx265", "-pix_fmt", "yuv420p10le",
                           "-x265-params", "log-level=error:keyint=15:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc",
                           "-color_primaries", "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc", "-tag:v", "hvc1"});
}

QString MediaFixtures::prores() {
    return make("prores.mov", {"-f", "lavfi", "-i", greyRamp("64x36", "30", 1), "-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "prores_ks", "-profile:v", "3",
                               "-c:a", "pcm_s16le", "-shortest"});
}

QString MediaFixtures::rotated() {
    QString path = folder_ + "/rotated.mp4";
    if (QFile::exists(path)) return path;
    QString upright = make("unrotated.mp4", {"-f", "lavfi", "-i", greyRamp("64x36", "30", 1), "-c:v", "libx264", "-qp", "0",
                                             "-g", "15", "-pix_fmt", "yuv420p"});
    // `make` has already reported the failure, so an empty path is enough.
    if (upright.isEmpty()) return {};
    // This ffmpeg writes "rotate=270" as the track matrix a = 0, b = 1,
    // c = −1, d = 0: the picture is shown turned a quarter clockwise.
    return make("rotated.mp4", {"-i", upright, "-c", "copy", "-metadata:s:v:0", "rotate=270"});
}

QString MediaFixtures::soundOnly() {
    // `amerge` puts the first input left and the second right. `anullsrc` has no end of its own;
    // `-t 1` bounds the output.
    return make("sound.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-f", "lavfi", "-i",
                              "anullsrc=r=44100:cl=mono", "-filter_complex", "[0:a][1:a]amerge=inputs=2[a]", "-map", "[a]",
                              "-t", "1", "-c:a", "pcm_s16le"});
}

QString MediaFixtures::monoSound() {
    return make("mono.wav", {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=22050:duration=0.5", "-c:a", "pcm_s16le"});
}

QString MediaFixtures::silentMovie() {
    return make("silent.mp4", {"-f", "lavfi", "-i", greyRamp("64x36", "30", 1), "-c:v", "libx264", "-qp", "0", "-g", "15",
                               "-pix_fmt", "yuv420p", "-an"});
}

QString MediaFixtures::ntsc() {
    // The rate is passed as a fraction, so ffmpeg gets it exactly, not as a rounded 29.97.
    return make("ntsc.mp4", {"-f", "lavfi", "-i", greyRamp("160x90", "30000/1001", 1), "-c:v", "libx264", "-qp", "0",
                             "-pix_fmt", "yuv420p"});
}

QString MediaFixtures::anamorphic() {
    // X from 0 to 179 is white, 180 to 359 black, then the pattern repeats. `setsar` changes only
    // the declared pixel shape: 720 × 16/11 gives about 1047.
    return make("anamorphic.mp4",
                {"-f", "lavfi", "-i", "nullsrc=s=720x576:r=25:d=1,format=yuv420p,geq=lum='if(lt(mod(X\\,360)\\,180)\\,235\\,16)':cb=128:cr=128",
                 "-vf", "setsar=16/11", "-c:v", "libx264", "-qp", "0", "-g", "15", "-pix_fmt", "yuv420p"});
}

QString MediaFixtures::beepMovie(const QString& name, const QStringList& container, const QString& sound, double pictureLag) {
    // `-itsoffset` applies to the input after it, here the picture. With a lag of 0.5 the beep
    // meets frame 15, and the output lasts 2.5 s, just as long as the sound source.
    QStringList args{"-itsoffset", QString::number(pictureLag), "-f", "lavfi", "-i", greyRamp("64x36", "30", 2), "-f",
                     "lavfi", "-i", "aevalsrc=exprs=if(gte(t\\,1)*lt(t\\,1.3)\\,0.5*sin(2*PI*1000*t)\\,0):s=48000:d=2.5"};
    args << "-map" << "0:v" << "-map" << "1:a" << "-c:v" << "libx264" << "-qp" << "0" << "-g" << "15" << "-pix_fmt"
         << "yuv420p" << "-c:a" << sound << "-ar" << "48000" << "-t" << QString::number(2 + pictureLag);
    return make(name, args << container);
}

QString MediaFixtures::truncated() {
    QString path = folder_ + "/truncated.mp4";
    if (QFile::exists(path)) return path;
    // A movie whose index comes first, cut short: the header promises more
    // than the file holds.
    QString whole = make("faststart.mp4", {"-f", "lavfi", "-i", greyRamp("64x36", "30", 2), "-c:v", "libx264", "-qp", "0",
                                           "-g", "15", "-pix_fmt", "yuv420p", "-movflags", "+faststart"});
    if (whole.isEmpty()) return {};
    // Multiplying before dividing keeps the integer result close: 10,001 bytes give 4,000.
    return cut("truncated.mp4", whole, QFileInfo(whole).size() * 4 / 10);
}

// Overwrites an earlier `name`. `whole` must be a different file, because opening the output
// empties it. Asking for more bytes than `whole` holds makes the written count fall short and
// fails the test.
QString MediaFixtures::cut(const QString& name, const QString& whole, qint64 bytes) {
    const QString path = folder_ + "/" + name;
    QFile in(whole);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.read(bytes)) != bytes) {
        ADD_FAILURE() << "could not cut " << whole.toStdString() << " to " << bytes << " bytes";
        QFile::remove(path);
        return {};
    }
    return path;
}

QString MediaFixtures::garbage() {
    QString path = folder_ + "/garbage.mov";
    if (QFile::exists(path)) return path;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    QByteArray bytes(4096, '\0');
    // A fixed formula gives the same bytes in every run, starting 13, 151, 38 and repeating after
    // 251.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
    out.write(bytes);
    return path;
}

}  // namespace qf::test
