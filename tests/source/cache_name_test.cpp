#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "source/cache_file.h"
#include "source/reverse_audio.h"
#include "support/temp_dir.h"

using qf::ReverseAudio;

namespace {

// Sets a file's modification time to whole seconds plus nanoseconds.
void setModified(const QString& path, time_t seconds, long nanos) {
    struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st;
}

QString expectedName(const QString& stem, const QByteArray& key) {
    return stem + "-" + ReverseAudio::base36(ReverseAudio::fnv1a64(key));
}

}  // namespace

TEST(CacheName, HashesPathSizeDateAndFileNumber) {
    qf::test::TempDir dir;
    QString path = dir.file("clip.mov");
    qf::test::writeFile(path, QByteArray(1234, 'x'));
    setModified(path, 1709647629, 500000000);  // 2024-03-05 14:07:09.5 UTC
    struct stat st = statOf(path);
    QByteArray key = path.toUtf8() + "|1234|2024-03-05 14:07:09 +0000|" + QByteArray::number(static_cast<qulonglong>(st.st_ino));
    EXPECT_EQ(ReverseAudio::cacheKey(path), key);
    EXPECT_EQ(ReverseAudio::cacheName(path), expectedName("clip", key));
    EXPECT_EQ(ReverseAudio::cacheName(path), ReverseAudio::cacheName(path));
}

TEST(CacheName, FollowsTheFileNotItsName) {
    qf::test::TempDir dir;
    QString a = dir.file("one/clip.mov"), b = dir.file("two/clip.mov");
    qf::test::writeFile(a, "same");
    qf::test::writeFile(b, "same");
    setModified(a, 1700000000, 0);
    setModified(b, 1700000000, 0);
    EXPECT_NE(ReverseAudio::cacheName(a), ReverseAudio::cacheName(b));

    QString before = ReverseAudio::cacheName(a);
    setModified(a, 1700000000, 900000000);  // same second: same name
    EXPECT_EQ(ReverseAudio::cacheName(a), before);
    setModified(a, 1700000001, 0);  // a second later: new name
    QString later = ReverseAudio::cacheName(a);
    EXPECT_NE(later, before);
    qf::test::writeFile(a, "samf");  // same size, same second: same name
    setModified(a, 1700000001, 0);
    EXPECT_EQ(ReverseAudio::cacheName(a), later);
    qf::test::writeFile(a, "longer");  // other size
    setModified(a, 1700000001, 0);
    EXPECT_NE(ReverseAudio::cacheName(a), later);
}

TEST(CacheName, MissingFilesStillGetAName) {
    QString path = "/nonexistent/folder/Take 3.mov";
    EXPECT_EQ(ReverseAudio::cacheKey(path), QByteArray("/nonexistent/folder/Take 3.mov|0|0001-01-01 00:00:00 +0000|0"));
    EXPECT_EQ(ReverseAudio::cacheName(path), expectedName("Take 3", ReverseAudio::cacheKey(path)));
}

TEST(CacheName, StemDropsOnlyTheLastExtensionAndKeepsCharacters) {
    struct Case {
        QString file, stem;
    } cases[] = {{"/m/clip.final.mov", "clip.final"},
                 {"/m/README", "README"},
                 {"/m/Ünïcode 映像.MOV", "Ünïcode 映像"},
                 {"/m.d/noext", "noext"}};
    for (const auto& c : cases) {
        QString name = ReverseAudio::cacheName(c.file);
        EXPECT_TRUE(name.startsWith(c.stem + "-")) << name.toStdString();
        EXPECT_EQ(name, expectedName(c.stem, ReverseAudio::cacheKey(c.file)));
    }
    // Non-ASCII characters are hashed as their UTF-8 bytes.
    EXPECT_TRUE(ReverseAudio::cacheKey("/m/é.mov").startsWith("/m/\xc3\xa9.mov|"));
}

TEST(CacheName, Fnv1aAndBase36) {
    EXPECT_EQ(ReverseAudio::fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(ReverseAudio::fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(ReverseAudio::fnv1a64("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(ReverseAudio::base36(0), "0");
    EXPECT_EQ(ReverseAudio::base36(35), "z");
    EXPECT_EQ(ReverseAudio::base36(36), "10");
    EXPECT_EQ(ReverseAudio::base36(UINT64_MAX), "3w5e11264sgsf");
}

TEST(CacheName, LongNamesAreShortenedOnCharacterBoundaries) {
    qf::test::TempDir dir;
    // 83 three-byte characters: 249 bytes, plus ".mov" makes a 253-byte name.
    QString stem = QString(83, QChar(0x6620));
    QString a = dir.file(stem + ".mov");
    QString b = dir.file(stem.left(82) + "x.mov");
    qf::test::writeFile(a, "a");
    qf::test::writeFile(b, "b");
    for (const QString& path : {a, b}) {
        QString name = ReverseAudio::cacheName(path);
        QByteArray bytes = name.toUtf8();
        EXPECT_LE(bytes.size(), ReverseAudio::kMaxCacheNameBytes);
        EXPECT_EQ(QString::fromUtf8(bytes), name);  // valid UTF-8: no sequence was cut
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
        EXPECT_TRUE(name.endsWith("-" + ReverseAudio::base36(ReverseAudio::fnv1a64(ReverseAudio::cacheKey(path)))));
        // With the longest suffix a cache adds, it is still a valid file name.
        EXPECT_TRUE(QFile(dir.file(name + "-v1-voice.wav.part")).open(QIODevice::WriteOnly)) << bytes.size();
    }
    // Same shortened stem, different files: the hash keeps them apart.
    EXPECT_NE(ReverseAudio::cacheName(a), ReverseAudio::cacheName(b));
    // Short names are never touched.
    EXPECT_TRUE(ReverseAudio::cacheName(dir.file("short.mov")).startsWith("short-"));
}

TEST(CheckedBytes, ChecksEveryOffsetAndCountAgainstTheSize) {
    const unsigned char bytes[12] = {0x45, 0x52, 0x57, 0x46, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    qf::CheckedBytes b(bytes, sizeof bytes);
    EXPECT_EQ(b.read<std::uint32_t>(0), 0x46575245u);
    EXPECT_EQ(b.read<std::uint32_t>(8), 0xffffffffu);
    EXPECT_FALSE(b.read<std::uint32_t>(9));
    EXPECT_FALSE(b.read<std::uint64_t>(SIZE_MAX - 2));
    EXPECT_TRUE(b.has(12, 0));
    EXPECT_FALSE(b.has(4, SIZE_MAX / 2, 4));  // a count that would wrap
    EXPECT_FALSE(b.has(SIZE_MAX, 1));
    EXPECT_FALSE(b.readArray<float>(0, 0x40000001ull));
    EXPECT_EQ(b.readArray<std::uint8_t>(4, 8)->size(), 8u);
    EXPECT_FALSE(qf::CheckedBytes::span(8, SIZE_MAX / 4 + 1, 4));
    EXPECT_EQ(qf::CheckedBytes::span(20, 3, 16), 68u);
}
