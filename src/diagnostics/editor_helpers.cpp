/*
 * Gives the checks a ready editor model and turns its callback-driven imports into calls that
 * return when the work ends or a time limit passes. The ripple fixture is built as a plain project
 * and then loaded through the model's history, while the span and shape helpers read the project
 * back out of the model. The held-media folder is a process-wide setting, tied here to the life of
 * a scope object.
 */
#include "diagnostics/editor_helpers.h"

#include <QDir>
#include <QFile>

#include "diagnostics/measures.h"
#include "diagnostics/waits.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "media/held_media.h"

namespace qf::diagnostics {

RippleFixture rippleSetup() {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
    const Uuid a3 = p.addTrack(TrackKind::audio);
    const Uuid link = Uuid::random();
    Clip c1{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 4};
    Clip c2{.trackID = a1, .kind = ClipKind::audio, .start = 0, .duration = 4};
    c1.linkID = c2.linkID = link;
    Clip c3{.trackID = v1, .kind = ClipKind::video, .start = 4, .duration = 4};
    Clip c4{.trackID = a3, .kind = ClipKind::audio, .start = 0, .duration = 8};
    p.clips = CowVector<Clip>{c1, c2, c3, c4};
    // The ids are noted before loading, so callers can find the clips in the model's project
    // afterwards.
    RippleFixture fixture{std::make_unique<EditorModel>(QString(), false), c1.id, c3.id, c4.id};
    fixture.model->history().load(p, std::nullopt, false);
    return fixture;
}

std::string spans(const EditorModel& model) { return spans(model.project().clips.toVector()); }
bool qShapeOK(const EditorModel& model) { return qShapeOK(model.project().clips.toVector()); }

void put(const QString& mediaDir, const QString& testFolder, const QString& name, const QString& path) {
    // `QFile::copy` neither overwrites an existing file nor creates folders, so the target's
    // folder must exist beforehand.
    QFile::copy(QDir(mediaDir).filePath(name), QDir(testFolder).filePath(path));
}

std::vector<MediaAsset> importWait(EditorModel& model, const QStringList& paths, bool offerMatch) {
    if (paths.isEmpty()) return {};
    auto answer = awaitAnswer<std::vector<MediaAsset>>(
        [&](std::function<void(std::vector<MediaAsset>)> done) {
            model.library().importFiles(paths, offerMatch, std::move(done));
        },
        300000);
    // A timeout and an import that added nothing both come back as an empty list.
    return answer.value_or(std::vector<MediaAsset>{});
}

void settle(EditorModel& model) {
    // The outcome of the wait is dropped, so the caller goes on even if imports are still running
    // after about 10 s.
    waitUntil([&] { return model.library().importCount() == 0; }, 100 * 100, 100);
}

HeldFolderScope::HeldFolderScope(const QString& folder) { HeldMedia::setFolderForTests(folder.toStdString()); }
// Resets to none and not to the previous folder, so these scopes cannot be nested: the inner one's
// end would clear the outer one's folder.
HeldFolderScope::~HeldFolderScope() { HeldMedia::setFolderForTests(std::nullopt); }

}  // namespace qf::diagnostics
