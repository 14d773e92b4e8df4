#include "mcp/mcp_bridge.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "mcp/json_text.h"
#include "mcp/mcp_handler.h"
#include "mcp/tool_table.h"
#include "platform/core/c_numbers.h"
#include "platform/core/stop_signals.h"

namespace qf::MCPBridge {
namespace {

using Json = nlohmann::json;

const char* const kNotAnswering =
    "Quillframe isn't answering. Open Quillframe and turn on AI Agents (Quillframe menu > AI Agents\u2026).";

std::string stillWorking(int timeoutMs) {
    const int seconds = std::max(1, timeoutMs / 1000);
    const std::string wait = seconds % 60 == 0 ? std::to_string(seconds / 60) + " minutes" : std::to_string(seconds) + " seconds";
    return "Quillframe didn't answer within " + wait +
           "; the call may still be carried out there. get_project shows where things stand before you try it again.";
}

// Told when the app took a tool call and went away before it answered.
const char* const kLostAnswer =
    "Quillframe stopped answering while it had this call; it may have been carried out there. get_project shows "
    "where things stand before you try it again.";

struct Posted {
    int status = 0;  // 0: no HTTP answer at all
    // The connection was made before it failed, so the app may have read the
    // request and acted on it; false when nobody listened (refused).
    bool reached = false;
    std::optional<QByteArray> body;
    bool timedOut = false;  // the app took the request but did not answer in time
    // The app answered with a stream of events (progress, then the answer),
    // each already handed on as it came; `body` is then empty.
    bool streamed = false;
    bool streamAnswered = false;  // one of those events was the answer itself
};

// The messages of an event stream: each event's "data" lines, joined by line
// feeds. `pending` keeps what does not yet end an event; with `atEnd` the
// rest counts as a last event.
std::vector<QByteArray> takeEvents(QByteArray& pending, bool atEnd) {
    std::vector<QByteArray> messages;
    pending.replace("\r\n", "\n");
    for (;;) {
        qsizetype end = pending.indexOf("\n\n");
        QByteArray block;
        if (end >= 0) {
            block = pending.left(end);
            pending.remove(0, end + 2);
        } else if (atEnd && !pending.isEmpty()) {
            block = std::exchange(pending, {});
        } else {
            break;
        }
        QByteArray data;
        bool any = false;
        for (const QByteArray& line : block.split('\n')) {
            if (line != "data" && !line.startsWith("data:")) continue;
            QByteArray value = line.mid(5);
            if (value.startsWith(' ')) value.remove(0, 1);
            if (any) data += '\n';
            data += value;
            any = true;
        }
        if (any) messages.push_back(data);
    }
    return messages;
}

// A request body that can be read only once. Qt's network layer sends a
// request again on its own when the connection closes before any answer;
// the app may have read and carried out the first one, so a body that cannot
// be read again turns that into an error the bridge decides on itself.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 most) override {
        const qint64 n = std::min(most, bytes_.size() - at_);
        std::copy_n(bytes_.constData() + at_, n, data);
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

// Set once a stop signal came; every wait of the run ends then.
struct Stopping {
    bool requested = false;
};

class Poster {
public:
    Poster(std::uint16_t port, std::optional<std::string> from, int timeoutMs, StopSignals* stop,
           const Stopping& stopping)
        : url_(QStringLiteral("http://127.0.0.1:%1/mcp").arg(port)), from_(std::move(from)), timeoutMs_(timeoutMs),
          stop_(stop), stopping_(stopping) {
        // A proxy from the environment must never see loopback traffic.
        manager_.setProxy(QNetworkProxy::NoProxy);
    }

