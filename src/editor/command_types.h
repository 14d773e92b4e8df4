#pragma once

// Values the editing commands hand out: the span a ripple trim would remove,
// and the process-wide clipboard that copy and paste share across tabs.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "model/clip.h"
#include "model/media_asset.h"
#include "platform/core/uuid.h"

namespace qf {

class EditorModel;

struct RippleTrimRange {
    double from = 0;
    double to = 0;
    std::set<Uuid> tracks;  // unlocked tracks only
    friend bool operator==(const RippleTrimRange&, const RippleTrimRange&) = default;
};

// The clipboard is one for the whole process, shared by every tab; it lives
// in memory only.
struct EditorClipboard {
    std::vector<Clip> clips;                // starts relative to the earliest, 0
    std::vector<MediaAsset> assets;         // the media the clips use
    std::map<Uuid, int> trackIndex;         // clip id → position of its track in its kind's list
    std::weak_ptr<const void> sourceAlive;  // the model copied from, while it lives
    const EditorModel* source = nullptr;
    bool isFrom(const EditorModel& model) const { return !sourceAlive.expired() && source == &model; }
};

}  // namespace qf
