// import_media, download_media and note_media through the dispatcher, with
// real media made by ffmpeg and real files in a temp folder.

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>

#include "analysis/media_notes.h"
#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "support/loopback_https.h"
#include "support/media_fixtures.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Drives import_media, download_media and note_media with files on disk, then checks the answer
// against what ended up in the project, the notes and the download folder. Most tests copy a
// fixture into the test's own folder and go through the inherited helpers: reply for a call that
// should work, failure for the message of one that should be refused, and call where the raw
// outcome matters. The model is the state they share, since a successful import or download
// changes its project and later checks in the same test build on that. Calls that overlap go to
// the dispatcher directly and wait on the event loop.
class IntakeToolsTest : public ToolsTest {
protected:
    // Folder listings run on the app's background work, as in the app.
    IntakeToolsTest() { model().commandServices().background = CommandServices::standard().background; }
    // A copy of a fixture in the test's folder.
    std::string media(const QString& fixture, const QString& name) {
        const QString path = dir.file(name);
        // QFile::copy makes no folders and does not overwrite, so the parent of a name like
        // "Trip/Day 2/c.mp4" has to exist first, and a name can be used once per test.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(fixture, path)) << name.toStdString();
        return path.toStdString();
    }
};

// Passing one folder brings in three files from two depths, so subfolders are walked as well. The
// second folder shows that failures are counted by file: two of its three come in and one is
// counted.
TEST_F(IntakeToolsTest, ImportBringsInFilesAndFoldersAndCountsWhatFailed) {
    auto& fx = MediaFixtures::shared();
    media(fx.h264(), "Trip/a.mp4");
    media(fx.soundOnly(), "Trip/b.wav");
    media(fx.ntsc(), "Trip/Day 2/c.mp4");
    const Json folder = reply("import_media", {{"paths", {dir.str("Trip")}}});
    ASSERT_EQ(folder["imported"].size(), 3u) << folder.dump();
    EXPECT_EQ(folder["failed"], 0) << "a folder that brings in all it holds failed nothing";
    EXPECT_EQ(model().project().assets.size(), 3u);
    // A file of a folder that doesn't come in counts one, however many others do.
    media(fx.prores(), "Later/f.mov");
    media(fx.h264(), "Later/g.mp4");
    media(fx.garbage(), "Later/h.mp4");
    const Json some = reply("import_media", {{"paths", {dir.str("Later")}}});
    ASSERT_EQ(some["imported"].size(), 2u) << some.dump();
    EXPECT_EQ(some["failed"], 1) << some.dump();

    const std::string good = media(fx.prores(), "d.mov");
    const std::string bad = media(fx.garbage(), "e.mp4");
    const Json mixed = reply("import_media", {{"paths", {good, bad}}});
    ASSERT_EQ(mixed["imported"].size(), 1u);
    // The item keeps the path it was given, so callers can match replies to their own files by
    // path.
    EXPECT_EQ(mixed["imported"][0]["path"], good);
    EXPECT_EQ(mixed["failed"], 1);
    // This looks at the first reply, where failed was 0: the failures key is left out altogether
    // then, so a reader has to allow for its absence.
    EXPECT_FALSE(folder.contains("failures")) << "nothing to explain when everything came in";
}

