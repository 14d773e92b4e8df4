// Saving the project, exporting the cut through the editor's export queue
// and reporting that queue. The export itself runs on the queue's own worker;
// a waiting call looks at the queue every half second from the main loop.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "editor/render_inputs.h"
#include "export/export_queue.h"
#include "export/export_settings.h"
#include "mcp/tools/perform.h"
#include "platform/core/free_name.h"
#include "mcp/tools/project_tools.h"

namespace qf::MCPTools {
namespace {

// In seconds, unlike kLookEvery; waitFor divides its clock's milliseconds by 1000 before
// comparing.
constexpr double kWaitLimit = 240;
constexpr int kLookEvery = 500;  // ms
constexpr int kMinHeight = 144;
constexpr int kMaxHeight = 4320;
constexpr double kQuietest = -40;
constexpr double kLoudest = -5;
const char* const kStillExporting = "still exporting; export_status says when it's done";

// The value written with `decimals` decimals and read back, as replies carry it.
double rounded(double value, int decimals) {
    // Printing and reading back gives the double closest to the short decimal, so 0.4567 with two
    // decimals goes into the reply as 0.46.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::strtod(buffer, nullptr);
}

// None for a missing key and for anything but a JSON integer, so 1080.0 counts as not given. Large
// values are capped before the cast to int, because wrapping could bring them back into range:
// 4294967440 would become a height of 144, but is capped at 1073741824 and refused by the caller.
std::optional<int> integerValue(const Json& arguments, const std::string& key) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) return static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 1u << 30));
    return static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), -(1 << 30), 1 << 30));
}

std::string presetList() {
    std::string out;
    for (const ExportPreset& p : ExportPreset::allCases()) out += (out.empty() ? "" : ", ") + p.rawValue();
    return out;
}

// The export settings the arguments ask for; raises the argument's message.
ExportSettings settingsFor(const Json& args, const Project& project) {
    ExportSettings s;
    // The preset must be read first, as it replaces the settings as a whole; the arguments below
    // then override single fields of it. Read later, it would wipe them out.
    if (const auto preset = stringValue(args, "preset")) {
        const auto named = ExportPreset::named(*preset);
        if (!named) throw MCPToolError{"preset is one of: " + presetList() + "."};
        s = named->settings(project);
    }
    // Other formats raise nothing and leave the one from the preset or the default.
    if (stringValue(args, "format") == std::optional<std::string>("audio")) s.format = ExportSettings::Format::wav;
    if (const auto shape = stringValue(args, "shape")) {
        static const std::vector<std::pair<std::string, ExportSettings::Shape>> shapes = {
            {"original", ExportSettings::Shape::original},
            {"vertical", ExportSettings::Shape::vertical},
            {"square", ExportSettings::Shape::square},
            {"portrait", ExportSettings::Shape::portrait}};
        const auto it = std::find_if(shapes.begin(), shapes.end(), [&](const auto& e) { return e.first == *shape; });
        if (it == shapes.end()) throw MCPToolError{"shape is original, vertical, square or portrait."};
        s.shape = it->second;
    }
    if (const auto height = integerValue(args, "height")) {
        if (*height < kMinHeight || *height > kMaxHeight) throw MCPToolError{"height is 144\u20264320."};
        s.height = *height;
    }
    // A codec that isn't one of these three keeps the preset's or the default one, while an
    // unknown shape is refused.
    if (const auto codec = stringValue(args, "codec")) {
        if (*codec == "h264") s.codec = ExportSettings::Codec::h264;
        if (*codec == "hevc") s.codec = ExportSettings::Codec::hevc;
        if (*codec == "prores") s.codec = ExportSettings::Codec::proRes;
    }
    if (stringValue(args, "quality") == std::optional<std::string>("web")) s.quality = ExportSettings::Quality::web;
    if (const auto audio = boolValue(args, "include_audio")) s.includeAudio = *audio;
    // Refused when out of range, not clamped, so the agent learns that its target can't be used.
    // The settings keep the exact value, which loudnessJSON later compares with what was reached.
    if (const auto loudness = number(args, "loudness")) {
        if (*loudness < kQuietest || *loudness > kLoudest)
            throw MCPToolError{"loudness is a LUFS target, -40\u2026-5 (like -14)."};
        s.loudness = *loudness;
    }
    if (boolValue(args, "range_only").value_or(false)) {
        // Checked against the project being exported, so an export of the range can't be queued
        // without a range to take.
        if (!project.playRange()) throw MCPToolError{"There's no in/out range; set_in_out sets one."};
        s.rangeOnly = true;
    }
    // A missing coordinate means the middle, 0.5, and one outside 0 to 1 is moved to the nearest
    // edge. Both are set on each call, so a preset's own reframe point doesn't survive.
    const auto unit = [](std::optional<double> v) { return std::clamp(v.value_or(0.5), 0.0, 1.0); };
    s.reframe = QPointF(unit(number(args, "reframe_x")), unit(number(args, "reframe_y")));
    // Stands last because sound alone may have been chosen by the preset or by the format
    // argument. Only the presence of an audio clip counts here, not whether its track is muted.
    if (s.format == ExportSettings::Format::wav &&
        std::none_of(project.clips.begin(), project.clips.end(), [](const Clip& c) { return c.kind == ClipKind::audio; }))
        throw MCPToolError{"There's no sound on the timeline."};
    return s;
}

