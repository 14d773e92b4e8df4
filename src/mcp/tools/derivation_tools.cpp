// Freeze frames, reversal, unlinking and copies of clips, each one edit.

#include "mcp/tools/derivation_tools.h"

#include <algorithm>
#include <map>

#include "editor/library_upkeep.h"
#include "media/media_store.h"
#include "mcp/tools/clip_edits.h"
#include "model/clip_derivation.h"

namespace qf::MCPTools {
namespace {

constexpr double kDefaultHold = 2;
// The frame of a reversed clip is counted from the file's end, this far inside it.
constexpr double kReversedInset = 0.001;

std::vector<Uuid> listed(const std::set<Uuid>& ids) { return {ids.begin(), ids.end()}; }

}  // namespace

void freezeFrame(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project project = call->now();
        const Clip clip = clipArg(call->arguments, project);
        if (clip.kind != ClipKind::video || clip.isFreeze())
            throw MCPToolError{"Freeze frames are made from a video clip."};
        const double at = project.snapFrame(secondsValue(call->arguments, "at").value_or(clip.start + clip.duration * 0.5));
        if (!(clip.start < at && at < clip.end()))
            throw MCPToolError{"at has to be inside the clip (" + threeText(clip.start) + "\u2026" +
                               threeText(clip.end()) + ")."};
        const double hold = std::max(1 / project.fps, secondsValue(call->arguments, "seconds").value_or(kDefaultHold));
        double time = clip.sourceTime(at);
        if (clip.playsBackwards()) {
            if (const auto asset = project.asset(clip.assetID))
                time = std::max(0.0, asset->duration - time - kReversedInset);
        }
        Clip freeze = freezeClip(clip, at, hold, time);
        const Uuid freezeID = freeze.id;
        const Uuid clipID = clip.id;
        const auto body = [clipID, freeze](Project& p) { holdFrame(p, clipID, freeze); };
        performThenList({MagicEdit::change(clip.id, "Freeze", body)}, call, {freezeID});
        return nullptr;
    });
}

void reverseClip(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project project = call->now();
        const Clip clip = clipArg(call->arguments, project);
        if (!clip.playsSource() || clip.reversedFrom)
            throw MCPToolError{"Only video and sound from a file can be reversed."};
        const std::set<Uuid> ids = project.unlocked(project.linked({clip.id}));
        const bool backwards = !clip.playsBackwards();
        if (backwards && call->model) {
            // The reversed sound renders in the background; the reply does not wait for it.
            MediaStore& media = call->model->library().media();
            for (const Clip& c : project.clips)
                if (ids.contains(c.id) && c.kind == ClipKind::audio && c.assetID)
                    media.prepareReversedAudio(*c.assetID);
        }
        const std::string label = clip.playsBackwards() ? "Forwards" : "Reverse";
        const auto body = [ids, backwards](Project& p) { reverseClips(p, ids, backwards); };
        performThenList({MagicEdit::change(clip.id, label, body)}, call, listed(ids));
        return nullptr;
    });
}

void detachAudio(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project project = call->now();
        const Clip clip = clipArg(call->arguments, project);
        if (!clip.linkID) throw MCPToolError{"That clip isn't linked to anything."};
        const std::set<Uuid> ids = project.linked({clip.id});
        performThenList({MagicEdit::change(clip.id, "Detach", [ids](Project& p) { p.unlink(ids); })}, call,
                        listed(ids));
        return nullptr;
    });
}

void duplicateClip(const CallPtr& call) {
    call->run([&]() -> Json {
        const Project project = call->now();
        const Clip clip = clipArg(call->arguments, project);
        // Copies land on their originals' tracks, so partners on locked tracks stay behind.
        const std::set<Uuid> members = project.unlocked(project.linked({clip.id}));
        std::vector<Clip> group;
        for (const Clip& c : project.clips)
            if (members.contains(c.id)) group.push_back(c);
        double first = clip.start, last = clip.end();
        if (!group.empty()) {
            first = std::min_element(group.begin(), group.end(), [](const Clip& a, const Clip& b) {
                        return a.start < b.start;
                    })->start;
            last = std::max_element(group.begin(), group.end(), [](const Clip& a, const Clip& b) {
                       return a.end() < b.end();
                   })->end();
        }
        const double newStart = project.snapFrame(std::max(0.0, secondsValue(call->arguments, "start").value_or(last)));
        std::map<Uuid, Uuid> links;
        std::vector<Clip> copies;
        std::vector<Uuid> ids;
        for (const Clip& c : group) {
            Clip copy = c;
            copy.id = Uuid::random();
            if (c.linkID) {
                const auto [it, added] = links.try_emplace(*c.linkID, Uuid{});
                if (added) it->second = Uuid::random();
                copy.linkID = it->second;
            }
            copy.start = newStart + (c.start - first);
            ids.push_back(copy.id);
            copies.push_back(std::move(copy));
        }
        performThenList({MagicEdit::place(std::move(copies), clip.assetID)}, call, std::move(ids));
        return nullptr;
    });
}

}  // namespace qf::MCPTools