// Agents that ask for the same files at once each hear of every item they
// asked for, read once into the library; a file that can't be read is each
// one's failure.
TEST_F(IntakeToolsTest, ImportsOfTheSameFilesAtOnceEachReturnEveryItem) {
    auto& fx = MediaFixtures::shared();
    const std::string movie = media(fx.h264(), "a.mp4");
    media(fx.soundOnly(), "Trip/b.wav");
    const std::string bad = media(fx.garbage(), "c.mp4");
    const Json paths = {movie, dir.str("Trip"), bad};
    // Sized up front and never grown, because each callback below holds a reference to its own
    // element and a reallocation would leave those dangling. An empty optional means that call has
    // not answered yet.
    std::vector<std::optional<MCPToolOutcome>> outcomes(3);
    // All three calls are started before any events are processed here, so they ask for the same
    // files while the others are still open.
    for (auto& outcome : outcomes)
        tools->call("import_media", {{"paths", paths}}, &model(), nullptr, nullptr,
                    [&outcome](MCPToolOutcome o) { outcome = std::move(o); });
    // The answers need the event loop to run, so the test pumps it itself. The three-minute limit
    // turns an answer that never comes into a failed assertion instead of a hang.
    QDeadlineTimer deadline(180'000);
    const auto answered = [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.has_value(); }); };
    while (!answered() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(answered());
    // Three calls each name the movie and the folder with one sound. Without sharing the library
    // would hold six items; it must hold two.
    ASSERT_EQ(model().project().assets.size(), 2u);
    std::set<std::string> ids;
    for (const MediaAsset& a : model().project().assets) ids.insert(a.id.toString());
    for (const auto& outcome : outcomes) {
        ASSERT_FALSE(outcome->failure) << *outcome->failure;
        const Json reply = Json::parse(outcome->content.at(0)["text"].get<std::string>());
        ASSERT_EQ(reply["imported"].size(), 2u) << reply.dump();
        // The ids must be those of the items in the library, because an id that belongs to no item
        // would be useless to the agent in its next call.
        for (const Json& item : reply["imported"]) EXPECT_TRUE(ids.contains(item["id"].get<std::string>())) << reply.dump();
        // The unreadable file counts once in each reply, not three times for the three calls that
        // named it.
        EXPECT_EQ(reply["failed"], 1) << reply.dump();
        ASSERT_EQ(reply["failures"].size(), 1u) << reply.dump();
        EXPECT_EQ(reply["failures"][0]["path"], bad);
    }
}

// What an agent's import can't bring in is the agent's to hear of, file by
// file with the reason; the person gets no alert for it.
TEST_F(IntakeToolsTest, AFailedImportTellsTheAgentWhichFilesAndWhyAndRaisesNoAlert) {
    auto& fx = MediaFixtures::shared();
    const std::string good = media(fx.h264(), "good.mp4");
    const std::string garbage = media(fx.garbage(), "broken.mp4");
    const std::string empty = dir.str("empty.mov");
    // A file of zero bytes has its own reason, apart from the one for a file with content that
    // can't be read as media.
    writeFile(QString::fromStdString(empty), QByteArray());
    QDir().mkpath(dir.file("Notes"));
    writeFile(dir.file("Notes/readme.txt"), "no media here");
    int alerts = 0;
    // Counting the signal catches an error that is raised and cleared again, which the look at
    // importError at the end would miss.
    QObject::connect(&model().library(), &LibraryUpkeep::importErrorChanged, [&] { ++alerts; });

    const Json r = reply("import_media", {{"paths", {good, garbage, empty, dir.str("Notes")}}});
    ASSERT_EQ(r["imported"].size(), 1u) << r.dump();
    // The three are the garbage file, the empty file and the Notes folder, which counts as one
    // entry under its own path.
    EXPECT_EQ(r["failed"], 3);
    ASSERT_TRUE(r.contains("failures")) << r.dump();
    std::map<std::string, std::string> why;
    for (const Json& f : r["failures"]) why[f["path"].get<std::string>()] = f["reason"].get<std::string>();
    // Checked before the lookups below, since why[...] adds an empty entry for a path it doesn't
    // hold. As the map is keyed by path, three entries also mean three different paths.
    ASSERT_EQ(why.size(), 3u) << r.dump();
    EXPECT_EQ(why[empty], "The file is empty.");
    EXPECT_NE(why[garbage].find("movie, sound or picture"), std::string::npos) << why[garbage];
    EXPECT_EQ(why[dir.str("Notes")], "The folder holds no movies, sounds or pictures.");
    EXPECT_EQ(alerts, 0);
    EXPECT_FALSE(model().library().importError().has_value()) << "no alert waits for the person";
}

