#pragma once

// Short names for the values the edit rules take and return, for code that
// calls them. The result records themselves are nested in Project
// (Project::TimeSpan, Project::ClosedRange, …), so project.h stays the one
// header a caller needs.

#include <map>
#include <set>

#include "model/project.h"
#include "platform/core/uuid.h"

namespace qf {

// A set of clip, track or asset ids.
using UuidSet = std::set<Uuid>;

// A proposed change to several clips: clip id → the clip's whole new version.
using ClipChanges = std::map<Uuid, Clip>;

}  // namespace qf
