#pragma once

// The app's MCP server reached as an outside agent reaches it: each tool call
// over its own loopback HTTP connection, answered while the app process runs.

#include <optional>
#include <string>

#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_process.h"
#include "support/temp_dir.h"

namespace qf::test {

using Json = nlohmann::json;

// One tool call on its own connection; its answer is read as it comes.
class Call {
public:
    Call(quint16 port, const std::string& tool, const Json& arguments) {
        const std::string body = Json{{"jsonrpc", "2.0"},
                                      {"id", 1},
                                      {"method", "tools/call"},
                                      {"params", {{"name", tool}, {"arguments", arguments}}}}
                                     .dump();
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(QByteArray::fromStdString(
            "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Type: application/json\r\nAccept: application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body));
        socket.waitForBytesWritten(5000);
    }
    // The tool's result once its whole body is in, else nothing yet.
    std::optional<Json> result() {
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(0)) answer += socket.readAll();
        const qsizetype split = answer.indexOf("\r\n\r\n");
        if (split < 0) return std::nullopt;
        const QByteArray head = answer.left(split).toLower();
        const qsizetype at = head.indexOf("content-length:");
        if (at < 0) return std::nullopt;
        const qsizetype end = head.indexOf("\r\n", at);
        const qsizetype length = head.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
        if (answer.size() - split - 4 < length) return std::nullopt;
        const QByteArray json = answer.mid(split + 4, length);
        const Json reply = Json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
        if (!reply.is_object() || !reply.contains("result")) return Json{{"isError", true}, {"content", Json::array()}};
        return reply["result"];
    }

    QTcpSocket socket;
    QByteArray answer;
};

// The JSON text of a tool's answer, or nothing when it failed.
inline std::optional<Json> textOf(const Json& result) {
    if (result.value("isError", true) || !result.contains("content") || result["content"].empty()) return std::nullopt;
    const Json text = Json::parse(result["content"][0].value("text", ""), nullptr, false);
    return text.is_discarded() ? std::nullopt : std::optional<Json>(text);
}

inline QProcessEnvironment onPort(QProcessEnvironment env, quint16 port) {
    env.insert("QUILLFRAME_MCP_PORT", QString::number(port));
    return env;
}

class App : public AppProcess {
public:
    // In `dir`'s folders, or in the environment given, on `port`.
    App(const TempDir& dir, quint16 port, const QStringList& arguments, std::optional<QProcessEnvironment> env = {})
        : AppProcess(dir, arguments, onPort(env ? *env : isolated(dir), port)), port(port) {}
    // Waits for a call's answer while the app runs, reading its lines meanwhile.
    std::optional<Json> answer(Call& call, int timeoutMs = 60'000) {
        std::optional<Json> out;
        waitFor(process, [&] { return (out = call.result()).has_value(); }, &log, timeoutMs);
        return out;
    }
    std::optional<Json> ask(const std::string& tool, const Json& arguments = Json::object()) {
        Call call(port, tool, arguments);
        const auto result = answer(call);
        return result ? textOf(*result) : std::nullopt;
    }
    // Whether the call was answered without an error.
    bool did(const std::string& tool, const Json& arguments) {
        Call call(port, tool, arguments);
        const auto result = answer(call);
        return result && !result->value("isError", true);
    }
    bool saw(const char* line) {
        return waitFor(process, [&] { return log.contains(line); }, &log);
    }

    quint16 port;
};

}  // namespace qf::test
