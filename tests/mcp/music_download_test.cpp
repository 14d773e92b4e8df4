// Music download against a loopback HTTPS server whose certificate is made at
// test time; only these requests trust it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSslSocket>
#include <gtest/gtest.h>

#include "support/loopback_https.h"

#include "mcp/music_download.h"
#include "mcp_fixture.h"
#include "support/file_size_limit.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// A file that can't be opened reads as empty, the same as one with no content.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test gets its own folder, server and routes. Downloads within one test share a target
// folder, so later ones meet the files and the Sources.txt entries of earlier ones.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(https.ok) << "openssl could not make a test certificate";
        song = bytesOf(MediaFixtures::shared().soundOnly());
        const QString shortWav = dir.file("short.wav");
        ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "1", dir.file("song2.wav")}));
        ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", shortWav}));
        song = bytesOf(dir.file("song2.wav"));
        // These four routes serve the same WAV bytes and differ only in what hints at a name: an
        // extension in the path, a content type, neither, or a Content-Disposition header. The
        // names expected later therefore come from the hints and not from the content.
        https.routes["/music/Song.MP3"] = {200, "audio/mpeg", song};
        https.routes["/music/noext"] = {200, "audio/x-wav", song};
        https.routes["/music/unknown"] = {200, "application/octet-stream", song};
        https.routes["/music/get"] = {200, "application/octet-stream", song, "Content-Disposition: attachment; filename=\"Tune.flac\"\r\n"};
        https.routes["/page"] = {200, "text/html; charset=utf-8", "<html></html>"};
        https.routes["/api"] = {200, "application/json", "{}"};
        https.routes["/empty.wav"] = {200, "audio/wav", ""};
        https.routes["/short.wav"] = {200, "audio/wav", bytesOf(shortWav)};
        // 200 MB is 200 * 1024 * 1024 = 209715200 bytes, so the announced length is one byte over.
        // The body is empty, so only the header can cause the refusal.
        https.routes["/announced.wav"] = {200, "audio/wav", "", "Content-Length: 209715201\r\n", 0};
        // The cast comes before the shift because 16 << 30 does not fit in a 32-bit int.
        https.routes["/endless.wav"] = {200, "audio/wav", "", "", qint64(16) << 30};  // 16 GiB, no length
    }

    // Turns the callback-based download into a plain call: it starts the request, runs the event
    // loop until the callback has stored a result, and returns that. Running out of time fails the
    // test and returns the failure "no answer", so callers always have a result to compare.
    MediaDownload::Result fetch(const QUrl& link, std::optional<std::string> name = {}, bool trust = true,
                                std::optional<std::string> page = {}, std::optional<std::string> licence = {}) {
        MediaDownload::Request request;
        request.link = link;
        request.name = std::move(name);
        request.sourcePage = std::move(page);
        request.licence = std::move(licence);
        request.into = dir.file("Downloaded Music");
        if (trust) request.tls = https.trusting();
        std::optional<MediaDownload::Result> result;
        MediaDownload::fetch(request, [&](MediaDownload::Result r) { result = std::move(r); });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, 180'000));
        return result.value_or(MediaDownload::Failure{"no answer"});
    }
    // A success reads as "stored", so a download that should have been refused shows up as a
    // mismatched message.
    static std::string failure(const MediaDownload::Result& r) {
        return std::holds_alternative<MediaDownload::Failure>(r) ? std::get<MediaDownload::Failure>(r).message : "stored";
    }
    static QString stored(const MediaDownload::Result& r) {
        return std::holds_alternative<QString>(r) ? QFileInfo(std::get<QString>(r)).fileName() : QString();
    }

    // The order matters: the server is built from the folder, and members are constructed in the
    // order they are declared and destroyed in reverse.
    TempDir dir;
    HttpsServer https{dir};
    QByteArray song;
};

