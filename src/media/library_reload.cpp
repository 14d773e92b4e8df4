// Reloading one asset whose file changed on disk: what was derived from the
// old file goes, then the file is imported again under the same id.

#include <set>

#include "media/media_store.h"

namespace qf {

void MediaStore::reload(const MediaAsset& asset, std::function<void(std::optional<MediaAsset>)> done) {
    // The source file and the file played (the same file, or a playable copy).
    std::set<std::string> paths{asset.path, asset.url()};
    if (forgetDerived_)
        for (const std::string& path : paths) forgetDerived_(path);
    cancelSoundJobs(asset.id);
    // The import forgets the old runtime and its caches only once it has a
    // new runtime to put in their place.
    importFile(asset.path, asset, [this, done](std::optional<MediaAsset> reopened) {
        if (reopened) notifyVisual();
        if (done) done(std::move(reopened));
    });
}

}  // namespace qf
