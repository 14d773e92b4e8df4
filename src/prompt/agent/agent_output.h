#pragma once

// Reading what an agent program prints. Standard output is one JSON object a
// line: the framer cuts lines out of the reads as they come, the readers take
// the agent's latest words, its reported failure and the tool it is calling
// from Claude Code's stream-json events or Codex's JSON events. Standard
// error is kept only as a bounded tail for the dialogs and the log.
//
// What the agent changed is never read from here: the run's draft knows it.

#include <cstddef>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

namespace qf {

// Cuts a byte stream into lines. A line is handed on once its newline has
// arrived; bytes after the last newline wait for the next read, and are never
// handed on if the stream ends there. A line longer than `maxLine` is dropped
// whole, so a runaway child cannot grow the buffer without end.
class AgentLineFramer {
public:
    static constexpr qsizetype maxLine = qsizetype{16} * 1024 * 1024;

    explicit AgentLineFramer(qsizetype limit = maxLine) : limit_(limit) {}
    void feed(QByteArrayView bytes, const std::function<void(QByteArrayView line)>& line);
    void reset();
    // Bytes waiting for their newline.
    qsizetype pending() const { return pending_.size(); }

private:
    qsizetype limit_;
    QByteArray pending_;
    bool overlong_ = false;    // skipping the rest of a line past the limit
};

// The last bytes of standard error. Each read adds at most its first
// `perRead` bytes; the whole keeps only its last `limit` bytes.
class AgentErrorTail {
public:
    static constexpr qsizetype limit = 64 * 1024;
    static constexpr qsizetype perRead = 20000;

    void append(QByteArrayView bytes);
    void reset() { bytes_.clear(); }
    const QByteArray& bytes() const { return bytes_; }
    // Decoded and trimmed; empty when the bytes are not valid UTF-8.
    QString text() const;

private:
    QByteArray bytes_;
};

// What the readers learnt of one run so far.
struct AgentReading {
    QString lastMessage;
    std::optional<QString> failure;
};

struct AgentOutput {
    // One framed line as a JSON object; anything else (empty, not JSON, an
    // array or a plain value) gives nothing.
    static std::optional<nlohmann::json> parse(QByteArrayView line);

    // Each reader updates the reading and answers the tool the event starts
    // calling, if any: only the last one when an event holds several.
    static std::optional<QString> readClaude(const nlohmann::json& event, AgentReading& reading);
    static std::optional<QString> readCodex(const nlohmann::json& event, AgentReading& reading);

    // The word after "is" in the status line while the tool runs; exact names only.
    static QString doing(const QString& tool);

    // The first or last characters of a text, as the dialogs and log lines show it.
    static QString first(const QString& text, qsizetype count);
    static QString last(const QString& text, qsizetype count);
};

}  // namespace qf