TEST_F(DownloadTest, RefusalsInTheirOrder) {
    // The first two links are refused for their scheme, so the http one never reports a failed
    // connection to port 1. The last row is a real WAV of half a second, which gets the same
    // message as a file that can't be played.
    const std::vector<std::pair<QUrl, std::string>> cases = {
        {QUrl("http://127.0.0.1:1/song.mp3"), "Use an https link to the audio file."},
        {QUrl("file:///etc/passwd"), "Use an https link to the audio file."},
        {https.url("/missing.mp3"), "The site answered 404; that link didn't give a file."},
        {https.url("/page"), "That link is a web page, not an audio file. Find the direct link to the file (it usually ends in .mp3 or .wav)."},
        {https.url("/api"), "That link is a web page, not an audio file. Find the direct link to the file (it usually ends in .mp3 or .wav)."},
        {https.url("/empty.wav"), "The download was empty."},
        {https.url("/announced.wav"), "That file is over 200 MB, too big for a music track."},
        {https.url("/short.wav"), "That file isn't audio Quillframe can play. Find the direct link to an .mp3 or .wav."},
    };
    for (const auto& [link, message] : cases) EXPECT_EQ(failure(fetch(link)), message) << link.toString().toStdString();
    // Nothing is left behind after a failure.
    EXPECT_TRUE(QDir(dir.file("Downloaded Music")).entryList(QDir::Files).isEmpty());
    // The certificate is only trusted where the request says so.
    EXPECT_EQ(failure(fetch(https.url("/music/Song.MP3"), {}, false)).rfind("Couldn't download it: ", 0), 0u);
}

TEST_F(DownloadTest, SizeCapHoldsWhileStreaming) {
    EXPECT_EQ(failure(fetch(https.url("/endless.wav"))), "That file is over 200 MB, too big for a music track.");
    // The download stopped once past the limit: a check made only after the
    // body had ended would have read all 16 GiB. (How far the server got
    // beyond the limit depends on the socket and network-thread buffers.)
    EXPECT_LT(https.streamed, qint64(4) << 30);
}

