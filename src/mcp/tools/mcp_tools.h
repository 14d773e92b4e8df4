#pragma once

// The tool set of the MCP server: the dispatch of "tools/call", the argument
// readers and the JSON views every tool answers with. It lists the catalogue
// of mcp/tool_table.h.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>

#include <nlohmann/json.hpp>

#include "editor/editor_model.h"
#include "magic/core/magic_edit.h"
#include "mcp/mcp_client.h"
#include "mcp/tool_table.h"
#include "model/project.h"
#include "model/transcript.h"

namespace qf {

class MCPDraft;
class MediaStore;
struct SceneTags;
class SerialQueue;
class Transcripts;

namespace MCPTools {

using Json = nlohmann::json;

// ---- the table ---------------------------------------------------------------------

// The table the app installs: runs every tool on the main thread. Media work
// (analyses, contact sheets) runs on the table's own worker, which is joined
// when the table goes.
class ToolSet final : public MCPToolTable {
public:
    // Transcripts come from `transcripts`, the shared store when none is given.
    explicit ToolSet(Transcripts* transcripts = nullptr);
    ~ToolSet() override;
    Json definitions() const override { return catalogue(); }
    void call(const std::string& name, const Json& arguments, EditorModel* model, const MCPClient* client,
              MCPDraft* draft, std::function<void(MCPToolOutcome)> done) override;

private:
    Transcripts* transcripts_;
    std::unique_ptr<SerialQueue> worker_;
    std::unique_ptr<QObject> context_;  // results of the worker come back through it
};

// Installs a ToolSet as the server's table.
void installStandard();

// ---- one call ------------------------------------------------------------------------

// What a tool branch is given. Everything runs on the main thread; a branch
// that waits keeps this alive through its shared pointer and answers once.
struct Call {
    std::string name;
    Json arguments;
    QPointer<EditorModel> model;
    std::optional<MCPClient> client;
    MCPDraft* draft = nullptr;  // the caller keeps the draft alive until the answer
    Transcripts* transcripts = nullptr;
    SerialQueue* worker = nullptr;
    QObject* context = nullptr;
    std::function<void(MCPToolOutcome)> done;
    // Reports that the call still works while it waits; empty when the
    // agent asked for no progress.
    MCPTools::Progress progress;
    // Runs the tool's branch again: its edits are built anew, in their turn,
    // when another change landed on the project after the branch read it.
    std::function<void()> build;
    mutable bool rebuilt = false;

    // "Agent" when the call came through no session.
    std::string who() const { return client ? client->name : std::string("Agent"); }
    // The project the call works on: the draft's during a Magic run.
    Project now() const;
    // The draft's playhead during a Magic run, else the editor's.
    double playhead() const;
    // Raises "<tool> isn't available while making a Magic edit." during a run.
    void notInMagic() const;

    void answer(Json items) const;
    void fail(const std::string& message) const;
    // Runs `body`, answering with its items or with the message it raised;
    // a body that returns null has arranged to answer later.
    void run(const std::function<Json()>& body) const;
};
using CallPtr = std::shared_ptr<const Call>;

// ---- replies ---------------------------------------------------------------------------

// A list of one text item.
Json text(const std::string& content);
// A list of one text item holding the value as pretty, key-sorted JSON with
// "/" escaped; "" when a number has no JSON form.
Json json(const Json& value);
// {"type": "image", "data": Base64, "mimeType": mime}
Json imageItem(const QByteArray& bytes, const char* mimeType);
// The value printed with three decimals and read back, so replies carry
// 12.346 rather than 12.3456 and 3 rather than 3.0.
double three(double value);
// The same number as text in its shortest form ("12.5", "3").
std::string threeText(double value);
// The shortest text that reads back as the same double, always with a
// decimal point ("3.0", "12.25").
std::string roundTrip(double value);

// ---- arguments --------------------------------------------------------------------------

// A JSON number (integer or fractional) as a double; none for anything else.
std::optional<double> numberValue(const Json* value);
std::optional<double> number(const Json& arguments, const std::string& key);
// A required number: raises "<key> is needed, in seconds." without one.
double numArg(const Json& arguments, const std::string& key);
// The furthest time in seconds an agent may name, backwards or forwards: 24
// hours. Frame arithmetic, the playhead and the viewer stay exact well past
// it; a time like 1e300 would leave them disagreeing.
inline constexpr double kFurthestTime = 86'400;
// A time or length in seconds: `number`, refused past the furthest time
// either way with "<key> is out of range: times go up to 24 hours (86400 s).".
std::optional<double> secondsValue(const Json& arguments, const std::string& key);
// A required one: `numArg`, refused the same way past the furthest time.
double secondsArg(const Json& arguments, const std::string& key);
// A JSON boolean; none for anything else.
std::optional<bool> boolValue(const Json& arguments, const std::string& key);
// A JSON string; none for anything else.
std::optional<std::string> stringValue(const Json& arguments, const std::string& key);
// The library item named by "asset_id": its id in either letter case, or its
// exact name; the first match in library order.
MediaAsset assetArg(const Json& arguments, const Project& project);
// The clip named by "clip_id", refused on a locked track.
Clip clipArg(const Json& arguments, const Project& project);
// The id of the track named "V2", " a1 " and so on, of the kind wanted.
Uuid trackArg(const std::string& name, const Project& project, TrackKind kind);
// A "#RRGGBB" colour (the "#" optional, either letter case); none when the
// value is absent or not a string.
std::optional<RGBA> colorArg(const Json* value);
// The ids of a list of strings, skipping strings that are no id; empty for
// anything but a list of strings.
std::vector<Uuid> idList(const Json* value);
// "V1", "A2", or "?" for no track of the project.
std::string trackName(const Uuid& id, const Project& project);
// "#RRGGBB", alpha left out.
std::string hex(const RGBA& color);
// The edit that appends a new track of that kind with that id.
MagicEdit addTrackEdit(TrackKind kind, const Uuid& id);

// ---- views -----------------------------------------------------------------------------

Json projectJSON(const Project& project, const std::string& title, double playhead);
Json clipJSON(const Clip& clip, const Project& project);
Json clipsJSON(const std::vector<Uuid>& ids, const Project& project);
// The base view of a library item.
Json assetJSON(const MediaAsset& asset);
// The library view: the base view plus what it shows, its notes and speech.
Json assetJSON(const MediaAsset& asset, MediaStore& media, Transcripts& transcripts,
               const std::set<std::string>& common);
Json transcriptJSON(const Transcript& transcript, const MediaAsset& asset, bool words);
// The scene keyword names carried by at least 60 % of the tagged items,
// once four or more items have tags.
std::set<std::string> commonTags(const Project& project, MediaStore& media);
// The pauses of a transcript: silences of 0.5 s or more before, between and
// after its talking spans, within a file of that length.
std::vector<Transcript::Span> pauses(const Transcript& transcript, double duration);

// ---- media look-ups shared by the tools ---------------------------------------------------

std::optional<SceneTags> sceneTags(MediaStore& media, const Uuid& asset);
std::optional<Transcript> transcriptOf(MediaStore& media, Transcripts& transcripts, const Uuid& asset);

// ---- tool branches ---------------------------------------------------------------------------

void getProject(const CallPtr& call);
void listMedia(const CallPtr& call);
void listLooks(const CallPtr& call);
void getTranscript(const CallPtr& call);
void analyzeMedia(const CallPtr& call);
void lookAtMedia(const CallPtr& call);
void getFrame(const CallPtr& call);
void searchMedia(const CallPtr& call);

}  // namespace MCPTools
}  // namespace qf
