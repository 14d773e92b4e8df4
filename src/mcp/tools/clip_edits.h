#pragma once

// Small pieces the clip-editing tools share: an edit that changes one clip by
// id, and the reply with the clips a call changed.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mcp/tools/mcp_tools.h"
#include "mcp/tools/perform.h"

namespace qf::MCPTools {

// Runs `change` on the clip with that id; a clip gone by the time the edit
// lands is left alone.
inline void changeClip(Project& p, const Uuid& id, const std::function<void(Clip&)>& change) {
    for (std::size_t i = 0; i < p.clips.size(); ++i) {
        if (p.clips[i].id != id) continue;
        change(p.clips.at(i));
        return;
    }
}

// A labelled change of one clip.
inline MagicEdit clipChange(const Uuid& id, std::string label, std::function<void(Clip&)> change) {
    return MagicEdit::change(id, std::move(label),
                             [id, change = std::move(change)](Project& p) { changeClip(p, id, change); });
}

// Performs the edits and answers with the views of `ids` over the project
// as it is once they are in.
inline void performThenList(std::vector<MagicEdit> edits, const CallPtr& call, std::vector<Uuid> ids) {
    perform(std::move(edits), call,
            [call, ids = std::move(ids)] { call->answer(json(clipsJSON(ids, call->now()))); });
}

}  // namespace qf::MCPTools
