#include "mcp/mcp_bridge.h"

#include <cstdlib>
#include <iostream>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include "mcp/json_text.h"
#include "mcp/mcp_handler.h"

namespace qf::MCPBridge {
namespace {

using Json = nlohmann::json;

const char* const kNotAnswering =
    "Quillframe isn't answering. Open Quillframe and turn on AI Agents (Quillframe menu > AI Agents\u2026).";

struct Posted {
    int status = 0;  // 0: no HTTP answer at all
    std::optional<QByteArray> body;
};

class Poster {
public:
    Poster(std::uint16_t port, std::optional<std::string> from)
        : url_(QStringLiteral("http://127.0.0.1:%1/mcp").arg(port)), from_(std::move(from)) {
        // A proxy from the environment must never see loopback traffic.
        manager_.setProxy(QNetworkProxy::NoProxy);
    }

    // Blocks until the request has finished; the app's main loop does not run
    // in bridge mode, so nothing else waits on it.
    Posted post(const QByteArray& message) {
        QNetworkRequest request(url_);
        request.setTransferTimeout(600'000);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Accept", "application/json, text/event-stream");
        if (session_) request.setRawHeader("Mcp-Session-Id", QByteArray::fromStdString(*session_));
        if (from_) request.setRawHeader("X-Quillframe-From", QByteArray::fromStdString(*from_));
        QNetworkReply* reply = manager_.post(request, message);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        Posted posted;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            posted.status = status.toInt();
            if (reply->hasRawHeader("Mcp-Session-Id")) session_ = reply->rawHeader("Mcp-Session-Id").toStdString();
            posted.body = reply->readAll();
        }
        reply->deleteLater();
        return posted;
    }

private:
    QNetworkAccessManager manager_;
    QUrl url_;
    std::optional<std::string> session_;
    std::optional<std::string> from_;
};

// One answer per line: a line feed inside the answer becomes a space.
void writeLine(std::ostream& out, const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out << text.toStdString() << '\n' << std::flush;
}

void writeJson(std::ostream& out, const Json& value) {
    if (const auto text = jsonText(value)) writeLine(out, QByteArray::fromStdString(*text));
}

Json errorObject(const Json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

bool blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

void defaultLaunch() {
    // The same program without --mcp opens the app; it reports nothing back,
    // so the tries that follow are the wait.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

}  // namespace

std::optional<std::string> callerName(const QStringList& arguments) {
    const qsizetype from = arguments.indexOf(QStringLiteral("--from"), 1);
    if (from > 0 && from + 1 < arguments.size()) return arguments[from + 1].toStdString();
    return std::nullopt;
}

void runIfRequested(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    runIfRequested(arguments);
}

void runIfRequested(const QStringList& arguments) {
    if (!arguments.mid(1).contains(QStringLiteral("--mcp"))) return;
    std::cout.setf(std::ios::unitbuf);
    static QByteArray program = arguments.value(0).toLocal8Bit();
    static int qtArgc = 1;
    static char* qtArgv[] = {program.data(), nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(qtArgc, qtArgv);
    Options options;
    options.from = callerName(arguments);
    options.launchApp = defaultLaunch;
    run(options, std::cin, std::cout);
    std::exit(0);
}

void run(const Options& options, std::istream& in, std::ostream& out) {
    Poster poster(options.port, options.from);
    std::optional<QByteArray> rememberedInitialize;
    bool launched = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (blank(line)) continue;
        const QByteArray bytes = QByteArray::fromStdString(line);
        const Json message = Json::parse(line, nullptr, false);
        const bool isObject = message.is_object();
        const bool hasId = isObject && message.contains("id");
        const Json id = hasId ? message["id"] : Json(nullptr);
        const std::string method =
            isObject && message.contains("method") && message["method"].is_string() ? message["method"].get<std::string>() : "";

        if (isObject && method != "tools/call") {
            const Posted posted = poster.post(bytes);
            if (posted.status == 202) continue;
            if (posted.status == 0) {
                if (method == "initialize") rememberedInitialize = bytes;
                if (method.empty() || !hasId) continue;
                if (auto answer = MCPHandler::handshake(message))
                    writeJson(out, *answer);
                else
                    writeJson(out, errorObject(id, -32601, "Method not found: " + method));
                continue;
            }
            if (hasId && posted.body) writeLine(out, *posted.body);
            continue;
        }

        // A tool call (or a line that is no JSON object): wait for the app.
        Posted posted;
        bool gaveUp = true;
        for (int attempt = 1; attempt <= options.attempts; ++attempt) {
            bool failed = false;
            if (rememberedInitialize) {
                const Posted replay = poster.post(*rememberedInitialize);
                if (replay.status == 0)
                    failed = true;
                else
                    rememberedInitialize.reset();
            }
            if (!failed) {
                posted = poster.post(bytes);
                if (posted.status != 0) {
                    gaveUp = false;
                    break;
                }
            }
            if (!launched) {
                if (options.launchApp) options.launchApp();
                launched = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMs));
        }
        if (!gaveUp && (posted.status == 200 || posted.status == 202)) launched = false;
        if (!hasId) continue;
        if (gaveUp || posted.status == 202 || !posted.body || posted.body->isEmpty())
            writeJson(out, errorObject(id, -32000, kNotAnswering));
        else
            writeLine(out, *posted.body);
    }
}

}  // namespace qf::MCPBridge