// A file name on disk may be any bytes, not only UTF-8. A folder holding one
// still gets its whole reply: what came in, and the odd name, readable.
TEST_F(IntakeToolsTest, AFileNameThatIsNoUtf8LeavesTheImportReplyWhole) {
    auto& fx = MediaFixtures::shared();
    media(fx.h264(), "Shoot/good.mp4");
    // The bytes ff and fe never occur in UTF-8. The path is built as a std::string and copied with
    // std::filesystem, because passing it through a QString would not keep those bytes.
    const std::string odd = dir.str("Shoot") + "/odd\xff\xfe name.mp4";
    std::filesystem::copy_file(fx.h264().toStdString(), odd);
    std::filesystem::copy_file(fx.garbage().toStdString(), dir.str("Shoot") + "/broken\xff.mp4");

    const MCPToolOutcome outcome = call("import_media", {{"paths", {dir.str("Shoot")}}});
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    ASSERT_EQ(outcome.content.size(), 1u);
    const std::string said = outcome.content[0]["text"].get<std::string>();
    // Decoding puts U+FFFD in place of any invalid byte, so the text comes back unchanged only if
    // it was valid UTF-8 to begin with.
    EXPECT_EQ(QString::fromUtf8(said).toStdString(), said) << "the reply reads as UTF-8";
    const Json r = Json::parse(said);
    ASSERT_TRUE(r.contains("imported")) << said;
    std::set<std::string> names;
    for (const Json& a : r["imported"]) names.insert(a["name"].get<std::string>());
    EXPECT_TRUE(names.contains("good")) << said;
    // The key may be missing when nothing failed, hence the empty list as default. The sum leaves
    // open whether an oddly named file comes in or is reported, but good, odd and broken must add
    // up to three.
    std::size_t told = r.value("failures", Json::array()).size();
    EXPECT_EQ(r["imported"].size() + told, 3u) << "every file is accounted for: " << said;
    // This holds for the broken file too: its content is garbage as well, yet the reason given
    // must be its name.
    for (const Json& f : r.value("failures", Json::array())) {
        EXPECT_NE(f["path"].get<std::string>().find("\uFFFD"), std::string::npos) << said;
        // The file is there, readable and not empty: what stops it is its name.
        EXPECT_NE(f["reason"].get<std::string>().find("name isn't UTF-8"), std::string::npos) << said;
    }
}

TEST_F(IntakeToolsTest, ImportRefusesEverythingWhenAPathIsNoFileOrFolder) {
    auto& fx = MediaFixtures::shared();
    const std::string a = media(fx.h264(), "a.mp4");
    const std::string c = media(fx.soundOnly(), "c.wav");
    // The missing path stands between two good ones, so the check has to cover the whole list
    // before the first file is imported.
    EXPECT_EQ(failure("import_media", {{"paths", {a, dir.str("missing.mp4"), c}}}), "No file at " + dir.str("missing.mp4"));
    EXPECT_EQ(failure("import_media", {{"paths", {"/dev/null", a}}}), "No file at /dev/null") << "a device is no media file";
    EXPECT_TRUE(model().project().assets.empty()) << "nothing is imported, not even the files that exist";

    {
        EnvGuard home("HOME", dir.path().toUtf8());
        // The message shows the expanded path, with the test's folder in place of the tilde, so
        // the agent sees where the tool looked.
        EXPECT_EQ(failure("import_media", {{"paths", {"~/Movies/none.mov"}}}), "No file at " + dir.str("Movies/none.mov"));
        const Json tilde = reply("import_media", {{"paths", {"~/a.mp4"}}});
        ASSERT_EQ(tilde["imported"].size(), 1u);
        EXPECT_EQ(tilde["imported"][0]["path"], a);
    }
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const Json relative = reply("import_media", {{"paths", {"./c.wav"}}});
    // The current folder belongs to the whole process. It is put back before the assertions,
    // because a failing ASSERT leaves the test at once and later tests would start from the wrong
    // folder.
    QDir::setCurrent(cwd);
    ASSERT_EQ(relative["imported"].size(), 1u);
    EXPECT_EQ(relative["imported"][0]["path"], c) << "a relative path starts from the current folder";
}