// The seven downloads run in sequence into one folder, and the checks on Sources.txt below count
// on both their number and their order.
TEST_F(DownloadTest, NamesExtensionsAndSources) {
    EXPECT_EQ(stored(fetch(https.url("/music/Song.MP3"), {}, true, "https://example.org/page", "CC BY 4.0")), "Song.mp3");
    EXPECT_EQ(stored(fetch(https.url("/music/noext"))), "noext.wav");
    // With no extension in the path and a content type that says nothing, the name falls back to
    // .mp3, although the bytes are WAV.
    EXPECT_EQ(stored(fetch(https.url("/music/unknown"))), "unknown.mp3");
    // The file name in the Content-Disposition header wins over the last part of the path, "get".
    EXPECT_EQ(stored(fetch(https.url("/music/get"))), "Tune.flac");
    // The slash and the colon each become one space, and the colon's joins the space already
    // there, hence two before "Mix". Asking for the same name again adds a number, starting at 2.
    EXPECT_EQ(stored(fetch(https.url("/music/noext"), "Intro/Outro: Mix")), "Intro Outro  Mix.wav");
    EXPECT_EQ(stored(fetch(https.url("/music/noext"), "Intro/Outro: Mix")), "Intro Outro  Mix 2.wav");
    EXPECT_EQ(stored(fetch(https.url("/music/noext"), "Intro/Outro: Mix")), "Intro Outro  Mix 3.wav");

    const QString sources = QString::fromUtf8(bytesOf(dir.file("Downloaded Music/Sources.txt")));
    // A blank line ends each entry, so splitting on it gives one block per download.
    const QStringList entries = sources.split("\n\n", Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 7);
    const QStringList first = entries[0].split('\n');
    EXPECT_EQ(first[0], "Song.mp3");
    EXPECT_TRUE(QRegularExpression("^  Downloaded: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(first[1]).hasMatch()) << first[1].toStdString();
    EXPECT_EQ(first[2], "  File: " + https.url("/music/Song.MP3").toString());
    EXPECT_EQ(first[3], "  Found on: https://example.org/page");
    EXPECT_EQ(first[4], "  Licence: CC BY 4.0");
    // The second download gave neither a page nor a licence, and both lines are still written, so
    // every entry has the same five lines.
    EXPECT_TRUE(entries[1].endsWith("  Found on: not given\n  Licence: not given"));
    EXPECT_TRUE(sources.endsWith("not given\n\n"));
}

// An entry the disk has room for only part of is not left half-written:
// the download still stands, the record file is as it was, and the next
// entry starts on a line of its own.
TEST_F(DownloadTest, AFullDiskAddsNoHalfEntryToSources) {
    // A low sample rate keeps this file small, since the record built below has to be larger than
    // it.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=220:duration=1.5", "-ac", "1", "-ar", "8000",
                           dir.file("small.wav")}));
    const QByteArray small = bytesOf(dir.file("small.wav"));
    https.routes["/music/small.wav"] = {200, "audio/wav", small};
    QDir().mkpath(dir.file("Downloaded Music"));
    const QString sources = dir.file("Downloaded Music/Sources.txt");
    QByteArray earlier;
    // The file size limit applies to each file separately. Padding the record until it is more
    // than 4096 bytes larger than the audio means a limit just above the record still lets the
    // audio through.
    for (int i = 0; earlier.size() <= small.size() + 4096; ++i)
        earlier += QString("Take %1.wav\n  Downloaded: 2025-01-31T12:00:00Z\n  File: https://example.org/%1.wav\n"
                           "  Found on: not given\n  Licence: CC0\n\n")
                       .arg(i)
                       .toUtf8();
    writeFile(sources, earlier);

    // Declared outside the block so the result can be checked after the limit object is gone.
    MediaDownload::Result cut = MediaDownload::Failure{"not run"};
    {
        FileSizeLimit limit(static_cast<rlim_t>(earlier.size() + 40));  // room for the file, not for its entry
        cut = fetch(https.url("/music/small.wav"), "Cut Short", true, "https://example.org/a", "CC BY 4.0");
    }
    EXPECT_EQ(stored(cut), "Cut Short.wav");
    EXPECT_TRUE(bytesOf(sources) == earlier) << "a part of the entry was left in the file";

    EXPECT_EQ(stored(fetch(https.url("/music/small.wav"), "Whole", true, "https://example.org/b", "CC0")), "Whole.wav");
    const QStringList entries = QString::fromUtf8(bytesOf(sources)).split("\n\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(entries.isEmpty());
    // If part of the earlier entry had stayed, the new name would have been glued to it and the
    // first line here would not be just "Whole.wav".
    const QStringList last = entries.back().split('\n');
    ASSERT_EQ(last.size(), 5);
    EXPECT_EQ(last[0], "Whole.wav");
    EXPECT_EQ(last[3], "  Found on: https://example.org/b");
}

TEST(DownloadNames, CleanAndFolder) {
    // Forbidden characters and control characters each turn into a space, the ends are trimmed,
    // and a name with nothing left becomes "Music". Long names are cut to 80 characters.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Intro/Outro: Mix", "Intro Outro  Mix"}, {"  *?song|<>  ", "song"}, {"/:*", "Music"}, {"", "Music"},
        {"line\nbreak\ttab", "line break tab"}, {std::string(100, 'a'), std::string(80, 'a')}};
    for (const auto& [in, out] : cases) EXPECT_EQ(MediaDownload::clean(in), out) << in;
    // With a project file the folder sits beside it; without one it goes under the home folder
    // passed in.
    EXPECT_EQ(MediaDownload::folder(QString("/work/films/cut.room"), "/home/u"), "/work/films/Downloaded Music");
    EXPECT_EQ(MediaDownload::folder(std::nullopt, "/home/u"), "/home/u/.local/share/Quillframe/Downloaded Music");
}

}  // namespace
}  // namespace qf::test