// The name as a file name of the chosen folder: no folder separators, no
// leading dots (so no "..", no hidden file); the title when nothing is left.
QString baseName(const std::optional<std::string>& given, const Project& project, const QString& title) {
    // The name comes from the argument, else from the one stored in the project, else from the
    // title.
    QString name = QString::fromStdString(given ? *given : project.exportName.value_or(title.toStdString())).trimmed();
    // Separators are replaced before the leading dots go: "../cut" becomes "..-cut" and then
    // "-cut".
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    // Null characters go before the dots are looked at, so one in front of a dot can't hide it
    // from the loop.
    name.remove(QChar(0));
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    // A name such as "..." is empty by now. The title gets the same treatment of slashes and dots,
    // and "Untitled" remains for a title with nothing left.
    if (name.trimmed().isEmpty()) {
        name = title;
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
        if (name.isEmpty()) name = QStringLiteral("Untitled");
    }
    return name;
}

// The project's remembered folder comes first, but only while it still exists as a folder. Then
// comes the folder of the saved project file, and for a project never saved the user's videos
// location, which may be empty; exportNow checks for that.
QString exportFolder(const Project& project, const std::optional<QString>& file) {
    if (project.exportDir) {
        const QFileInfo remembered(QString::fromStdString(*project.exportDir));
        if (remembered.isDir()) return remembered.absoluteFilePath();
    }
    if (!file) return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return QFileInfo(*file).absolutePath();
}

std::string statusText(const ExportQueue::Status& status) {
    switch (status.kind) {
    case ExportQueue::Status::Kind::waiting: return "waiting";
    case ExportQueue::Status::Kind::running: return "running";
    case ExportQueue::Status::Kind::done: return "done";
    case ExportQueue::Status::Kind::cancelled: return "cancelled";
    case ExportQueue::Status::Kind::failed: return "failed: " + status.message;
    }
    // For a value outside the enum; each named kind has returned above.
    return "waiting";
}

// Looks at the queue every half second until the export of `file` ends or
// the wait runs out, then answers with `reply` brought up to date.
void waitFor(const CallPtr& call, std::string file, Json reply, std::optional<double> target,
             std::shared_ptr<QElapsedTimer> since) {
    // Each look is a single shot that sets up the next one, so looks never overlap and ending the
    // wait just means not calling waitFor again. The call's context owns the timer's callback:
    // once that object is gone, it doesn't fire.
    QTimer::singleShot(kLookEvery, call->context, [call, file = std::move(file), reply = std::move(reply), target,
                                                   since]() mutable {
        // The project may have been closed between two looks, so the model is tested each time
        // before the queue is read.
        if (!call->model) {
            reply["status"] = kStillExporting;
            return call->answer(json(reply));
        }
        const auto& items = call->model->exports().items();
        // The path identifies the export, which works because exportNow picks a name that no item
        // in the queue has.
        const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.url == file; });
        if (it == items.end()) {
            reply["status"] = kStillExporting;
            return call->answer(json(reply));
        }
        switch (it->status.kind) {
        case ExportQueue::Status::Kind::done:
            reply["status"] = "done";
            // The measured loudness is there only when the export recorded one, so the reply may
            // say done without it.
            if (it->reached) reply.update(loudnessJSON(*it->reached, target));
            return call->answer(json(reply));
        case ExportQueue::Status::Kind::cancelled:
            reply["status"] = "cancelled";
            return call->answer(json(reply));
        case ExportQueue::Status::Kind::failed: return call->fail("The export failed: " + it->status.message);
        case ExportQueue::Status::Kind::waiting:
        case ExportQueue::Status::Kind::running: break;
        }
        // Tested after the status, so an export that ends just before the limit is still reported
        // as done. Passing the limit ends the wait only; the export goes on in the queue.
        if (static_cast<double>(since->elapsed()) / 1000 >= kWaitLimit) {
            reply["status"] = kStillExporting;
            return call->answer(json(reply));
        }
        // The shared clock is handed on, not restarted, so the limit covers the whole wait and not
        // a single look.
        waitFor(call, std::move(file), std::move(reply), target, std::move(since));
    });
}

Json saveNow(const CallPtr& call) {
    DocumentHistory& document = call->model->history();
    if (!document.fileURL())
        throw MCPToolError{"This project has never been saved; ask the person to save it (File > Save)."};
    // The write reports its own failure to the person as well; the agent
    // hears of it instead of a "Saved." that isn't true.
    if (!document.save())
        throw MCPToolError{"Couldn't save to " + QFileInfo(*document.fileURL()).fileName().toStdString() + "."};
    return text("Saved.");
}

