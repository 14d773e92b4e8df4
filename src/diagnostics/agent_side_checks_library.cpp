// The checks of music download (a named file kept with its record, a page and
// a plain-http link refused, nothing left behind) and of deleting library
// items as one undo step. Neither touches the network.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "diagnostics/agent_side_checks.h"
#include "diagnostics/result_line.h"
#include "diagnostics/waits.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "mcp/music_download.h"

namespace qf::diagnostics {

namespace {

// Never asked for: the page only goes into the record, and the plain-http
// link is refused on its scheme.
const char* const kSourcePage = "https://music.example.org/track";
const char* const kPlainLink = "http://music.example.org/a.mp3";

// The stored file, or none when the download was refused or never answered.
std::optional<QString> download(const QUrl& link, std::optional<std::string> name,
                                std::optional<std::string> page, std::optional<std::string> licence,
                                const QString& into, bool allowFiles) {
    // The request is assembled here so that the three cases in downloadCheck differ only in their
    // arguments. Name, page and licence may each be left out.
    MediaDownload::Request request{.link = link,
                                   .name = std::move(name),
                                   .sourcePage = std::move(page),
                                   .licence = std::move(licence),
                                   .into = into,
                                   .allowFiles = allowFiles,
                                   .tls = std::nullopt};
    // Turns the callback into a plain return value by waiting for the answer; the request is a
    // local of this function and is used while the wait lasts.
    const auto result = awaitAnswer<MediaDownload::Result>(
        [&](std::function<void(MediaDownload::Result)> done) { MediaDownload::fetch(request, std::move(done)); },
        120000);
    // The result is a variant in which a string is the stored file's path. Any other alternative
    // is a refusal, and its reason is dropped because the caller only asks whether a file came
    // back.
    if (!result || !std::holds_alternative<QString>(*result)) return std::nullopt;
    return std::get<QString>(*result);
}

}  // namespace

CheckLine downloadCheck(const SelfTestRun& run) {
    const QString folder = run.out("download-test");
    // Starts from an empty folder; a file or a record from an earlier run could otherwise satisfy
    // the kept and notes tests or be counted as a leftover.
    QDir(folder).removeRecursively();

    // Takes the first pure audio fixture and falls back to the first video with sound only when
    // there is none.
    std::optional<MediaAsset> source;
    for (const MediaAsset& a : run.fixtures)
        if (a.kind == MediaKind::audio) {
            source = a;
            break;
        }
    if (!source)
        for (const MediaAsset& a : run.fixtures)
            if (a.kind == MediaKind::video && a.hasAudio) {
                source = a;
                break;
            }

    const QString page = run.out("page.html");
    {
        // QSaveFile writes to a temporary file and puts it in place on commit, so without the
        // commit there would be no page at this path. The inner scope closes the file before the
        // download reads it.
        QSaveFile file(page);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("<html>not audio</html>");
            file.commit();
        }
    }
    if (!source) return {false, ResultLine("DOWNLOAD", false).str() + " no audio to test with"};

    // The name holds a colon and a slash on purpose, as neither can be counted on in a file name.
    // Each must become a space, so "Test: Track/One" turns into "Test  Track One" with two spaces
    // after "Test": one for the colon and the one already there.
    const auto keptFile = download(QUrl::fromLocalFile(QString::fromStdString(source->url())), "Test: Track/One",
                                   kSourcePage, "CC0, no attribution", folder, true);
    // File links are allowed here as in the first download, so a refusal has to come from what the
    // file holds and not from the kind of link.
    const bool refusedPage =
        !download(QUrl::fromLocalFile(page), std::nullopt, std::nullopt, std::nullopt, folder, true);
    const bool refusedHTTP =
        !download(QUrl(kPlainLink), std::nullopt, std::nullopt, std::nullopt, folder, false);

    QString record;
    // If the record cannot be opened the text stays empty, and the notes test fails by itself.
    if (QFile file(QDir(folder).filePath("Sources.txt")); file.open(QIODevice::ReadOnly))
        record = QString::fromUtf8(file.readAll());
    // Only the start of the name is compared, which leaves room for a file extension.
    const bool kept =
        keptFile && QFileInfo(*keptFile).isFile() && QFileInfo(*keptFile).fileName().startsWith("Test  Track One");
    const bool notes = record.contains("CC0, no attribution") && record.contains(kSourcePage);
    int leftovers = 0;
    // Hidden entries are listed too, so a partial file with a dot in front of some other name
    // would be seen, though only names starting with "page" count. The kept file starts with
    // "Test" and the record with "Sources", so neither is counted.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith("page")) ++leftovers;

    const bool ok = kept && notes && refusedPage && refusedHTTP && leftovers == 0;
    return {ok, ResultLine("DOWNLOAD", ok)
                    .field("kept", kept)
                    .field("notes", notes)
                    .field("refusedPage", refusedPage)
                    .field("refusedHTTP", refusedHTTP)
                    .field("leftovers", leftovers)
                    .str()};
}

// Deletes two assets through the selection, as the library does, then goes one step back and one
// forward. At least two fixtures with different ids are needed; with fewer, the size test on the
// picked set fails the check.
CheckLine mediaDeleteCheck(const SelfTestRun& run) {
    EditorModel m(QString(), false);
    Project project;
    project.assets = CowVector<MediaAsset>(run.fixtures);
    m.history().load(project, std::nullopt, false);
    const int size = int(run.fixtures.size());
    std::set<Uuid> picked;
    for (int k = 0; k < std::min(size, 2); ++k) picked.insert(run.fixtures[size_t(k)].id);

    // Reads the project from the history on each call, so the same test serves after the delete,
    // the undo and the redo.
    const auto present = [&](const Uuid& id) {
        const auto& assets = m.history().project().assets;
        return std::any_of(assets.begin(), assets.end(), [&](const MediaAsset& a) { return a.id == id; });
    };
    const auto nonePresent = [&] { return std::none_of(picked.begin(), picked.end(), present); };
    const auto library = [&] { return int(m.history().project().assets.size()); };

    m.state().setMediaSelection(picked);
    m.deleteSelected(false);
    // The selection must be emptied along with the assets, or it would still name items that no
    // longer exist.
    const bool gone = nonePresent() && m.state().mediaSelection().empty();
    m.history().undo();
    // A single undo has to bring both assets back. Had the delete been recorded as two steps, one
    // would still be missing and the library would hold size - 1 items.
    const bool undo = std::all_of(picked.begin(), picked.end(), present) && library() == size;
    m.history().redo();
    const bool redo = nonePresent() && library() == size - 2;
    const bool ok = gone && undo && redo && picked.size() == 2;
    return {ok, ResultLine("MEDIA DELETE", ok).field("gone", gone).field("undo", undo).field("redo", redo).str()};
}

}  // namespace qf::diagnostics
