/*
 * Builds, from plain values alone, the strings and argument lists an agent program is started
 * with. The address made from a port and a draft token goes into Claude's inline JSON
 * configuration or into one of Codex's configuration overrides, so both programs reach the same
 * local server and the same draft. The agent kind picks the list, and a model or effort is added
 * only when it is not empty.
 */
#include "prompt/agent/agent_launch.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace qf {

QString AgentLaunch::serverAddress(int port) {
    return QStringLiteral("http://127.0.0.1:%1/mcp").arg(port);
}

// The token is appended as it is, so it must hold only characters that may stand unescaped in a
// query.
QString AgentLaunch::draftAddress(int port, const QString& token) {
    return serverAddress(port) + QStringLiteral("?draft=") + token;
}

QString AgentLaunch::claudeMcpConfig(const QString& draftAddress) {
    // ordered_json keeps keys in the order they are inserted, so the order of these assignments is
    // the order in the text.
    nlohmann::ordered_json server = nlohmann::ordered_json::object();
    server["type"] = "http";
    server["url"] = draftAddress.toStdString();
    nlohmann::ordered_json servers = nlohmann::ordered_json::object();
    // Claude builds its tool names from this key: the "mcp__quillframe" entries in claudeArguments
    // and the prefix readClaude strips must change with it.
    servers["quillframe"] = std::move(server);
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    config["mcpServers"] = std::move(servers);
    return QString::fromStdString(config.dump());
}

// Takes no work folder, unlike codexArguments: launch sets the child's working directory. The
// prompt is not in the list either, as it goes in through standard input.
QStringList AgentLaunch::claudeArguments(const QString& draftAddress, const QString& model, const QString& effort) {
    // The tools that write files or start other runs are barred here, on top
    // of the server refusing them for a draft.
    QStringList args{QStringLiteral("-p"),
                     QStringLiteral("--output-format"),
                     QStringLiteral("stream-json"),
                     QStringLiteral("--verbose"),
                     QStringLiteral("--no-session-persistence"),
                     QStringLiteral("--mcp-config"),
                     claudeMcpConfig(draftAddress),
                     QStringLiteral("--strict-mcp-config"),
                     QStringLiteral("--permission-mode"),
                     QStringLiteral("dontAsk"),
                     QStringLiteral("--tools"),
                     QStringLiteral("WebSearch,WebFetch"),
                     QStringLiteral("--allowedTools"),
                     QStringLiteral("mcp__quillframe"),
                     QStringLiteral("WebSearch"),
                     QStringLiteral("WebFetch"),
                     QStringLiteral("--disallowedTools"),
                     QStringLiteral("mcp__quillframe__auto_edit"),
                     QStringLiteral("mcp__quillframe__import_media"),
                     QStringLiteral("mcp__quillframe__save_project"),
                     QStringLiteral("mcp__quillframe__export")};
    // --disallowedTools takes words up to the next option, so a bare word added here would be read
    // as one more barred tool.
    if (!model.isEmpty()) args << QStringLiteral("--model") << model;
    if (!effort.isEmpty()) args << QStringLiteral("--effort") << effort;
    return args;
}

QStringList AgentLaunch::codexArguments(const QString& workFolder, const QString& draftAddress, const QString& model,
                                        const QString& effort) {
    // Each -c value is a key and a TOML value, which is why the address and "never" carry their
    // own quotes and the two timeouts do not.
    QStringList args{QStringLiteral("--search"),
                     QStringLiteral("exec"),
                     QStringLiteral("--json"),
                     QStringLiteral("--ephemeral"),
                     QStringLiteral("--skip-git-repo-check"),
                     QStringLiteral("--ignore-user-config"),
                     QStringLiteral("-s"),
                     QStringLiteral("read-only"),
                     QStringLiteral("-C"),
                     workFolder,
                     QStringLiteral("-c"),
                     QStringLiteral("mcp_servers.quillframe.url=\"%1\"").arg(draftAddress),
                     QStringLiteral("-c"),
                     QStringLiteral("mcp_servers.quillframe.tool_timeout_sec=300"),
                     QStringLiteral("-c"),
                     QStringLiteral("mcp_servers.quillframe.startup_timeout_sec=30"),
                     QStringLiteral("-c"),
                     QStringLiteral("approval_policy=\"never\"")};
    if (!model.isEmpty()) args << QStringLiteral("-m") << model;
    // No shell strips the quotes: effort high is passed as model_reasoning_effort="high", quotes
    // included.
    if (!effort.isEmpty()) args << QStringLiteral("-c") << QStringLiteral("model_reasoning_effort=\"%1\"").arg(effort);
    args << QStringLiteral("-");
    return args;
}

QStringList AgentLaunch::arguments(MagicAgent::Kind kind, const QString& workFolder, const QString& draftAddress,
                                   const QString& model, const QString& effort) {
    switch (kind) {
    case MagicAgent::Kind::claude:
        return claudeArguments(draftAddress, model, effort);
    case MagicAgent::Kind::chatgpt:
        return codexArguments(workFolder, draftAddress, model, effort);
    }
    // Reached only by a kind without a case above; the caller then gets an empty list.
    return {};
}

// A lookup takes the first match, so a program found both in /usr/bin and in ownPath runs from
// /usr/bin. Folders named twice do no harm.
QString AgentLaunch::childPath(const QString& ownPath) {
    return QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:") + ownPath;
}

QString AgentLaunch::noteDetail(const QString& runDetail, double seconds) {
    // Half a second rounds up: 12.5 s is "13s", as the user would say it.
    const auto whole = static_cast<long long>(std::floor(seconds + 0.5));
    // The floor of seconds plus one half: 12.4 becomes 12.9 and shows as "12s", and a run shorter
    // than half a second shows as "0s".
    return runDetail + QStringLiteral(" · ") + QString::number(whole) + QStringLiteral("s");
}

}  // namespace qf
