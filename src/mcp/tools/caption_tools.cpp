// Captions set by an agent. Captioning clips first waits (a while, per file)
// for their speech to be transcribed, so the reply already shows the words.

#include "mcp/tools/caption_tools.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "editor/library_upkeep.h"
#include "media/media_store.h"
#include "mcp/tools/clip_edits.h"
#include "model/caption_targets.h"
#include "render/composition/caption_layout.h"
#include "speech/transcripts.h"

namespace qf::MCPTools {
namespace {

constexpr double kTranscriptWait = 90;
constexpr std::size_t kListedCaptions = 60;
// An edit time this far outside a caption still finds it.
constexpr double kEditReach = 0.5;

std::vector<CaptionBlock> blocksOf(const Project& project, MediaStore& media, Transcripts& transcripts) {
    return CaptionLayout::blocks(project, [&](const MediaAsset& asset) -> std::optional<Transcript> {
        const auto sound = media.soundURL(asset.id);
        if (!sound) return std::nullopt;
        return transcripts.transcript(*sound);
    });
}

// The caption an edit at `at` means: the one showing then, else the nearest
// within half a second of its ends.
const CaptionBlock* captionAt(const std::vector<CaptionBlock>& blocks, double at) {
    for (const CaptionBlock& b : blocks)
        if (b.start <= at && at < b.end) return &b;
    const CaptionBlock* nearest = nullptr;
    double best = 0;
    for (const CaptionBlock& b : blocks) {
        const double distance = std::abs((b.start + b.end) / 2 - at);
        if (!nearest || distance < best) {
            nearest = &b;
            best = distance;
        }
    }
    if (nearest && nearest->start - kEditReach <= at && at < nearest->end + kEditReach) return nearest;
    return nullptr;
}

std::string twoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

struct CaptionRequest {
    Project snapshot;
    std::set<Uuid> targets;
};

void answerWithCaptions(const CallPtr& call) {
    if (!call->model) {
        call->answer(json({{"captions", nullptr}}));
        return;
    }
    call->answer(json({{"captions", captionsJSON(call->now(), call->model->library().media(), *call->transcripts)}}));
}

// The clip the edit is shown on: one of the targets, none without any.
std::optional<Uuid> shownOn(const std::set<Uuid>& targets) {
    return targets.empty() ? std::nullopt : std::optional<Uuid>(*targets.begin());
}

// Works out the fixes on the project as captioned, then makes the one edit.
void finishCaptions(const CallPtr& call, const CaptionRequest& request) {
    call->run([&]() -> Json {
        const Json& a = call->arguments;
        Project captioned = request.snapshot;
        addCaptions(captioned, request.targets);
        std::vector<std::pair<CaptionBlock, std::string>> fixes;
        const auto edit = a.find("edit");
        if (edit != a.end() && edit->is_array() &&
            std::all_of(edit->begin(), edit->end(), [](const Json& e) { return e.is_object(); })) {
            std::optional<std::vector<CaptionBlock>> blocks;
            for (const Json& e : *edit) {
                const auto at = secondsValue(e, "at");
                const auto text = stringValue(e, "text");
                if (!at || !text) throw MCPToolError{"Each edit needs at (timeline seconds) and text."};
                if (!blocks) {
                    blocks = call->model ? blocksOf(captioned, call->model->library().media(), *call->transcripts)
                                         : std::vector<CaptionBlock>{};
                }
                const CaptionBlock* block = captionAt(*blocks, *at);
                if (!block) throw MCPToolError{"No caption at " + twoDecimals(*at) + "s."};
                fixes.emplace_back(*block, *text);
            }
        }
        std::optional<double> size = number(a, "size"), position = number(a, "position");
        if (size) size = std::clamp(*size, 28.0, 140.0);
        if (position) position = std::clamp(*position, 0.1, 0.95);
        const auto highlight = boolValue(a, "highlight");
        const auto hidden = boolValue(a, "hidden");
        const std::set<Uuid> targets = request.targets;
        const auto body = [=](Project& p) {
            addCaptions(p, targets);
            if (p.captions) {
                if (size) p.captions->style.size = *size;
                if (position) p.captions->style.y = *position;
                if (highlight) p.captions->style.highlight = *highlight;
                if (hidden) p.captions->hidden = *hidden;
            }
            for (const auto& [block, text] : fixes)
                if (block.assetID) setCaptionText(p, *block.assetID, block.covered(), text);
        };
        perform({MagicEdit::change(shownOn(targets), "Captions", body)}, call, [call] { answerWithCaptions(call); });
        return nullptr;
    });
}

// Waits, one file after another, for the speech of the targets' files.
void waitForSpeech(const CallPtr& call, std::shared_ptr<std::vector<std::string>> files, std::size_t next,
                   CaptionRequest request) {
    if (next >= files->size()) {
        finishCaptions(call, request);
        return;
    }
    const std::string path = (*files)[next];
    call->transcripts->ready(path, kTranscriptWait, call->context,
                             [call, files, next, request](std::optional<Transcript>) {
                                 waitForSpeech(call, files, next + 1, request);
                             });
}

}  // namespace

Json captionsJSON(const Project& project, MediaStore& media, Transcripts& transcripts) {
    if (!project.captions) return nullptr;
    Json ids = Json::array();
    for (const Clip& clip : captionedClips(project)) ids.push_back(clip.id.toString());
    const std::vector<CaptionBlock> blocks = blocksOf(project, media, transcripts);
    Json listed = Json::array();
    for (std::size_t i = 0; i < blocks.size() && i < kListedCaptions; ++i)
        listed.push_back({{"start", three(blocks[i].start)}, {"end", three(blocks[i].end)}, {"text", blocks[i].text()}});
    const CaptionStyle& style = project.captions->style;
    return {{"hidden", project.captions->hidden},
            {"size", style.size},
            {"position", style.y},
            {"highlight", style.highlight},
            {"clip_ids", ids},
            {"count", blocks.size()},
            {"captions", listed}};
}

void setCaptions(const CallPtr& call) {
    call->run([&]() -> Json {
        const Json& a = call->arguments;
        const Project project = call->now();
        const auto list = a.find("clip_ids");
        const std::vector<Uuid> idsGiven = idList(list == a.end() ? nullptr : &*list);
        const bool heldStrings = list != a.end() && list->is_array() &&
                                 std::any_of(list->begin(), list->end(), [](const Json& v) { return v.is_string(); });
        if (heldStrings && idsGiven.empty()) throw MCPToolError{"clip_ids aren't clip ids from get_project."};
        const std::set<Uuid> requested(idsGiven.begin(), idsGiven.end());

        if (boolValue(a, "remove").value_or(false)) {
            const std::set<Uuid> targets = captionTargets(project, requested);
            const bool some = !requested.empty();
            const auto body = [some, targets](Project& p) {
                if (some)
                    removeCaptions(p, targets);
                else
                    removeCaptionTrack(p);
            };
            perform({MagicEdit::change(shownOn(targets), some ? "Remove captions" : "No captions", body)}, call,
                    [call] { answerWithCaptions(call); });
            return nullptr;
        }
        if (!Transcripts::available()) throw MCPToolError{Transcripts::kUnavailableText};

        std::set<Uuid> targets;
        if (!requested.empty())
            targets = captionTargets(project, requested);
        else if (!project.captions)
            targets = defaultCaptionTargets(project);
        targets = project.unlocked(targets);
        if (!requested.empty() && targets.empty()) throw MCPToolError{"Those clips have no sound to caption."};
        if (!project.captions && targets.empty())
            throw MCPToolError{"There's no one talking to caption: give clip_ids of clips with speech."};

        auto files = std::make_shared<std::vector<std::string>>();
        if (call->model) {
            MediaStore& media = call->model->library().media();
            for (const Clip& c : project.clips) {
                if (!targets.contains(c.id) || !c.assetID || !project.asset(c.assetID)) continue;
                if (const auto sound = media.soundURL(*c.assetID)) files->push_back(*sound);
            }
        }
        waitForSpeech(call, files, 0, CaptionRequest{project, targets});
        return nullptr;
    });
}

}  // namespace qf::MCPTools