// No list of paths imports nothing, and the agent is told so at once rather
// than given an answer that reads like an import.
TEST_F(IntakeToolsTest, ImportRefusesNoPathsAtOnceAndNeverRunsDuringAMagicRun) {
    // The cases are no key, an empty list, a bare string and a list with a number in it. One entry
    // that is not text refuses the whole list, even though the other entry is a string.
    for (const Json& arguments : {Json::object(), Json{{"paths", Json::array()}}, Json{{"paths", "a.mp4"}},
                                  Json{{"paths", {"a.mp4", 3}}}})
        EXPECT_EQ(failure("import_media", arguments), "paths is needed, as a list of absolute paths of files or folders.")
            << arguments.dump();
    EXPECT_TRUE(model().project().assets.empty());
    auto draft = MCPDraft::open(model().project(), &model());
    // The path doesn't exist either, so this message also shows that the Magic run is checked
    // before the paths are.
    EXPECT_EQ(failure("import_media", {{"paths", {"/nowhere"}}}, draft.get()),
              "import_media isn't available while making a Magic edit.");
    draft->close();
}

TEST_F(IntakeToolsTest, DownloadChecksItsLinkAndPassesOnTheDownloadsOwnFailure) {
    // Four cases share this message: no url, a number, only white space, and text that doesn't
    // parse as a URL. The remaining ones parse but have the wrong scheme, and get the download's
    // own message instead.
    const std::string needed = "url is needed: the https link to the audio file.";
    const struct {
        Json arguments;
        std::string message;
    } cases[] = {
        {Json::object(), needed},
        {{{"url", 42}}, needed},
        {{{"url", "   \t"}}, needed},
        {{{"url", "http://exa mple.com/%zz"}}, needed},
        // Trimmed, then refused by the download: only https links.
        {{{"url", "  http://example.com/song.mp3\t"}}, "Use an https link to the audio file."},
        {{{"url", "file:///etc/passwd"}}, "Use an https link to the audio file."},
    };
    for (const auto& c : cases) EXPECT_EQ(failure("download_media", c.arguments), c.message) << c.arguments.dump();
    EXPECT_TRUE(model().project().assets.empty());
}

// Requests that bring no TLS settings of their own (the tool's) trust the
// test server's certificate for the life of the guard.
class TrustedByDefault {
public:
    // The initialiser runs before the body, so old_ holds the earlier default by the time it is
    // replaced.
    explicit TrustedByDefault(const QSslConfiguration& trusting) : old_(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    // Runs on an early return from a failed ASSERT too, so the test certificate's trust doesn't
    // reach later tests.
    ~TrustedByDefault() { QSslConfiguration::setDefaultConfiguration(old_); }

private:
    QSslConfiguration old_;
};

TEST_F(IntakeToolsTest, DownloadKeepsTheFileBesideTheProjectAddsItToTheLibraryAndSaysWhere) {
    HttpsServer https{dir};
    ASSERT_TRUE(https.ok) << "openssl could not make a test certificate";
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2", dir.file("song.wav")}));
    QFile songFile(dir.file("song.wav"));
    ASSERT_TRUE(songFile.open(QIODevice::ReadOnly));
    const QByteArray song = songFile.readAll();
    https.routes["/music/track.wav"] = {200, "audio/wav", song};
    // The project is saved in films/: downloads go to the folder beside it.
    model().history().load(Project(), dir.file("films/cut.room"), false);
    TrustedByDefault trust(https.trusting());

    // The colon in the name becomes a space, so "Beach: Theme" turns into "Beach  Theme" with two
    // spaces, both in the file name and in the library.
    const Json answer = reply("download_media", {{"url", https.url("/music/track.wav").toString().toStdString()},
                                                 {"name", "Beach: Theme"},
                                                 {"licence", "CC0"}});
    const QString saved = dir.file("films/Downloaded Music/Beach  Theme.wav");
    ASSERT_TRUE(answer.contains("added")) << answer.dump();
    EXPECT_EQ(answer["added"]["saved_to"], saved.toStdString());
    EXPECT_EQ(answer["added"]["name"], "Beach  Theme");
    EXPECT_EQ(answer["added"]["kind"], "audio");
    EXPECT_NEAR(answer["added"]["duration"].get<double>(), 2.0, 0.05);
    EXPECT_EQ(answer["note"], "In the library now; add it with add_clip.");
    // The very bytes the server sent, kept with their record.
    QFile kept(saved);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.size(), song.size());
    EXPECT_EQ(kept.readAll(), song);
    QFile sources(dir.file("films/Downloaded Music/Sources.txt"));
    ASSERT_TRUE(sources.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sources.readAll().contains("  Licence: CC0"));
    // In the library, under the id the answer gave.
    const auto& assets = model().project().assets;
    ASSERT_EQ(assets.size(), 1u);
    // The answer's id has to be the library's, since the note in the answer sends the agent on to
    // add_clip.
    EXPECT_EQ(assets[0].id.toString(), answer["added"]["id"]);
    EXPECT_EQ(assets[0].path, saved.toStdString());
}

