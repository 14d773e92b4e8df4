#pragma once

// How an outside agent program is started for one Magic request: its
// arguments, the MCP address that ties its tool calls to the run's draft, the
// PATH it is given, and the short detail a finished run's note carries. Pure
// functions, so the exact lists can be checked without starting anything.

#include <QString>
#include <QStringList>

#include "magic/magic_agent.h"

namespace qf {

struct AgentLaunch {
    // "http://127.0.0.1:<port>/mcp".
    static QString serverAddress(int port);
    // The server address with "?draft=<token>": every call made through it edits the draft.
    static QString draftAddress(int port, const QString& token);

    // Claude Code's --mcp-config value: compact JSON, keys "type" then "url".
    static QString claudeMcpConfig(const QString& draftAddress);
    // The whole argument list. An empty model or effort leaves its arguments out.
    static QStringList claudeArguments(const QString& draftAddress, const QString& model, const QString& effort);
    // Codex reads its prompt from standard input, which the last argument "-" says.
    static QStringList codexArguments(const QString& workFolder, const QString& draftAddress, const QString& model,
                                      const QString& effort);
    static QStringList arguments(MagicAgent::Kind kind, const QString& workFolder, const QString& draftAddress,
                                 const QString& model, const QString& effort);

    // The child's PATH: the usual system folders first, so an agent started
    // from a desktop session without a login shell still finds its tools.
    static QString childPath(const QString& ownPath);

    // Model label, " · ", whole seconds rounded to nearest, "s".
    static QString noteDetail(const QString& runDetail, double seconds);
};

}  // namespace qf
