// The tool calls of the agent-side checks, the reading of their replies, the
// clip predicates and the launcher probe.

#include "diagnostics/agent_side_checks.h"

#include <atomic>
#include <memory>

#include <QProcess>
#include <QStringDecoder>

#include "diagnostics/waits.h"
#include "magic/mcp_draft.h"
#include "mcp/tools/mcp_tools.h"
#include "platform/core/worker_pool.h"

namespace qf::diagnostics {

using nlohmann::json;

const char* const kInitializeLine =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","clientInfo":{"name":"claude-ai"}}})";

ToolReply readOutcome(const MCPToolOutcome& outcome) {
    if (outcome.failure) return {std::nullopt, outcome.failure};
    std::string text;
    if (outcome.content.is_array() && !outcome.content.empty()) {
        const json& first = outcome.content.front();
        if (first.is_object()) {
            const auto it = first.find("text");
            if (it != first.end() && it->is_string()) text = it->get<std::string>();
        }
    }
    // Only an object or an array counts as an answer; a sentence or a bare
    // value is read as no JSON at all.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return {};
    return {std::move(parsed), std::nullopt};
}

ToolReply call(EditorModel& model, const std::string& tool, const json& arguments, MCPDraft* draft, int timeoutMs) {
    const auto outcome = awaitAnswer<MCPToolOutcome>(
        [&](std::function<void(MCPToolOutcome)> done) {
            MCPTools::table().call(tool, arguments, &model, nullptr, draft, std::move(done));
        },
        timeoutMs);
    if (!outcome) return {std::nullopt, tool + " did not answer."};
    return readOutcome(*outcome);
}

std::optional<std::string> callTransform(EditorModel& model, const json& arguments) {
    return call(model, "set_transform", arguments).error;
}

namespace {

std::string idIn(const json& object) {
    const auto it = object.find("id");
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string firstId(const json& list) {
    if (list.empty() || !list.front().is_object()) return "";
    return idIn(list.front());
}

}  // namespace

std::string id(const std::optional<json>& reply) {
    if (!reply) return "";
    if (reply->is_array()) return firstId(*reply);
    if (!reply->is_object()) return "";
    const auto addedIt = reply->find("added");
    if (addedIt != reply->end() && addedIt->is_array()) return firstId(*addedIt);
    if (addedIt != reply->end() && addedIt->is_object()) return idIn(*addedIt);
    return idIn(*reply);
}

std::string added(const std::optional<json>& reply) {
    if (!reply || !reply->is_object()) return "";
    const auto it = reply->find("added");
    if (it == reply->end() || !it->is_array()) return "";
    return firstId(*it);
}

bool titleMatches(const std::optional<Clip>& clip) {
    if (!clip) return false;
    const TextStyle& t = clip->text;
    return t.string == "Hello" && t.size == 80 && t.color.r == 1 && t.color.g == 0 && t.x == 0.3 && !t.bold;
}

bool solidMatches(const std::optional<Clip>& clip) {
    return clip && clip->kind == ClipKind::solid && MCPTools::hex(clip->color) == "#445566";
}

std::string probeLauncher(const QString& script, int timeoutMs) {
    // The child blocks its thread while it is read, so it lives on a worker;
    // the main loop keeps serving, which the app's own server needs to answer
    // the launcher at all.
    struct Probe {
        std::atomic<bool> finished{false};
        std::string output;
    };
    auto probe = std::make_shared<Probe>();
    WorkerPool::shared().post([probe, script, timeoutMs] {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start("/bin/sh", {script});
        if (child.waitForStarted(10000)) {
            child.write(kInitializeLine);
            child.write("\n");
            child.closeWriteChannel();
            // Read to the end (the child closes its output when it exits), but
            // never past the bound: a launcher that hangs is killed.
            if (!child.waitForFinished(timeoutMs)) {
                child.kill();
                child.waitForFinished(5000);
            }
            const QByteArray bytes = child.readAllStandardOutput();
            QStringDecoder decode(QStringDecoder::Utf8);
            const QString text = decode(bytes);
            if (!decode.hasError()) probe->output = text.toStdString();
        }
        probe->finished = true;
    });
    waitUntil([&] { return probe->finished.load(); }, timeoutMs + 20000);
    return probe->finished ? probe->output : std::string();
}

DraftScope::~DraftScope() {
    if (draft_) draft_->close();
}

ToolProject toolProject(const SelfTestRun& run) {
    ToolProject out;
    std::vector<MediaAsset> videos;
    for (const MediaAsset& a : run.fixtures)
        if (a.kind == MediaKind::video) videos.push_back(a);
    out.project.assets = CowVector<MediaAsset>(videos);
    for (const MediaAsset& a : videos)
        if (a.hasAudio && a.duration >= 4.0) {
            out.testAsset = a;
            break;
        }
    return out;
}

}  // namespace qf::diagnostics