    // Blocks until the request has finished; the app's main loop does not run
    // in bridge mode, so nothing else waits on it. When the app answers with
    // an event stream, `onEvent` is given each message of it as it arrives.
    Posted post(const QByteArray& message, const std::function<void(const QByteArray&)>& onEvent = {}) {
        QNetworkRequest request(url_);
        request.setTransferTimeout(timeoutMs_);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Accept", "application/json, text/event-stream");
        request.setHeader(QNetworkRequest::ContentLengthHeader, message.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        if (session_) request.setRawHeader("Mcp-Session-Id", QByteArray::fromStdString(*session_));
        if (from_) request.setRawHeader("X-Quillframe-From", QByteArray::fromStdString(*from_));
        auto* body = new OneShotBody(message);
        QNetworkReply* reply = manager_.post(request, body);
        body->setParent(reply);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A stop abandons the request: its connection closes, the app is told
        // nobody waits for the answer any more.
        if (stop_) QObject::connect(stop_, &StopSignals::arrived, &loop, [reply] { reply->abort(); });
        Posted posted;
        QByteArray pending;
        const auto isStream = [reply] {
            return reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().startsWith(
                QLatin1String("text/event-stream"), Qt::CaseInsensitive);
        };
        const auto deliver = [&](bool atEnd) {
            pending += reply->readAll();
            for (const QByteArray& event : takeEvents(pending, atEnd)) {
                const Json parsed = jsonFromText(event.toStdString());
                if (parsed.is_object() && parsed.contains("id")) posted.streamAnswered = true;
                if (onEvent) onEvent(event);
            }
        };
        // Events are handed on while the stream is still open, so progress
        // reaches the agent before the answer does.
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (!isStream()) return;
            posted.streamed = true;
            deliver(false);
        });
        if (!reply->isFinished() && !stopping_.requested) loop.exec();
        if (stopping_.requested) {
            reply->abort();
            reply->deleteLater();
            return posted;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            posted.status = status.toInt();
            if (reply->hasRawHeader("Mcp-Session-Id")) session_ = reply->rawHeader("Mcp-Session-Id").toStdString();
            if (posted.streamed || isStream()) {
                posted.streamed = true;
                deliver(true);
                posted.body = QByteArray();
                // The stream went quiet for the whole wait before its answer.
                posted.timedOut = !posted.streamAnswered && (reply->error() == QNetworkReply::OperationCanceledError ||
                                                             reply->error() == QNetworkReply::TimeoutError);
            } else {
                posted.body = reply->readAll();
            }
        } else {
            // Only the time-out cancels a request here (a stop returned above).
            posted.timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                              reply->error() == QNetworkReply::TimeoutError;
            posted.reached = reply->error() != QNetworkReply::ConnectionRefusedError;
        }
        reply->deleteLater();
        return posted;
    }

private:
    QNetworkAccessManager manager_;
    QUrl url_;
    std::optional<std::string> session_;
    std::optional<std::string> from_;
    int timeoutMs_;
    StopSignals* stop_;
    const Stopping& stopping_;
};

// Waits between tries of a tool call; a stop ends the wait.
void pause(int ms, StopSignals* stop) {
    if (!stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(stop, &StopSignals::arrived, &loop, &QEventLoop::quit);
    loop.exec();
}

// Standard input read on the main loop rather than by a blocking read, so a
// stop signal is seen while no line is coming.
class InputLines {
public:
    InputLines(int fd, StopSignals& stop) : fd_(fd), stop_(stop) {
        if (::fcntl(fd_, F_GETFD) < 0) ended_ = true;  // no input at all
    }

    std::optional<std::string> next() {
        for (;;) {
            if (stopped_) return std::nullopt;
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            if (ended_) {
                if (buffer_.empty()) return std::nullopt;
                return std::exchange(buffer_, {});
            }
            waitForInput();
        }
    }

private:
    void waitForInput() {
        {
            QEventLoop loop;
            QSocketNotifier readable(fd_, QSocketNotifier::Read);
            QObject::connect(&readable, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
            QObject::connect(&stop_, &StopSignals::arrived, &loop, [this, &loop] {
                stopped_ = true;
                loop.quit();
            });
            loop.exec();
        }
        if (stopped_) return;
        char chunk[65536];
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got > 0)
            buffer_.append(chunk, static_cast<std::size_t>(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            ended_ = true;
    }

    int fd_;
    StopSignals& stop_;
    std::string buffer_;
    bool ended_ = false;
    bool stopped_ = false;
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

// Tool calls that only read (the catalogue marks them so): sending one again
// after its answer was lost changes nothing.
bool changesNothing(const Json& message) {
    static const std::set<std::string> reads = [] {
        std::set<std::string> names;
        for (const Json& tool : MCPTools::catalogue()) {
            const auto annotations = tool.find("annotations");
            if (annotations != tool.end() && annotations->value("readOnlyHint", false))
                names.insert(tool.value("name", ""));
        }
        return names;
    }();
    if (!message.is_object()) return false;
    const auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return false;
    const auto name = params->find("name");
    return name != params->end() && name->is_string() && reads.contains(name->get<std::string>());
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
    qf::keepNumbersInCLocale();
    Options options;
    options.from = callerName(arguments);
    options.launchApp = defaultLaunch;
    std::exit(runOnStandardStreams(std::move(options)));
}

int runOnStandardStreams(Options options) {
    StopSignals stop;
    options.stop = &stop;
    InputLines input(STDIN_FILENO, stop);
    const bool stopped = run(options, [&input] { return input.next(); }, std::cout);
    std::cout << std::flush;
    return stopped ? 1 : 0;
}

void run(const Options& options, std::istream& in, std::ostream& out) {
    run(options, [&in]() -> std::optional<std::string> {
        std::string line;
        if (!std::getline(in, line)) return std::nullopt;
        return line;
    }, out);
}

bool run(const Options& options, const LineSource& lines, std::ostream& out) {
    Stopping stopping;
    QObject thisRun;  // ends the connection below with the run
    if (options.stop)
        QObject::connect(options.stop, &StopSignals::arrived, &thisRun, [&stopping] { stopping.requested = true; });
    Poster poster(options.port, options.from, options.answerTimeoutMs, options.stop, stopping);
    std::optional<QByteArray> rememberedInitialize;
    bool launched = false;
    while (!stopping.requested) {
        std::optional<std::string> next = lines();
        if (!next || stopping.requested) break;
        std::string& line = *next;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (blank(line)) continue;
        const QByteArray bytes = QByteArray::fromStdString(line);
        const Json message = jsonFromText(line);
        const bool isObject = message.is_object();
        const bool hasId = isObject && message.contains("id");
        const Json id = hasId ? message["id"] : Json(nullptr);
        const std::string method =
            isObject && message.contains("method") && message["method"].is_string() ? message["method"].get<std::string>() : "";

        // What the app streams back (progress, then the answer) goes out line by
        // line as it comes; only a message with an id gets any output.
        const auto relay = [&out, hasId](const QByteArray& event) {
            if (hasId) writeLine(out, event);
        };
        if (isObject && method != "tools/call") {
            const Posted posted = poster.post(bytes, relay);
            if (stopping.requested) break;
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
            if (posted.streamed) {
                if (hasId && !posted.streamAnswered) writeJson(out, errorObject(id, -32000, kNotAnswering));
            } else if (hasId && posted.body) {
                writeLine(out, *posted.body);
            }
            continue;
        }

        // A tool call (or a line that is no JSON object): wait for the app.
        Posted posted;
        bool gaveUp = true;
        bool lost = false;  // the app may have the call: it is not sent again
        const bool rereadable = changesNothing(message);
        for (int attempt = 1; attempt <= options.attempts && !stopping.requested; ++attempt) {
            bool failed = false;
            if (rememberedInitialize) {
                const Posted replay = poster.post(*rememberedInitialize);
                // The app took it and did not answer in time: each new try
                // would wait as long again, and no start of the app helps.
                if (replay.timedOut) break;
                if (replay.status == 0)
                    failed = true;
                else
                    rememberedInitialize.reset();
            }
            if (!failed) {
                posted = poster.post(bytes, relay);
                if (posted.status != 0) {
                    gaveUp = false;
                    break;
                }
                // The app has the call and is still on it: sending it again
                // would carry it out twice.
                if (posted.timedOut) break;
                // The app took the call and went away without an answer (it
                // quit or crashed part way): the edit may be in, and a copy
                // started now would restore it and then make it again.
                if (posted.reached && !rereadable) {
                    lost = true;
                    break;
                }
            }
            if (stopping.requested) break;  // no app is started for a run that is ending
            if (!launched) {
                if (options.launchApp) options.launchApp();
                launched = true;
            }
            pause(options.pauseMs, options.stop);
        }
        if (stopping.requested) break;
        if (!gaveUp && (posted.status == 200 || posted.status == 202)) launched = false;
        if (!hasId) continue;
        if (posted.timedOut)
            writeJson(out, errorObject(id, -32000, stillWorking(options.answerTimeoutMs)));
        else if (lost)
            writeJson(out, errorObject(id, -32000, kLostAnswer));
        else if (posted.streamed && posted.streamAnswered)
            continue;  // its answer went out with the stream
        else if (gaveUp || posted.status == 202 || !posted.body || posted.body->isEmpty())
            writeJson(out, errorObject(id, -32000, kNotAnswering));
        else
            writeLine(out, *posted.body);
    }
    // What was started for the app (its connections) closes with the poster.
    return stopping.requested;
}

}  // namespace qf::MCPBridge
