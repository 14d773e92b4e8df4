#pragma once

// Helpers the edit rule files share. Not for callers outside src/model: they
// hand out pointers into a project's lists, valid only until the next change.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "model/id_table.h"
#include "model/project.h"

namespace qf::edit_support {

inline double endOf(const Clip& c) { return c.start + c.duration; }

// Position of the first clip with each id: lookups by id take the first match
// in stored order, so later duplicates are never reached.
IdMap<std::size_t> firstIndexById(const CowVector<Clip>& clips);

// The first clip with the id, scanning in stored order.
std::optional<std::size_t> firstIndexOf(const CowVector<Clip>& clips, const Uuid& id);

// Video tracks first, then audio, first match: the track lookup every rule uses.
const Track* findTrack(const Project& project, const Uuid& id);
bool trackExists(const Project& project, const Uuid& id);

const MediaAsset* findAsset(const Project& project, const std::optional<Uuid>& id);

// Ids of the tracks whose `locked` is on.
IdSet lockedTrackIds(const Project& project);

// carried(by:) as new starts: for each clip that rides along, its id, the
// position of the first clip with that id, and where it starts now; in id
// order. `idsDistinct`, when given, tells whether every clip id of the
// project is its own, so that the position is the clip's only one.
struct CarriedStart {
    Uuid id;
    std::size_t index;
    double start;
};
std::vector<CarriedStart> carriedStarts(const Project& project, const std::map<Uuid, Clip>& by,
                                        bool* idsDistinct = nullptr);

// Fades kept inside the clip: negative fades become 0, the fade-in fits the
// clip and the fade-out what the fade-in leaves.
void fitFades(Clip& clip);

}  // namespace qf::edit_support
