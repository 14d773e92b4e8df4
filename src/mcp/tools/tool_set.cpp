// The dispatch of "tools/call" and the reply builders every branch shares.

#include <charconv>
#include <map>

#include <QStringDecoder>

#include "editor/transport.h"
#include "magic/mcp_draft.h"
#include "mcp/json_text.h"
#include "mcp/tools/auto_edit_tool.h"
#include "mcp/tools/caption_tools.h"
#include "mcp/tools/derivation_tools.h"
#include "mcp/tools/intake_tools.h"
#include "mcp/tools/look_tools.h"
#include "mcp/tools/mcp_tools.h"
#include "mcp/tools/placement_tools.h"
#include "mcp/tools/project_tools.h"
#include "mcp/tools/sequence_tools.h"
#include "mcp/tools/sound_tools.h"
#include "mcp/tools/timing_tools.h"
#include "mcp/tools/title_tools.h"
#include "platform/core/json_coding.h"
#include "platform/core/serial_queue.h"
#include "speech/transcripts.h"

namespace qf::MCPTools {
namespace {

using Branch = void (*)(const CallPtr&);  // every tool has one

// The tools of the first dispatcher, in the order it compares names.
const std::vector<std::pair<std::string, Branch>>& firstBranches() {
    // Built once, at the first call, and returned by reference. A tool can be called only when its
    // name stands in this table or in `moreBranches`.
    static const std::vector<std::pair<std::string, Branch>> branches = {
        {"get_project", getProject},
        {"list_media", listMedia},
        {"list_looks", listLooks},
        {"import_media", importMedia},
        {"download_media", downloadMedia},
        {"analyze_media", analyzeMedia},
        {"get_transcript", getTranscript},
        {"look_at_media", lookAtMedia},
        {"note_media", noteMedia},
        {"get_frame", getFrame},
        {"add_clip", addClip},
        {"add_title", addTitle},
        {"move_clip", moveClip},
        {"trim_clip", trimClip},
        {"set_speed", setSpeed},
        {"set_captions", setCaptions},
        {"set_speed_ramp", setSpeedRamp},
        {"split_clip", splitClip},
        {"delete_clips", deleteClips},
        {"set_grade", setGrade},
        {"set_audio", setAudio},
        {"set_transition", setTransition},
        {"add_track", addTrack},
        {"set_sequence", setSequence},
        {"playback", playback},
        {"history", history},
        {"auto_edit", autoEdit},
        {"save_project", saveProject}
    };
    return branches;
}

// The tools of the second dispatcher, in its order.
const std::vector<std::pair<std::string, Branch>>& moreBranches() {
    static const std::vector<std::pair<std::string, Branch>> branches = {
        {"export", exportCut},
        {"export_status", exportStatus},
        {"search_media", searchMedia},
        {"set_marker", setMarker},
        {"delete_markers", deleteMarkers},
        {"set_in_out", setInOut},
        {"set_effects", setEffects},
        {"set_transform", setTransform},
        {"set_title_style", setTitleStyle},
        {"freeze_frame", freezeFrame},
        {"reverse_clip", reverseClip},
        {"detach_audio", detachAudio},
        {"duplicate_clip", duplicateClip},
        {"set_track", setTrack},
        {"add_solid", addSolid},
        {"set_solid_color", setSolidColor}
    };
    return branches;
}

// A plain scan in table order, where the first equal name wins. Names must match exactly,
// including case.
std::optional<Branch> lookUp(const std::vector<std::pair<std::string, Branch>>& branches, const std::string& name) {
    for (const auto& [tool, branch] : branches)
        if (tool == name) return branch;
    return std::nullopt;
}

bool isUtf8(const std::string& text) {
    // Stateless, so a character cut off at the end of the text counts as an error at once and is
    // not kept back for a next piece.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens when the result is turned into a QString, so `hasError` means
    // something only after this line, even though the text itself is not used.
    const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

}  // namespace

// ---- Call ----------------------------------------------------------------------------------

Project Call::now() const {
    // The draft goes before the model, so during a Magic run the tools see that run's own edits.
    // Without either, the answer is an empty project. The result is a value, so a branch should
    // ask again after it has changed something.
    if (draft) return draft->project();
    return model ? model->project() : Project{};
}

double Call::playhead() const {
    // Same precedence as in `now`, so that the project and the playhead a branch reads belong
    // together.
    if (draft) return draft->playhead;
    return model ? model->transport().playhead() : 0;
}

// Meant to be called inside the body given to `run`, which turns the throw into a failed reply.
void Call::notInMagic() const {
    if (draft) throw MCPToolError{name + " isn't available while making a Magic edit."};
}

// Hands the outcome to `done` directly, as `fail` does. Nothing here counts replies, so a branch
// has to send just one of the two, once.
void Call::answer(Json items) const {
    MCPToolOutcome outcome;
    outcome.content = std::move(items);
    done(std::move(outcome));
}

void Call::fail(const std::string& message) const {
    MCPToolOutcome outcome;
    outcome.failure = message;
    done(std::move(outcome));
}

// Turns what a body returns or throws into the reply, so branches can throw MCPToolError from any
// depth. A null Json means that no reply is sent yet; an empty array is not null and is sent as an
// answer.
void Call::run(const std::function<Json()>& body) const {
    // Declared outside the try so that `answer` runs after it. Something thrown while replying is
    // then not mistaken for a failure of the body, which would send a second reply.
    Json items;
    try {
        items = body();
    } catch (const MCPToolError& error) {
        fail(error.message);
        return;
    } catch (const std::exception& error) {
        fail(error.what());
        return;
    }
    // A branch that waits for media work answers later itself.
    if (!items.is_null()) answer(std::move(items));
}

// ---- ToolSet -------------------------------------------------------------------------------

ToolSet::ToolSet(Transcripts* transcripts)
    : transcripts_(transcripts ? transcripts : &Transcripts::shared()), worker_(std::make_unique<SerialQueue>("quillframe.mcp-tools")), context_(std::make_unique<QObject>()) {}

// The worker goes first: its queued jobs run and join while the context that
// receives their results still exists (and drops them, as nobody waits).
ToolSet::~ToolSet() { worker_.reset(); }

// Gathers all that a branch needs in one shared Call, which work that answers later can keep alive
// by holding the pointer. The name is looked up before the model is tested, so an unknown tool is
// reported as such even while there is no model.
void ToolSet::call(const std::string& name, const Json& arguments, EditorModel* model, const MCPClient* client,
                   MCPDraft* draft, std::function<void(MCPToolOutcome)> done) {
    auto call = std::make_shared<Call>();
    call->name = name;
    // Anything but an object becomes an empty one, so the argument readers report missing keys,
    // not a wrong type.
    call->arguments = arguments.is_object() ? arguments : Json::object();
    call->model = model;
    if (client) call->client = *client;
    call->draft = draft;
    call->transcripts = transcripts_;
    // `worker` and `context` stay owned by this ToolSet, so a Call may use them only while the set
    // exists.
    call->worker = worker_.get();
    call->context = context_.get();
    call->done = std::move(done);
    call->progress = startingProgress();
    // A Magic run counts every call, also of names that are no tool.
    if (draft) draft->called(name);

    std::optional<Branch> branch = lookUp(firstBranches(), name);
    if (!branch) branch = lookUp(moreBranches(), name);
    if (!branch) {
        call->fail("No tool called " + name + ".");
        return;
    }
    if (!model) {
        call->fail("Quillframe isn't ready yet.");
        return;
    }
    // The Call stores this function, so capturing it by shared pointer would make it own itself
    // and never be freed. With the weak pointer, `build` runs the same branch again on the same
    // Call, or does nothing once the Call is gone.
    call->build = [weak = std::weak_ptr<Call>(call), run = *branch] {
        if (const auto again = weak.lock()) run(again);
    };
    (*branch)(call);
}

void installStandard() { install(std::make_shared<ToolSet>()); }

// ---- replies -------------------------------------------------------------------------------

Json text(const std::string& content) { return Json::array({{{"type", "text"}, {"text", content}}}); }

// The reply is one text item in every case: the written JSON, an empty text when `jsonText` gives
// none, or "{}" when the result is not valid UTF-8.
Json json(const Json& value) {
    const auto written = jsonText(value, {.pretty = true, .escapeSlashes = true});
    if (!written) return text("");
    return text(isUtf8(*written) ? *written : "{}");
}

// The bytes go out as base64 because a JSON string can't hold arbitrary binary data.
Json imageItem(const QByteArray& bytes, const char* mimeType) {
    return {{"type", "image"}, {"data", bytes.toBase64().toStdString()}, {"mimeType", mimeType}};
}

// Rounds by way of decimal text, which avoids the error that multiplying by 1000 could add:
// 1.23456 is written "1.235" and read back as 1.235. Infinities and NaN come back unchanged.
double three(double value) {
    if (!std::isfinite(value)) return value;
    char buf[512];  // room for the largest double written out in full
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    double back = value;
    std::from_chars(buf, written.ptr, back);
    // A small negative such as -0.0004 reads back as minus zero; this makes it a plain 0.
    return back == 0 ? 0.0 : back;
}

std::string threeText(double value) {
    char buf[512];  // room for the largest double written out in full
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    std::string s(buf, written.ptr);
    // Zeros go only when there is a point, so "100.000" becomes "100" and not "1", and "inf" or
    // "nan" is left alone. 2.5 is written "2.500" and ends as "2.5".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // -0.0001 is written "-0.000" and stripped to "-0", which is shown as "0".
    return s == "-0" ? "0" : s;
}

std::string roundTrip(double value) {
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, written.ptr);
    if (std::isfinite(value) && s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

}  // namespace qf::MCPTools
