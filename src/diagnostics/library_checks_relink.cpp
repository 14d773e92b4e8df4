// Relinking and reloading: a project whose folder moved finds its media
// through the stored relative paths, one relink of a moved media folder finds
// the other missing file beside it, and a file replaced on disk by a shorter
// one is noticed, reloaded into the same item and its clip fitted, undoably.

#include <cmath>
#include <set>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "diagnostics/launch.h"
#include "diagnostics/library_checks.h"
#include "diagnostics/list_tests.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "diagnostics/waits.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "media/library_on_disk.h"
#include "media/media_store.h"

namespace qf::diagnostics {

namespace {

// Order matters: the first name becomes project.assets[0], the item passed to relink and the one
// whose relative path is compared below.
constexpr const char* kRelinkFixtures[] = {"a_main.mp4", "b_tone.wav"};

bool isOpen(MediaStore& media, const MediaAsset& asset) {
    if (asset.kind == MediaKind::image) return media.still(asset.id) != nullptr;
    return media.runtimes().contains(asset.id);
}

std::vector<MediaAsset> assetsOf(const Project& p) { return p.assets.toVector(); }

}  // namespace

void relinkCheck(SelfTestRun& run) {
    const QDir mediaDir(run.mediaDir);
    for (const char* name : kRelinkFixtures) {
        // A missing fixture logs a skip and returns without joining the verdict, so the run's
        // result is unaffected.
        if (QFileInfo::exists(mediaDir.filePath(name))) continue;
        SelfTest::log(skipLine("RELINK", "a_main.mp4 and b_tone.wav in the media folder"));
        return;
    }
    // The folder stays after the run, holding the moved copies.
    const QString root = freshWorkFolder(run, "relink");
    QDir relink(root);
    relink.mkpath("first/footage");

    Project project;
    for (const char* name : kRelinkFixtures) {
        const QString copy = relink.filePath(QString("first/footage/") + name);
        QFile::copy(mediaDir.filePath(name), copy);
        // A failed import adds nothing, which the size test after the loop turns into a failure
        // before assets[0] is read.
        if (auto asset = importAndWait(*run.media, copy)) project.assets.push_back(*asset);
    }
    if (project.assets.size() < 2) {
        SelfTest::log("RELINK FAIL imported " + std::to_string(project.assets.size()) + " of 2 files");
        run.verdict.join(false);
        return;
    }
    // Stamping has to come before the rename, while the copies still lie under "first":
    // first/footage/a_main.mp4 is then stored as footage/a_main.mp4, a path that holds under any
    // new folder name.
    project.stampRelativePaths(relink.filePath("first").toStdString());
    relink.rename("first", "second");
    // Resolving works on a copy, so that project keeps its stale paths under "first" for the
    // second half of the check.
    Project resolved = project;
    const int refound = resolved.resolveMovedMedia(relink.filePath("second").toStdString());
    const bool relative = project.assets.size() == 2 && refound == 2 &&
                          lists::all(assetsOf(resolved), [](const MediaAsset& a) {
                              return LibraryOnDisk::exists(a.path);
                          }) &&
                          project.assets[0].relativePath == std::optional<std::string>("footage/a_main.mp4");

    // Neither the stamped paths (under "first") nor the resolved ones (under
    // "second") exist from here on.
    relink.rename("second/footage", "elsewhere");
    EditorModel model(QString(), false);
    model.history().load(project, std::nullopt, false);
    pause(300);
    // The model was given the stale project, so both items should count as missing: without a 2
    // here the sweep would prove nothing.
    const int missingBefore = static_cast<int>(model.library().missingAssets().size());
    const Uuid first = project.assets[0].id;
    // Both calls name the same item, the first one, and differ only in the file offered. An answer
    // that does not arrive in time counts as a refusal.
    const auto relinkTo = [&](const char* name) {
        const QString to = relink.filePath(QString("elsewhere/") + name);
        return awaitAnswer<bool>([&](std::function<void(bool)> done) { model.library().relink(first, to, done); },
                                 300000)
            .value_or(false);
    };
    // Only a_main.mp4 is named here, so b_tone.wav has to be found by the relink itself for the
    // missing list to go from 2 to empty.
    const bool r1 = relinkTo("a_main.mp4");
    const bool r2 = relinkTo("b_tone.wav");  // a picture asset refuses a sound-only file

    const auto now = assetsOf(model.project());
    const auto before = assetsOf(project);
    // The sizes are compared before inStep because it stops at the shorter list and would pass a
    // lost item. Ids must match position by position.
    const bool swept = r1 && !r2 && missingBefore == 2 && model.library().missingAssets().empty() &&
                       now.size() == before.size() &&
                       lists::inStep(now, before,
                                     [](const MediaAsset& a, const MediaAsset& b) { return a.id == b.id; }) &&
                       lists::all(now, [&](const MediaAsset& a) { return isOpen(model.library().media(), a); });

    SelfTest::log(ResultLine("RELINK", relative && swept)
                      .field("relative", relative)
                      .field("swept", swept)
                      .field("missingBefore", missingBefore)
                      .str());
    run.verdict.join(relative && swept);
}

void reloadCheck(SelfTestRun& run) {
    const QDir mediaDir(run.mediaDir);
    std::vector<std::pair<QString, double>> videos;
    const QStringList entries =
        mediaDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : entries) {
        if (!lists::isMp4(name)) continue;
        if (auto asset = importAndWait(*run.media, mediaDir.filePath(name)))
            videos.emplace_back(mediaDir.filePath(name), asset->duration);
    }
    videos = lists::longestFirst(std::move(videos));
    if (!reloadCanRun(videos)) {
        SelfTest::log(skipLine("RELOAD", "two videos of different lengths in the media folder"));
        return;
    }
    const auto& [longestFile, longest] = videos.front();
    const auto& [shortestFile, shortest] = videos.back();