Json exportNow(const CallPtr& call) {
    EditorModel& model = *call->model;
    // Comes before the project is copied, so what it commits is part of the exported cut.
    model.history().commitLive();
    // One copy serves the checks, the settings, the name and the queue, so they all describe the
    // same state.
    const Project project = model.project();
    if (project.clips.empty()) throw MCPToolError{"The timeline is empty."};
    // Settings are worked out before any folder is made, so a bad argument leaves nothing behind
    // on disk.
    const ExportSettings settings = settingsFor(call->arguments, project);

    const QString folder = exportFolder(project, model.history().fileURL());
    if (folder.isEmpty()) throw MCPToolError{"There's no folder to export to; ask the person to export it."};
    // A fresh home may have no Videos folder yet (and a saved project's folder
    // may have been moved away): the folder is made, as a save dialog would.
    if (!QFileInfo(folder).exists() && !QDir().mkpath(folder))
        throw MCPToolError{"Couldn't make the folder " + folder.toStdString() + " to export to."};
    // Looked up after the folder may have been made, since the path can also turn out to be a
    // plain file or a folder without write permission. Finding that out here gives the agent a
    // clear message before anything is queued.
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir()) throw MCPToolError{folder.toStdString() + " isn't a folder, so nothing can be exported there."};
    if (!folderInfo.isWritable()) throw MCPToolError{"Can't write to the folder " + folder.toStdString() + "."};
    const QDir dir(folderInfo.absoluteFilePath());
    const QString title = model.history().title();
    const QString base = baseName(stringValue(call->arguments, "name"), project, title);
    const QString extension = QString::fromStdString(settings.fileExtension());
    const auto& items = model.exports().items();
    const QString file = QString::fromStdString(
        freeNumberedName(dir.filePath(base + "." + extension).toStdString(), [&](const std::string& path) {
            // A queued export may not have written its file yet, so the disk alone can't show that
            // a name is taken; paths in the queue count as taken too.
            return std::any_of(items.begin(), items.end(), [&](const ExportQueue::Item& i) { return i.url == path; });
        }));
    // Whatever the name held, the file lands in the chosen folder.
    if (QFileInfo(file).absoluteDir() != dir) throw MCPToolError{"Can't export to " + file.toStdString() + "."};

    model.exports().add(project, renderInputs(model), settings, file.toStdString());

    std::string size = "audio";
    if (settings.format != ExportSettings::Format::wav) {
        const QSize frame = settings.renderSize(settings.output(project));
        size = std::to_string(frame.width()) + "\u00D7" + std::to_string(frame.height());
    }
    Json reply = {{"file", file.toStdString()}, {"size", size}, {"status", "started"}};
    // Without wait the call is answered at once, and the agent follows the export through
    // exportStatus.
    if (!boolValue(call->arguments, "wait").value_or(false)) return json(reply);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    waitFor(call, file.toStdString(), std::move(reply), settings.loudness, std::move(since));
    // Null leaves the call open; waitFor answers it later.
    return nullptr;
}

}  // namespace

Json loudnessJSON(const LoudnessMeter::Result& reached, std::optional<double> target) {
    Json out = {{"loudness_lufs", rounded(reached.lufs, 1)}, {"true_peak_dbtp", rounded(reached.truePeakDB, 1)}};
    // Compares the measured value before rounding: with a target of -14, a result of -15.04 is
    // shown as -15 and still gets the note.
    if (target && std::abs(reached.lufs - *target) > 1) {
        char note[160];
        std::snprintf(note, sizeof note, "The target was %.0f LUFS; the sound is too quiet or too short to reach it.",
                      *target);
        out["note"] = note;
    }
    return out;
}

void saveProject(const CallPtr& call) {
    call->run([&]() -> Json {
        call->notInMagic();
        // The file gets whole steps: a show playing now commits first.
        inTurn(call, [call] { return saveNow(call); });
        return nullptr;
    });
}


void exportCut(const CallPtr& call) {
    call->run([&]() -> Json {
        // Has to come before inTurn, which runs its body at once for a call that has a draft.
        if (call->draft)
            throw MCPToolError{"export isn't available while making a Magic edit; the person can export it when it's done."};
        // The export takes the cut as it stands once a show playing now has committed.
        inTurn(call, [call] { return exportNow(call); });
        return nullptr;
    });
}

void exportStatus(const CallPtr& call) {
    call->run([&]() -> Json {
        // Reads the queue directly without waiting for a turn, so it answers even while a show
        // plays.
        ExportQueue& queue = call->model->exports();
        if (queue.items().empty())
            return json({{"exports", Json::array()}, {"note", "Nothing exporting, and nothing finished recently."}});
        Json list = Json::array();
        for (const ExportQueue::Item& item : queue.items()) {
            Json entry = {{"file", item.url}, {"status", statusText(item.status)}};
            // Measured against the target this item was queued with, not against the settings of a
            // later export.
            if (item.reached) entry.update(loudnessJSON(*item.reached, item.settings.loudness));
            // The queue has one progress value for the work in hand, so it is given only for the
            // running item, as a number with two decimals.
            if (item.status.kind == ExportQueue::Status::Kind::running) entry["progress"] = rounded(queue.progress(), 2);
            list.push_back(std::move(entry));
        }
        return json({{"exports", list}});
    });
}

}  // namespace qf::MCPTools
