// The conversion ladder, with a stand-in ffmpeg that records its arguments
// and follows a plan, and with the real ffmpeg on a file our decoder refuses.

#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "media/ffmpeg.h"
#include "media_fixture.h"

namespace qf::test {
namespace {

// A stand-in ffmpeg: call n records its arguments in "args-n" and does what
// line n of "plan" says: "fail", "garbage" (writes junk and succeeds), or
// the path of a file to copy to its output.
class FakeFfmpeg : public MediaFixture {
protected:
    // The script finds its folder through "$0", so its records land in bin. The first candidate
    // doesn't exist, so the lookup has to go past it.
    FakeFfmpeg() {
        const QString script = bin.file("ffmpeg");
        // The count rises before the plan is read, so failing calls count too. The empty loop
        // leaves the final argument, the output path, in "last". A call beyond the plan's end
        // exits 1, just like "fail".
        writeFile(script, R"(#!/bin/sh
dir=$(dirname "$0")
n=$(( $(cat "$dir/count" 2>/dev/null || echo 0) + 1 ))
echo $n > "$dir/count"
for a in "$@"; do printf '%s\n' "$a"; done > "$dir/args-$n"
for last in "$@"; do :; done
action=$(sed -n "${n}p" "$dir/plan")
case "$action" in
  fail|"") exit 1 ;;
  garbage) echo junk > "$last" ;;
  *) cp "$action" "$last" ;;
esac
)");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        FFmpeg::setCandidatesForTesting(QStringList{bin.file("missing/ffmpeg"), script});
    }
    // The override is static state and outlives the fixture; left set, it would still point later
    // tests at this script.
    ~FakeFfmpeg() override { FFmpeg::setCandidatesForTesting(std::nullopt); }

    void plan(const QStringList& steps) { writeFile(bin.file("plan"), steps.join("\n").toUtf8() + "\n"); }
    int calls() const {
        QFile f(bin.file("count"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }
    // Calls are numbered from 1, like the plan's lines. The list is empty when call n never ran.
    QStringList args(int n) const {
        QFile f(bin.file("args-" + QString::number(n)));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The source given to every conversion here.
    QString source() {
        const QString s = data.file("Trip clip.mkv");
        if (!QFile::exists(s)) writeFile(s, "our decoder would refuse this");
        return s;
    }

    TempDir bin;
};

TEST_F(FakeFfmpeg, TheFirstCommandIsATaggedStreamCopyOfLocalFilesOnly) {
    plan({media.silentMovie()});
    auto out = FFmpeg::makePlayable(source().toStdString());
    ASSERT_TRUE(out);
    EXPECT_EQ(calls(), 1) << "a copy whose picture decodes and that has no sound is accepted";
    const QStringList a = args(1);
    ASSERT_GE(a.size(), 16);
    const QString written = a.last();
    // Order counts as well as content; only the output name is taken from the record. The "?" lets
    // a source without sound or picture through the map, and the whitelist keeps ffmpeg to local
    // files.
    EXPECT_EQ(a, (QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-protocol_whitelist", "file", "-y", "-i",
                              source(), "-map", "0:v:0?", "-map", "0:a:0?", "-c", "copy", "-tag:v", "hvc1", written}));
    // Written under a private name, then moved to the copy's own name.
    EXPECT_NE(written, FFmpeg::outputFor(source().toStdString()));
    // With no "-f" in the command, ffmpeg picks the container from this extension, so the private
    // name needs it as well.
    EXPECT_TRUE(written.endsWith(".mov"));
    EXPECT_EQ(QString::fromStdString(*out), FFmpeg::outputFor(source().toStdString()));
    EXPECT_TRUE(QFileInfo(FFmpeg::outputFor(source().toStdString())).fileName().startsWith("Trip clip-"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(*out)));
    EXPECT_FALSE(QFile::exists(written));
}

TEST_F(FakeFfmpeg, ResultsThatDoNotDecodeMoveDownTheLadder) {
    // "garbage" exits 0 but leaves a file that doesn't decode, so it moves on just as "fail" does.
    // In the H.264 case calls 1 and 2 fail, call 3 writes junk, and call 4 gives a playable file.
    const struct {
        const char* name;
        QStringList plan;
        int calls;
        bool converted;
        QString lastVideoCodec;  // "" for a copy
    } cases[] = {
        {"untagged copy", {"garbage", media.silentMovie()}, 2, true, ""},
        {"HEVC encode", {"fail", "garbage", media.silentMovie()}, 3, true, "libx265"},
        {"H.264 encode", {"fail", "fail", "garbage", media.h264()}, 4, true, "libx264"},
        {"nothing works", {"fail", "garbage", "fail", "garbage"}, 4, false, ""},
    };
    for (const auto& c : cases) {
        // Without the reset this case would start further down its plan. Old args-n files may
        // stay, because args(calls()) reads one this case has just written.
        QFile::remove(bin.file("count"));
        QFile::remove(FFmpeg::outputFor(source().toStdString()));
        plan(c.plan);
        auto out = FFmpeg::makePlayable(source().toStdString());
        EXPECT_EQ(out.has_value(), c.converted) << c.name;
        EXPECT_EQ(calls(), c.calls) << c.name;
        const QStringList last = args(calls());
        if (!QString(c.lastVideoCodec).isEmpty()) {
            // indexOf gives -1 when the option is absent, and at + 1 would then compare the first
            // argument, hence the ASSERT.
            const auto at = last.indexOf("-c:v");
            ASSERT_GE(at, 0) << c.name;
            EXPECT_EQ(last[at + 1], c.lastVideoCodec) << c.name;
            EXPECT_TRUE(last.contains("aac")) << c.name;
        }
        if (!c.converted) {
            EXPECT_FALSE(QFile::exists(FFmpeg::outputFor(source().toStdString()))) << c.name;
            // Private names begin with a dot, so the listing finds a leftover only with
            // QDir::Hidden.
            EXPECT_TRUE(QDir(FFmpeg::cacheDir()).entryList(QDir::Files | QDir::Hidden).isEmpty())
                << c.name << ": no partial file is left";
        }
    }
}

TEST_F(FakeFfmpeg, TheUntaggedCopyFollowsTheTaggedOne) {
    plan({"fail", "fail", "fail", "fail"});
    EXPECT_FALSE(FFmpeg::makePlayable(source().toStdString()));
    EXPECT_TRUE(args(1).contains("hvc1"));
    EXPECT_FALSE(args(2).contains("hvc1"));
    // An unrecorded second call would also lack "hvc1"; this line shows that it ran, as a copy.
    EXPECT_TRUE(args(2).contains("copy"));
}

TEST_F(FakeFfmpeg, WithoutFfmpegNothingIsConvertedAndTheMessageSaysSo) {
    FFmpeg::setCandidatesForTesting(QStringList{bin.file("none")});
    EXPECT_FALSE(FFmpeg::binary());
    EXPECT_FALSE(FFmpeg::makePlayable(source().toStdString()));
    EXPECT_EQ(calls(), 0);
}

TEST_F(FakeFfmpeg, AnFfmpegThatHangsIsKilledOnCancellation) {
    const QString script = bin.file("ffmpeg");
    // With exec the sleep takes over the shell's process, so killing that process leaves no
    // sleeping child behind.
    writeFile(script, "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto cancel = std::make_shared<CancelFlag>();
    std::thread canceller([cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel->cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(FFmpeg::makePlayable(source().toStdString(), cancel));
    canceller.join();
    // Far below the script's 60 seconds, so passing means the process was killed and not waited
    // for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

    // And when it stops making progress.
    const double stall = FFmpeg::stallSeconds;
    // This is static too, so the old value is put back below; EXPECT lets the test get there even
    // when the check fails.
    FFmpeg::stallSeconds = 0.5;
    EXPECT_FALSE(FFmpeg::run(script, {"-i", source(), data.file("out.mov")}));
    FFmpeg::stallSeconds = stall;
}

// A conversion the app was killed in leaves its private file in the shared
// Converted folder: a sweep takes it, and never a file a conversion in this or
// another running copy still writes, a finished copy, or another hidden file.
TEST_F(FakeFfmpeg, WhatAKilledConversionLeftIsSweptButNeverOneStillWritten) {
    const QString dir = FFmpeg::cacheDir();
    const QString left = dir + "/.Trip clip-2x9k1q0bz3m.convert-0a1b2c3d.mov";
    const QString otherCopy = dir + "/.Other-7hs2k.convert-89abcdef.mov";
    // The third name has capital hex digits and the fourth seven instead of eight, so neither fits
    // the private pattern. The last one does fit, and only its lock saves it.
    const QStringList kept{dir + "/Trip clip-2x9k1q0bz3m.mov", dir + "/.hidden", dir + "/.Trip.convert-0A1B2C3D.mov",
                           dir + "/.Trip.convert-0a1b2c3.mov", otherCopy};
    writeFile(left, "half a movie");
    for (const QString& f : kept) writeFile(f, "keep");
    // Another running copy converting: it holds its file locked.
    QProcess other;
    // --no-fork and exec keep the lock, the shell and the sleep in one process, so killing it
    // later also frees the lock.
    other.start("flock", {"--no-fork", otherCopy, "sh", "-c", "echo held; exec sleep 60"});
    ASSERT_TRUE(other.waitForStarted(5000));
    // "held" is printed only once the lock is taken, which waitForStarted alone doesn't show.
    ASSERT_TRUE(other.waitForReadyRead(10'000));
    // And a conversion here that has written part of its file and goes on.
    const QString script = bin.file("ffmpeg");
    writeFile(script, "#!/bin/sh\nfor last in \"$@\"; do :; done\necho part > \"$last\"\nexec sleep 60\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto cancel = std::make_shared<CancelFlag>();
    // Only EXPECT checks stand between here and the join: an ASSERT would return with the thread
    // still joinable, and its destructor would end the program.
    std::thread converting([&] { FFmpeg::makePlayable(source().toStdString(), cancel); });
    const auto writing = [&] {
        // The pattern matches the leftover too, so that is ruled out by name; a size above 0 shows
        // the script has written.
        for (const QString& name : QDir(dir).entryList({".Trip clip-*.convert-*.mov"}, QDir::Files | QDir::Hidden))
            if (dir + "/" + name != left && QFileInfo(dir + "/" + name).size() > 0) return dir + "/" + name;
        return QString();
    };
    EXPECT_TRUE(waitUntil([&] { return !writing().isEmpty(); }));
    const QString underWay = writing();

    EXPECT_EQ(FFmpeg::sweepLeftovers(), 1);
    EXPECT_FALSE(QFile::exists(left));
    for (const QString& f : kept) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFile::exists(underWay)) << "a conversion under way keeps its file";

    cancel->cancel();
    converting.join();
    EXPECT_FALSE(QFile::exists(underWay)) << "a cancelled conversion takes its own file";
    other.kill();
    // The lock goes with the process, so this wait has to come before the second sweep.
    other.waitForFinished(5000);
    EXPECT_EQ(FFmpeg::sweepLeftovers(), 1) << "the other copy's, once it is gone";
    EXPECT_FALSE(QFile::exists(otherCopy));
}

using RealFfmpeg = MediaFixture;

TEST_F(RealFfmpeg, AFileOurDecoderRefusesIsImportedThroughAPlayableCopy) {
    if (!FFmpeg::binary()) GTEST_SKIP() << "no ffmpeg";
    // A raw H.264 stream has no container times: the probe refuses it.
    const QString raw = media.make("raw.h264", {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=30:duration=1", "-c:v",
                                                "libx264", "-pix_fmt", "yuv420p", "-f", "h264"});
    // If the probe took this file, the import would need no copy and the test would prove nothing.
    ASSERT_FALSE(MediaStore::probe(raw.toStdString()));
    auto asset = import(raw);
    ASSERT_TRUE(asset);
    ASSERT_TRUE(asset->playablePath);
    EXPECT_EQ(asset->path, raw.toStdString());
    EXPECT_EQ(QString::fromStdString(*asset->playablePath), FFmpeg::outputFor(raw.toStdString()));
    EXPECT_EQ(asset->kind, MediaKind::video);
    EXPECT_EQ(asset->width, 64);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(*asset->playablePath)));
}

}  // namespace
}  // namespace qf::test