TEST_F(IntakeToolsTest, NoteMediaKeepsOneNotePerFileWithItsAuthor) {
    Project p;
    const MediaAsset movie = fileAsset("beach.mov", MediaKind::video);
    p.assets = std::vector<MediaAsset>{movie};
    setProject(p);
    const QString path = QString::fromStdString(movie.path);

    const MCPToolOutcome first =
        call("note_media", {{"asset_id", movie.id.toString()}, {"notes", "  0-3s waves.\n"}}, nullptr, MCPClient{.id = "c1", .name = "Claude", .lastSeen = {}});
    ASSERT_FALSE(first.failure) << *first.failure;
    EXPECT_EQ(first.content[0]["text"], "Saved. list_media will show it with beach.mov.");
    // An ASSERT, because the lines below dereference the optional and must not run without a note.
    ASSERT_TRUE(MediaNotes::note(path));
    EXPECT_EQ(MediaNotes::note(path)->text, "0-3s waves.");
    EXPECT_EQ(MediaNotes::note(path)->by, "Claude");

    // Here the item is found by name instead of id. The call passes no client, so the earlier
    // author must go together with the earlier text and not stay attached to words that client
    // didn't write.
    call("note_media", {{"asset_id", "beach.mov"}, {"notes", "Gulls at 4s."}});
    EXPECT_EQ(MediaNotes::note(path)->text, "Gulls at 4s.") << "the second note replaces the first";
    EXPECT_FALSE(MediaNotes::note(path)->by.has_value()) << "no client, no author";

    const struct {
        Json arguments;
        std::string message;
    } refusals[] = {
        {{{"asset_id", movie.id.toString()}, {"notes", " \n\t "}}, "Give notes: what's in it, with times."},
        {{{"asset_id", movie.id.toString()}, {"notes", 3}}, "Give notes: what's in it, with times."},
        {{{"asset_id", "nope"}, {"notes", "x"}}, "No library item with id nope. list_media has them."},
    };
    // A note of only white space is refused like a missing one, and so is a number; an unknown
    // item is named in its message.
    for (const auto& r : refusals) EXPECT_EQ(failure("note_media", r.arguments), r.message) << r.arguments.dump();
}

TEST_F(IntakeToolsTest, NoteMediaSaysSavedOnlyWhenTheNoteWasWritten) {
    Project p;
    const MediaAsset movie = fileAsset("dune.mov", MediaKind::video);
    p.assets = std::vector<MediaAsset>{movie};
    setProject(p);
    const QString path = QString::fromStdString(movie.path);
    // A folder where the note file goes: no write can replace it.
    ASSERT_TRUE(QDir().mkpath(MediaNotes::noteFile(path)));
    EXPECT_EQ(failure("note_media", {{"asset_id", movie.id.toString()}, {"notes", "Sand at 2s."}}),
              "Couldn't save the note on this computer.");
    // Cleared away so that the folder doesn't go on blocking the place of this note file.
    QDir(MediaNotes::noteFile(path)).removeRecursively();
    // During a Magic run the item is found in the draft's project.
    Project q = p;
    // sea.mov is added to q only, and the model's project still holds just dune.mov. Finding it by
    // id therefore works only through the draft.
    const MediaAsset added = fileAsset("sea.mov", MediaKind::video);
    q.assets.push_back(added);
    auto draft = MCPDraft::open(q, &model());
    const MCPToolOutcome o = call("note_media", {{"asset_id", added.id.toString()}, {"notes", "Waves."}}, draft.get());
    EXPECT_FALSE(o.failure);
    EXPECT_EQ(MediaNotes::note(QString::fromStdString(added.path))->text, "Waves.");
    draft->close();
}

}  // namespace
}  // namespace qf::test
