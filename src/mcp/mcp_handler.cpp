/*
 * Turns one JSON-RPC message into one answer passed to `done`. Housekeeping methods are answered
 * from the message alone; a tools/call first settles which draft and editor model it works on,
 * then goes to the tool table with a callback that wraps the outcome. For a draft with a thinking
 * overlay up, the same path also drives the Magic show: an activity text before the tool runs, and
 * its end and a redrawn plan after it. The show is reached through one shared set of hooks, looked
 * up again when the tool finishes, since that may be after handle() has returned.
 */
#include "mcp/mcp_handler.h"

#include <array>
#include <cstdio>
#include <set>

#include <QCoreApplication>
#include <QString>

#include "editor/editor_model.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "magic/mcp_draft.h"
#include "mcp/mcp_server.h"
#include "mcp/text_units.h"
#include "mcp/tool_table.h"
#include "model/project.h"

namespace qf::MCPHandler {
namespace {

using Json = nlohmann::json;

// The default version must stay in this list: handshake() answers with it unchecked whenever the
// client asks for something not listed here.
constexpr std::array kSupportedVersions = {"2025-06-18", "2025-03-26", "2024-11-05"};

// Sent to the client in the initialize answer. It refers to tools by name, so a renamed tool has
// to be renamed here as well.
const char* const kInstructions =
    "Quillframe is a video editor. Times are in seconds. Video tracks are V1, V2, \u2026 (V1 is the bottom; "
    "higher tracks cover lower ones) and audio tracks are A1, A2, \u2026. A video with sound is placed as a "
    "linked pair: moving, trimming or deleting either moves both. Placing, moving or trimming a clip, title or "
    "solid over another on the same track overwrites what's underneath, as on the timeline. Start with "
    "get_project and list_media; analyze_media finds a clip's best moments or a song's beats; look_at_media "
    "shows you a clip or photo, and get_frame shows you the cut; search_media finds shots by what they show or "
    "what's said. After looking at a clip, save what you saw with note_media; list_media gives those notes back "
    "next time, so trust a clip's notes and look again only for an exact frame. Each edit is shown to the person "
    "with your own cursor and can be undone with history. auto_edit builds a whole cut on its own, and export "
    "delivers it to a file (vertical, square or portrait too, at a loudness target).";

// Edit tools after which a Magic run's thinking overlay redraws its ghost clips.
const std::set<std::string> kEditTools = {
    "add_clip", "add_title", "move_clip", "trim_clip", "split_clip", "delete_clips", "set_speed",
    "set_speed_ramp", "set_captions", "set_grade", "set_audio", "set_transition", "set_sequence", "add_track",
    "history", "download_media", "set_marker", "delete_markers", "set_in_out", "set_transform",
    "set_title_style", "freeze_frame", "reverse_clip", "detach_audio", "duplicate_clip", "set_track",
    "add_solid", "set_solid_color"};

// The contains() test must come first, because operator[] on a const Json is undefined for a key
// that is not there. A message without an id is answered with a null id.
Json idOf(const Json& message) { return message.contains("id") ? message["id"] : Json(nullptr); }

// A missing or non-string method becomes an empty string, which matches no method and so ends as
// "Method not found" rather than as an exception from get().
std::string methodOf(const Json& message) {
    const auto it = message.find("method");
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json paramsOf(const Json& message) {
    const auto it = message.find("params");
    return it != message.end() && it->is_object() ? *it : Json::object();
}

// Longer than `keep` + 1 characters: the first `keep` and an ellipsis.
std::string shortened(const std::string& text, int keep) {
    const QStringList g = graphemes(QString::fromStdString(text));
    // With keep = 23, a text of 24 characters is returned whole, while one of 25 becomes 23 plus
    // the ellipsis. Either way the result has at most 24, so an ellipsis never stands in for a
    // single character.
    if (g.size() <= keep + 1) return text;
    return (g.mid(0, keep).join(QString()) + QChar(0x2026)).toStdString();
}

std::string withoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::optional<Uuid> uuidArgument(const Json& args, const char* key) {
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return Uuid::parse(it->get<std::string>());
}

// Gives nothing when the id is absent, is not a string, or names no asset of this project;
// describe() then uses its phrase without a name.
std::optional<std::string> assetLabel(const Json& args, const Project& project) {
    const auto id = uuidArgument(args, "asset_id");
    if (!id) return std::nullopt;
    const auto asset = project.asset(*id);
    if (!asset) return std::nullopt;
    return shortened(withoutExtension(asset->name), 23);
}

std::optional<std::string> clipLabel(const Json& args, const Project& project) {
    const auto id = uuidArgument(args, "clip_id");
    if (!id) return std::nullopt;
    const auto clip = project.clip(*id);
    if (!clip) return std::nullopt;
    std::string label;
    if (clip->kind == ClipKind::solid) {
        label = "Solid";
    } else if (clip->kind == ClipKind::text) {
        label = clip->text.string;
        // Titles can span several lines, but the activity text is one phrase, so line breaks
        // become spaces.
        for (char& c : label)
            if (c == '\n') c = ' ';
        if (label.empty()) label = "Text";
    } else {
        // A clip can outlast its asset in the project, so a failed lookup still gives a label
        // here, unlike an unknown clip id, which gives none.
        const auto asset = project.asset(clip->assetID);
        label = asset ? asset->name : "Missing";
    }
    return shortened(withoutExtension(label), 23);
}

std::optional<std::string> quotedLabel(const Json& args, const char* key) {
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    const QString trimmed = QString::fromStdString(it->get<std::string>()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // The limit is 21 here against 23 for names: at most 22 characters plus the two quotation
    // marks make the same 24.
    return "\u201C" + shortened(trimmed.toStdString(), 21) + "\u201D";
}

std::string joined(const std::string& phrase, const std::optional<std::string>& label) {
    return label ? phrase + " " + *label : phrase;
}

bool magicFlag() {
    // QCoreApplication::arguments() needs an application object, so without one the flag counts as
    // not given.
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return args.contains(QStringLiteral("--magic-ai"));
}

}  // namespace

namespace {
// The shared Magic status and the thinking overlay of the run in progress.
MagicShowHooks standardHooks() {
    // Each overlay hook asks for the current overlay when it is called and keeps no pointer, so an
    // overlay that closes while a tool runs turns the later hooks into no-ops.
    MagicShowHooks hooks;
    hooks.thinkingShown = [] { return MagicThinking::current() != nullptr; };
    hooks.look = [] {
        if (MagicThinking* overlay = MagicThinking::current()) overlay->look();
    };
    hooks.focus = [](const Uuid& asset) {
        if (MagicThinking* overlay = MagicThinking::current()) overlay->focus(asset);
    };
    hooks.advanceToThinking = [] {
        if (MagicThinking* overlay = MagicThinking::current()) overlay->advance(MagicThinking::Stage::thinking);
    };
    hooks.plan = [](const Project& project) {
        if (MagicThinking* overlay = MagicThinking::current()) overlay->plan(project);
    };
    hooks.postActivity = [](const std::optional<std::string>& text) {
        // A tool without a text of its own still replaces the previous one.
        MagicState& state = MagicState::shared();
        // The new id is stored in the shared state and also returned, so that the finishActivity
        // call made later names this activity and not one posted since.
        const int id = ++state.activityID;
        state.setActivity(text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt);
        return id;
    };
    hooks.finishActivity = [](int id) { MagicState::shared().finish(id); };
    return hooks;
}
}  // namespace

// Returns a reference to the one shared instance, so a caller that assigns to a hook changes it
// for all later calls, including tools already running that have yet to finish.
MagicShowHooks& magicShow() {
    static MagicShowHooks hooks = standardHooks();
    return hooks;
}

Json result(const Json& id, Json result) {
    // nlohmann::json reads a braced list as an object only if every element is a pair starting
    // with a string; otherwise it becomes an array. Keep that shape when adding members here or in
    // the answers below.
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

std::optional<Json> handshake(const Json& message) {
    const std::string method = methodOf(message);
    const Json id = idOf(message);
    if (method == "initialize") {
        const Json params = paramsOf(message);
        // A client asking for "2025-03-26" gets it back. One asking for an unlisted version, or
        // sending none, gets the default and must decide for itself whether to go on.
        std::string version = kDefaultProtocolVersion;
        if (const auto it = params.find("protocolVersion"); it != params.end() && it->is_string()) {
            const std::string asked = it->get<std::string>();
            for (const char* v : kSupportedVersions)
                if (asked == v) version = asked;
        }
        return result(id, {{"protocolVersion", version},
                           {"capabilities", {{"tools", {{"listChanged", false}}}}},
                           {"serverInfo", {{"name", "quillframe"}, {"title", "Quillframe"}, {"version", "1.0"}}},
                           {"instructions", kInstructions}});
    }
    if (method == "ping") return result(id, Json::object());
    if (method == "tools/list") return result(id, {{"tools", MCPTools::definitions()}});
    if (method == "resources/list") return result(id, {{"resources", Json::array()}});
    if (method == "resources/templates/list") return result(id, {{"resourceTemplates", Json::array()}});
    if (method == "prompts/list") return result(id, {{"prompts", Json::array()}});
    return std::nullopt;
}

void handle(const Json& message, const std::optional<MCPClient>& client, const std::optional<std::string>& draftToken,
            EditorModel* liveModel, std::function<void(Json)> done, std::function<void(Json)> notify) {
    // Comes before any look at the draft or the model, so initialize, ping and the lists are
    // answered even when the draft is closed or no editor model exists yet.
    if (auto answer = handshake(message)) {
        done(std::move(*answer));
        return;
    }
    const Json id = idOf(message);
    if (methodOf(message) != "tools/call") {
        done(MCPServer::error(id, -32601, "Method not found"));
        return;
    }
    const Json params = paramsOf(message);
    const std::string name = params.contains("name") && params["name"].is_string() ? params["name"].get<std::string>() : "";
    const Json arguments =
        params.contains("arguments") && params["arguments"].is_object() ? params["arguments"] : Json::object();

    if (magicFlag()) {
        std::fprintf(stderr, "MCP CALL %s %s from %s\n", name.c_str(), draftToken ? "draft" : "live",
                     client ? client->name.c_str() : "?");
    }

    // Holding the shared pointer here, and in the callback below, keeps the draft alive if it is
    // closed while the tool is still running.
    std::shared_ptr<MCPDraft> draft;
    EditorModel* model = liveModel;
    if (draftToken) {
        draft = MCPDraft::find(*draftToken);
        if (!draft) {
            // Sent as a tool result marked as failed, not as a JSON-RPC error, so the text reaches
            // the agent as the outcome of its call.
            done(result(id, MCPTools::failure("This Magic edit was stopped or has finished. Stop now.")));
            return;
        }
        if (draft->model()) model = draft->model();
    }
    if (!model) {
        done(result(id, MCPTools::failure("Quillframe isn't ready yet.")));
        return;
    }

    MagicShowHooks& show = magicShow();
    // Decided once for the whole call and captured by the callback. Without a draft it is false,
    // so live calls never touch the show.
    const bool overlay = draft && show.thinkingShown && show.thinkingShown();
    std::optional<int> activity;
    if (overlay) {
        if (name == "look_at_media" || name == "analyze_media") {
            if (const auto asset = uuidArgument(arguments, "asset_id"); asset && show.focus) show.focus(*asset);
        } else if (name == "list_media" || name == "get_project" || name == "list_looks") {
            if (show.look) show.look();
        } else if (name == "get_frame") {
            if (show.advanceToThinking) show.advanceToThinking();
        }
        // The text is made before the tool runs, while a clip the tool is about to change can
        // still be found in the project. It is posted even when describe() has none, which
        // replaces the previous tool's text.
        if (show.postActivity) activity = show.postActivity(describe(name, arguments, model->project()));
    }

    // The table gets a pointer into this local copy, which is valid only until handle() returns.
    const std::optional<MCPClient> who = client;
    MCPTools::Progress progress;
    // Progress stays empty unless the caller can send notifications and the request has a string
    // or integer token. The token is copied into the lambda and echoed unchanged, which is how the
    // client matches a message to its request.
    if (const auto meta = params.find("_meta"); notify && meta != params.end() && meta->is_object())
        if (const auto token = meta->find("progressToken");
            token != meta->end() && (token->is_string() || token->is_number_integer()))
            progress = [token = *token, notify](double value, const std::string& text) {
                notify({{"jsonrpc", "2.0"},
                        {"method", "notifications/progress"},
                        {"params", {{"progressToken", token}, {"progress", value}, {"message", text}}}});
            };
    // Has to be a named object: an unnamed temporary would be destroyed at the end of this
    // statement, before call() starts.
    const MCPTools::ProgressScope reporting(std::move(progress));
    MCPTools::table().call(
        name, arguments, model, who ? &*who : nullptr, draft.get(),
        [id, name, draft, overlay, activity, done = std::move(done)](MCPToolOutcome outcome) {
            Json answer = outcome.failure ? MCPTools::failure(*outcome.failure)
                                          : Json{{"content", std::move(outcome.content)}, {"isError", false}};
            MagicShowHooks& hooks = magicShow();
            if (activity && hooks.finishActivity) hooks.finishActivity(*activity);
            // Runs after a failed edit tool too, since the outcome is not tested. The show is
            // brought up to date before `done`, so it is current by the time the answer goes out.
            if (overlay && kEditTools.count(name) && hooks.plan) hooks.plan(draft->project());
            done(result(id, std::move(answer)));
        });
}

// Tries the three tables first, then the tools whose phrase needs special wording. For example,
// trim_clip on a clip of "Beach.mov" gives "trimming Beach", and just "trimming" if the clip is
// unknown.
std::optional<std::string> describe(const std::string& tool, const Json& args, const Project& project) {
    const Json a = args.is_object() ? args : Json::object();
    static const std::map<std::string, std::string> plain = {
        {"list_media", "going through the media"},  {"get_project", "reading the timeline"},
        {"list_looks", "browsing looks"},           {"add_solid", "adding a solid"},
        {"delete_clips", "removing clips"},         {"set_transition", "adding a transition"},
        {"set_title_style", "styling the title"},   {"set_sequence", "setting up the sequence"},
        {"add_track", "arranging tracks"},          {"set_track", "arranging tracks"},
        {"set_marker", "marking moments"},          {"delete_markers", "marking moments"},
        {"set_in_out", "setting the in and out"},   {"history", "undoing a step"}};
    static const std::map<std::string, std::string> onAsset = {
        {"look_at_media", "looking at"}, {"note_media", "taking notes on"}, {"analyze_media", "studying"},
        {"get_transcript", "reading what\u2019s said in"}, {"add_clip", "placing"}};
    static const std::map<std::string, std::string> onClip = {
        {"move_clip", "moving"},          {"trim_clip", "trimming"},
        {"split_clip", "splitting"},      {"duplicate_clip", "duplicating"},
        {"set_speed", "changing the speed of"}, {"set_speed_ramp", "changing the speed of"},
        {"reverse_clip", "reversing"},    {"freeze_frame", "freezing a frame of"},
        {"set_grade", "grading"},         {"set_audio", "mixing"},
        {"detach_audio", "detaching the sound of"}, {"set_transform", "framing"}};

    if (const auto it = plain.find(tool); it != plain.end()) return it->second;
    if (const auto it = onAsset.find(tool); it != onAsset.end()) return joined(it->second, assetLabel(a, project));
    if (const auto it = onClip.find(tool); it != onClip.end()) return joined(it->second, clipLabel(a, project));
    if (tool == "get_frame") {
        const auto label = assetLabel(a, project);
        return label ? "checking a frame of " + *label : std::string("checking a frame");
    }
    if (tool == "search_media") {
        // Spoken words win over what is shown. A blank "said" counts as absent, so the search
        // falls back to "shows" and then to "a shot".
        auto label = quotedLabel(a, "said");
        if (!label) label = quotedLabel(a, "shows");
        return "searching for " + label.value_or("a shot");
    }
    if (tool == "add_title") return joined("adding the title", quotedLabel(a, "text"));
    if (tool == "download_media") return joined("downloading", quotedLabel(a, "name"));
    // Tools in none of the branches, such as set_captions, end here; handle() still posts an
    // activity for them, with no text.
    return std::nullopt;
}

}  // namespace qf::MCPHandler
