// Importing files and folders, downloading a piece of music and noting what
// a library item shows. None of these edits the timeline; the imports run as
// the editor's own and the call answers when they report back.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include "analysis/media_notes.h"
#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "magic/mcp_draft.h"
#include "media/ffmpeg.h"
#include "mcp/music_download.h"
#include "mcp/tools/intake_tools.h"

namespace qf::MCPTools {
namespace {

// Imports `paths` as the editor's own import does (no offer to match the
// sequence) and hands what came back to `then`. What fails is the agent's to
// hear of: the person gets no alert for it.
void importThen(const CallPtr& call, const QStringList& paths,
                std::function<void(LibraryUpkeep::ImportReport)> then) {
    call->model->library().importReporting(paths, std::move(then));
}

bool isUtf8(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// Why a file didn't come into the library, as far as the disk tells. The
// path is looked at as the bytes it is: a name that is no UTF-8 text has no
// spelling as a QString.
std::string whyNot(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "The file is gone.";
    if (::access(path.c_str(), R_OK) != 0) return "Quillframe isn't allowed to read it.";
    if (st.st_size == 0) return "The file is empty.";
    if (!isUtf8(path)) return "Its name isn't UTF-8 text, which Quillframe can't open; renamed, it can be imported.";
    if (!FFmpeg::binary())
        return "It isn't a movie, sound or picture this computer can decode; with ffmpeg installed Quillframe "
               "converts more formats.";
    return "Neither Quillframe nor ffmpeg could read it as a movie, sound or picture.";
}

// A path as found on disk, where a name may be any bytes, as text: what is
// no part of UTF-8 shows as U+FFFD, so the reply holding it stays readable.
std::string readable(const std::string& path) { return QString::fromUtf8(path).toStdString(); }

// The files and folders an import left out, each with the reason.
Json failuresJSON(const LibraryUpkeep::ImportReport& report) {
    Json out = Json::array();
    for (const std::string& path : report.failed) out.push_back({{"path", readable(path)}, {"reason", whyNot(path)}});
    for (const std::string& folder : report.emptyFolders)
        out.push_back({{"path", readable(folder)}, {"reason", "The folder holds no movies, sounds or pictures."}});
    return out;
}

QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype from = 0, to = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

}  // namespace

QString agentPath(const std::string& path) {
    QString p = QString::fromStdString(path);
    if (p == QLatin1String("~") || p.startsWith(QLatin1String("~/"))) p = QDir::homePath() + p.mid(1);
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

void importMedia(const CallPtr& call) {
    call->run([&]() -> Json {
        call->notInMagic();
        std::vector<std::string> given;
        const auto it = call->arguments.find("paths");
        if (it != call->arguments.end() && it->is_array() &&
            std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_string(); }))
            for (const Json& v : *it) given.push_back(v.get<std::string>());

        QStringList paths;
        std::string missing;
        for (const std::string& g : given) {
            const QString path = agentPath(g);
            // Only what the library can hold: a regular file or a folder, not a
            // device or a pipe that would hang the import.
            const QFileInfo info(path);
            if (!info.exists() || !(info.isFile() || info.isDir()))
                missing += (missing.empty() ? "" : ", ") + path.toStdString();
            paths.push_back(path);
        }
        if (!missing.empty()) throw MCPToolError{"No file at " + missing};
        // Nothing to import (no list, a lone string, a list holding other
        // things) is no import at all: the agent hears so rather than an
        // answer that looks like one.
        if (paths.isEmpty()) throw MCPToolError{"paths is needed, as a list of absolute paths of files or folders."};
        importThen(call, paths, [call](LibraryUpkeep::ImportReport report) {
            Json imported = Json::array();
            for (const MediaAsset& a : report.assets) imported.push_back(assetJSON(a));
            // The files and folders that brought nothing in: a folder's files count one by one,
            // so a folder that brings in all it holds failed nothing.
            Json reply = {{"imported", imported},
                          {"failed", static_cast<long long>(report.failed.size() + report.emptyFolders.size())}};
            if (Json failures = failuresJSON(report); !failures.empty()) reply["failures"] = std::move(failures);
            call->answer(json(reply));
        });
        return nullptr;
    });
}

void downloadMedia(const CallPtr& call) {
    call->run([&]() -> Json {
        const auto given = stringValue(call->arguments, "url");
        const QUrl link(given ? trimmedSpacesAndTabs(QString::fromStdString(*given)) : QString(), QUrl::StrictMode);
        if (!given || link.isEmpty() || !link.isValid())
            throw MCPToolError{"url is needed: the https link to the audio file."};
        MediaDownload::Request request;
        request.link = link;
        request.name = stringValue(call->arguments, "name");
        request.sourcePage = stringValue(call->arguments, "source_page");
        request.licence = stringValue(call->arguments, "licence");
        request.into = MediaDownload::folder(call->model->history().fileURL(), QDir::homePath());
        request.allowFiles = false;
        MediaDownload::fetch(request, [call](MediaDownload::Result result) {
            if (const auto* failure = std::get_if<MediaDownload::Failure>(&result)) return call->fail(failure->message);
            if (!call->model) return call->fail("Downloaded it, but couldn't add it to the library.");
            const QString saved = std::get<QString>(result);
            importThen(call, {saved}, [call, saved](LibraryUpkeep::ImportReport report) {
                if (report.assets.empty()) return call->fail("Downloaded it, but couldn't add it to the library.");
                const MediaAsset& asset = report.assets.front();
                if (call->draft) call->draft->addAsset(asset);
                Json added = assetJSON(asset);
                added["saved_to"] = saved.toStdString();
                call->answer(json({{"added", added}, {"note", "In the library now; add it with add_clip."}}));
            });
        });
        return nullptr;
    });
}

void noteMedia(const CallPtr& call) {
    call->run([&]() -> Json {
        const MediaAsset asset = assetArg(call->arguments, call->now());
        const QString notes = QString::fromStdString(stringValue(call->arguments, "notes").value_or("")).trimmed();
        if (notes.isEmpty()) throw MCPToolError{"Give notes: what's in it, with times."};
        const std::optional<QString> by =
            call->client ? std::optional<QString>(QString::fromStdString(call->client->name)) : std::nullopt;
        if (!MediaNotes::save(notes, QString::fromStdString(asset.path), by))
            throw MCPToolError{"Couldn't save the note on this computer."};
        return text("Saved. list_media will show it with " + asset.name + ".");
    });
}

}  // namespace qf::MCPTools
