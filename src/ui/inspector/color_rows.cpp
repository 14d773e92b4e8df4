/*
 * Turns stored camera inputs, exposures and looks into the texts and menu entries of the colour
 * rows, and tells whether a chosen LUT file can be parsed. The label functions depend only on
 * their arguments and the installed translation. The menu builder copies the callbacks it is given
 * into the entries, so the list can outlive the struct it was built from. runCubeChooser blocks
 * until there is a path or a cancel and doesn't look inside the file; LutLoader::check does that
 * on its queue and answers later on the main thread.
 */
#include "ui/inspector/color_rows.h"

#include <cmath>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/core/defaults.h"
#include "platform/core/last_folders.h"
#include "platform/core/main_thread.h"
#include "render/grade_baking.h"
#include "source/render_context.h"
#include "render/looks.h"
#include "source/source_color.h"

namespace qf::inspector {

namespace {

// Free functions have no QObject::tr, so this one supplies the "Inspector" context. Inside a
// LutLoader member the plain name would find QObject's version instead, with another context.
QString tr(const char* text) { return QCoreApplication::translate("Inspector", text); }

// Empty until setCubeChooser fills it, and empty means the real file dialog is used.
CubeChooser& cubeChooser() {
    static CubeChooser chooser;
    return chooser;
}

}  // namespace

QString cameraLogLabel(const std::string& stored) {
    const auto log = SourceColor::cameraLog(stored);
    if (!log) return {};
    switch (*log) {
        case SourceColor::CameraLog::canonLog3: return "Canon Log 3";
        case SourceColor::CameraLog::canonLog2: return "Canon Log 2";
        case SourceColor::CameraLog::sonySLog3: return "Sony S-Log3";
        case SourceColor::CameraLog::panasonicVLog: return "Panasonic V-Log";
        case SourceColor::CameraLog::fujiFLog2: return "Fujifilm F-Log2";
        case SourceColor::CameraLog::nikonNLog: return "Nikon N-Log";
    }
    return {};
}

// The set holds the optionals themselves, so "no input" counts as a value: one clip without an
// input beside one with a profile gives two entries and reads as mixed. An empty clip list falls
// through to the default text.
QString inputFieldLabel(const std::vector<Clip>& clips) {
    std::set<std::optional<std::string>> inputs;
    for (const Clip& c : clips) inputs.insert(c.inputColor);
    if (inputs.size() >= 2) return tr("Mixed");
    if (!inputs.empty() && *inputs.begin()) {
        const QString label = cameraLogLabel(**inputs.begin());
        if (!label.isEmpty()) return label;
    }
    return tr("Default (as recorded)");
}

std::vector<Clip> clipsWithInput(const std::vector<Clip>& clips) {
    std::vector<Clip> out;
    for (const Clip& c : clips)
        if (c.inputColor) out.push_back(c);
    return out;
}

// 0.26 is stored as 0.3, while 0.04 rounds to nothing and is stored as absent. Negative zero
// compares equal to 0, so −0.04 is absent too.
std::optional<double> storedLogExposure(double value) {
    const double w = std::round(value * 10) / 10;
    if (w == 0) return std::nullopt;
    return w;
}

QString exposureText(double value) {
    // "+0.0", never "-0.0": a value that rounds to nothing has no sign to show.
    const double tenth = std::round(value * 10) / 10;
    return QString::asprintf("%+.1f", tenth == 0 ? 0.0 : tenth);
}

// Only the last extension goes: "film.v2.cube" becomes "film.v2".
QString lookFileTitle(const std::string& path) { return QFileInfo(QString::fromStdString(path)).completeBaseName(); }

LookFieldLabel lookFieldLabel(const std::optional<std::string>& look) {
    if (!look) return {tr("None"), false};
    // Built-in names are tried first; any other stored text is taken for a file path. The
    // built-in's text is already translated here, whereas a file name must not be run through
    // translation.
    if (BuiltInLook::named(*look)) return {QCoreApplication::translate("Inspector", look->c_str()), false};
    return {lookFileTitle(*look), true};
}

QString unreadableCubeMessage(const std::string& path) {
    return QString::fromUtf8("\u201C") + QFileInfo(QString::fromStdString(path)).fileName() +
           tr("\u201D isn't a 3D .cube LUT this app can read.");
}

// Each heading appears only when its list has entries, but the closing commands are added in every
// case. With no recents and no folders the result is just the last three entries.
std::vector<MenuEntry> lookFileEntries(const LookFiles& files) {
    std::vector<MenuEntry> out;
    const auto item = [&](const std::string& path) {
        MenuEntry e{lookFileTitle(path), true, false, {}};
        // The match is on the exact path string, so the same file spelled another way gets no
        // tick.
        e.checked = files.current && *files.current == path;
        // Copied out of `files`, as the action runs long after this call, when the struct may be
        // gone.
        const auto pick = files.pick;
        e.action = [pick, path] {
            if (pick) pick(path);
        };
        return e;
    };
    if (!files.recent.empty()) {
        out.push_back({.title = tr("Recent"), .heading = true});
        for (const std::string& path : files.recent) out.push_back(item(path));
    }
    if (!files.folders.empty()) {
        out.push_back({.title = tr("LUT folders"), .heading = true});
        // A folder without files still gets its submenu, so it can be removed from there.
        for (const LookLibrary::Folder& folder : files.folders) {
            MenuEntry sub{QFileInfo(QString::fromStdString(folder.path)).fileName(), true, false, {}};
            for (const std::string& path : folder.files) sub.children.push_back(item(path));
            sub.children.push_back({{}, true, true, {}});
            const auto remove = files.removeFolder;
            const std::string where = folder.path;
            sub.children.push_back({tr("Remove This Folder from the Menu"), true, false, [remove, where] {
                                        if (remove) remove(where);
                                    }});
            out.push_back(std::move(sub));
        }
    }
    out.push_back({{}, true, true, {}});
    out.push_back({tr("Load .cube…"), true, false, files.load});
    out.push_back({tr("Add LUT Folder…"), true, false, files.addFolder});
    return out;
}

// ---- the loader ------------------------------------------------------------------------------------------------

LutLoader::LutLoader(QObject* parent) : QObject(parent), context_(std::make_shared<RenderContext>()) {}

LutLoader::~LutLoader() {
    // A parse under way finishes here; its answer goes nowhere, as this loader is going.
    queue_.drain();
}

// The worker's lambda holds the shared context and a copy of the path, never `this`, so parsing
// touches no member of the loader. `done` gets true when a table came back and may be empty.
void LutLoader::check(const std::string& path, std::function<void(bool)> done) {
    // Delivered on the main thread only while the loader lives.
    runThenOnMain(
        queue_, this, [context = context_, path] { return GradeBaker::cubeFile(*context, path) != nullptr; },
        [done = std::move(done)](bool ok) {
            if (done) done(ok);
        });
}

// Passing an empty function brings the file dialog back.
void setCubeChooser(CubeChooser chooser) { cubeChooser() = std::move(chooser); }

std::optional<std::string> runCubeChooser() {
    // An installed chooser replaces the whole dialog path, so the remembered folder is neither
    // read nor changed.
    if (cubeChooser()) return cubeChooser()();
    // Opens where the last look was loaded from.
    Defaults& defaults = Defaults::shared();
    QFileDialog dialog(nullptr, QString(), lastFolder(defaults, FolderKind::lut));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({tr("3D LUTs (*.cube)"), tr("All files (*)")});
    dialog.setLabelText(QFileDialog::Accept, tr("Load"));
    // exec() runs an event loop of its own, so other main-thread work can happen before it
    // returns. A cancel leaves here, before the folder is remembered.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    rememberFolder(defaults, FolderKind::lut, dialog.selectedFiles().front());
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace qf::inspector
