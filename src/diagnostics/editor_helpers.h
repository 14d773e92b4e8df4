#pragma once

// What the checks that drive an editor model share: the ripple-trim fixture,
// the copier of the linked-folder checks, the import waits and `settle`, and
// the reset of the held-media folder when those checks end. Every wait has a
// bound; an import wait of an empty list returns at once.

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/media_asset.h"
#include "platform/core/uuid.h"

namespace qf {

class EditorModel;

namespace diagnostics {

// A new editor model holding the ripple-trim fixture: V1 0–4 s linked to A1
// 0–4 s, V1 4–8 s, and A3 0–8 s on a third audio track; no media. The ids
// of the V1 0–4 s, V1 4–8 s and A3 clips.
struct RippleFixture {
    std::unique_ptr<EditorModel> model;
    Uuid first, second, third;
};
RippleFixture rippleSetup();
// `spans` and `qShapeOK` of the model's project.
std::string spans(const EditorModel& model);
bool qShapeOK(const EditorModel& model);

// Copies `name` of the media folder to `path` (which may hold "/") in the
// linked-folder test folder; failures are silent, as a missing copy shows
// later in the caller's check.
void put(const QString& mediaDir, const QString& testFolder, const QString& name, const QString& path);

// Imports the files into the model and waits for the assets it added: empty
// for an empty list at once, and for an import that did not end in 300 s.
std::vector<MediaAsset> importWait(EditorModel& model, const QStringList& paths, bool offerMatch);
// Waits while the model imports: 100 polls of 100 ms at most.
void settle(EditorModel& model);

// Sets the held-media folder for the checks of media received from other
// apps and puts it back to none when it goes, on every path.
class HeldFolderScope {
public:
    explicit HeldFolderScope(const QString& folder);
    ~HeldFolderScope();
    HeldFolderScope(const HeldFolderScope&) = delete;
    HeldFolderScope& operator=(const HeldFolderScope&) = delete;
};

}  // namespace diagnostics
}  // namespace qf