    // The folder stays after the run, holding the shorter copy.
    const QString file = QDir(freshWorkFolder(run, "reload")).filePath("r.mp4");
    QFile::copy(longestFile, file);
    EditorModel model(QString(), false);
    MediaStore& media = model.library().media();
    Project project;
    // When the import fails the project stays empty, and the empty() tests further down report a
    // failure instead of indexing into nothing.
    std::optional<MediaAsset> imported = importAndWait(media, file);
    if (imported) {
        project.assets = CowVector<MediaAsset>{*imported};
        project.clips = CowVector<Clip>{testClip(project, *imported, imported->duration)};
    }
    model.history().load(project, std::nullopt, false);
    pause(300);
    // Reads the model's current project at each call, so the same test serves before the swap,
    // after it and after the reload.
    const auto changed = [&] { return !media.changedOnDisk(assetsOf(model.project())).empty(); };
    const bool unchanged = !changed();

    // A second later the file's new stamp differs even where the clock is coarse.
    pause(1100);
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(file);
    QFile::copy(shortestFile, file);
    {
        QFile touched(file);
        if (touched.open(QIODevice::ReadWrite))
            touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    const bool noticed = changed();

    std::set<Uuid> ids;
    for (const MediaAsset& a : model.project().assets) ids.insert(a.id);
    awaitDone([&](std::function<void()> done) { model.library().reloadMedia(ids, done); }, 300000);

    const Project& now = model.project();
    // With a longest video of 10 s and a shortest of 4 s, the item's duration and the clip's end
    // must both be within 0.05 of 4. The id must be the imported one, which shows the item was
    // reloaded in place, and changed() must be false again.
    const bool fitted = !now.assets.empty() && std::abs(now.assets[0].duration - shortest) < 0.05 &&
                        !now.clips.empty() && std::abs(now.clips[0].start + now.clips[0].duration - shortest) < 0.05 &&
                        imported && now.assets[0].id == imported->id && !changed() &&
                        !media.isOffline(now.assets[0]);
    // The fitted result is worked out before this step because undo brings the long clip back. One
    // undo has to be enough: in the same example the clip must end at 10 again.
    model.history().undo();
    const bool undone = !model.project().clips.empty() && lists::undone(model.project().clips[0], longest);

    const bool ok = unchanged && noticed && fitted && undone;
    SelfTest::log(ResultLine("RELOAD", ok)
                      .field("unchanged", unchanged)
                      .field("noticed", noticed)
                      .field("fitted", fitted)
                      .field("undone", undone)
                      .str());
    run.verdict.join(ok);
}

}  // namespace qf::diagnostics
