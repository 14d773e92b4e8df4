/*
 * Turns the raw bytes of an agent program into events, and the events into the few facts a run
 * needs. Standard output goes through the line framer, then parse, then the reader for that agent,
 * which updates the shared reading and may answer a tool name that doing turns into a status word.
 * Missing keys and values of an unexpected type count as absent rather than as errors, so an
 * unfamiliar event passes without effect. The framer carries state from one read to the next and
 * must be reset between programs.
 */
#include "prompt/agent/agent_output.h"

#include <QHash>
#include <QStringDecoder>

#include "mcp/json_text.h"

namespace qf {

// Calls `line` during the call, once for each complete line and without the newline. The view
// points into `bytes` or into pending_, so it holds only until the callback returns, and the
// callback must not feed or reset this framer. Reads of "ab" and then "c", newline, "d" hand on
// "abc" and leave "d" waiting.
void AgentLineFramer::feed(QByteArrayView bytes, const std::function<void(QByteArrayView line)>& line) {
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', from);
        if (overlong_) {
            // Still inside a line already dropped: wait for its end.
            if (newline < 0) return;
            overlong_ = false;
            from = newline + 1;
            continue;
        }
        if (newline < 0) {
            const QByteArrayView rest = bytes.sliced(from);
            // The limit covers the waiting bytes and the new ones together, and a line of exactly
            // limit_ bytes still passes. With a limit of 10, 8 waiting and 3 new bytes make 11:
            // all are dropped, and overlong_ skips the rest of that line in later reads.
            if (pending_.size() + rest.size() > limit_) {
                pending_.clear();
                overlong_ = true;
                return;
            }
            pending_.append(rest);
            return;
        }
        const QByteArrayView piece = bytes.sliced(from, newline - from);
        // The newline of this overlong line is already at hand, so overlong_ stays false: clearing
        // what was waiting and moving past the newline is enough.
        if (pending_.size() + piece.size() > limit_) {
            pending_.clear();
        } else if (pending_.isEmpty()) {
            // A line that lies whole in this read is handed on without a copy. An empty line comes
            // this way too, and parse turns it away.
            line(piece);
        } else {
            pending_.append(piece);
            line(QByteArrayView(pending_));
            pending_.clear();
        }
        from = newline + 1;
    }
}

// Needed before another program's output is fed, or the last half line of the old one would be
// joined to the first line of the new.
void AgentLineFramer::reset() {
    pending_.clear();
    overlong_ = false;
}

void AgentErrorTail::append(QByteArrayView bytes) {
    // QByteArrayView::first must not be asked for more than there is, hence the min. With 60000
    // bytes held, a read of 30000 adds its first 20000; the 80000 then lose their oldest 14464 to
    // come back to 65536.
    bytes_.append(bytes.first(std::min(bytes.size(), perRead)));
    if (bytes_.size() > limit) bytes_.remove(0, bytes_.size() - limit);
}

QString AgentErrorTail::text() const {
    // In UTF-8 a byte whose top bits are 10 continues a character, so a cut inside one leaves such
    // bytes in front, and the loop below skips them. If the buffer was filled exactly and never
    // cut, valid text starts with no such byte and nothing is lost.
    QByteArrayView view(bytes_);
    // The cut at the front may have split a character: start at the next whole one.
    if (bytes_.size() >= limit) {
        while (!view.isEmpty() && (static_cast<unsigned char>(view.front()) & 0xC0) == 0x80) view = view.sliced(1);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(view);
    if (decoder.hasError()) return {};
    return text.trimmed();
}

std::optional<nlohmann::json> AgentOutput::parse(QByteArrayView line) {
    if (line.isEmpty()) return std::nullopt;
    nlohmann::json value = jsonFromText(std::string_view(line.data(), static_cast<std::size_t>(line.size())));
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

namespace {

// The pointer leads into `object` and holds only as long as it does. A value that is no object
// answers null, like a missing key.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A missing key and a value that is not a string both give nothing; an empty string is returned as
// present, so callers that mind test for it.
std::optional<QString> text(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string&>());
}

bool isType(const nlohmann::json& object, const char* type) {
    const nlohmann::json* value = member(object, "type");
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == type;
}

}  // namespace

std::optional<QString> AgentOutput::readClaude(const nlohmann::json& event, AgentReading& reading) {
    const std::optional<QString> type = text(event, "type");
    if (!type) return std::nullopt;
    if (*type == QLatin1String("result")) {
        // Stored before the failure is worked out, because the failure below takes its text from
        // lastMessage. When the event has no result text, the words of an earlier assistant event
        // stand in.
        if (auto result = text(event, "result")) reading.lastMessage = *result;
        const nlohmann::json* isError = member(event, "is_error");
        const bool error = isError != nullptr && isError->is_boolean() && isError->get<bool>();
        const std::optional<QString> subtype = text(event, "subtype");
        // Both signs must be good: is_error with subtype "success" is a failure, and so is a
        // missing subtype. With no words at all, that last case reads "Claude stopped (error)."
        if (!error && subtype == QStringLiteral("success")) return std::nullopt;
        reading.failure = !reading.lastMessage.isEmpty()
                              ? reading.lastMessage
                              : QStringLiteral("Claude stopped (%1).").arg(subtype.value_or(QStringLiteral("error")));
        return std::nullopt;
    }
    if (*type != QLatin1String("assistant")) return std::nullopt;
    const nlohmann::json* message = member(event, "message");
    if (message == nullptr || !message->is_object()) return std::nullopt;
    const nlohmann::json* content = member(*message, "content");
    if (content == nullptr || !content->is_array()) return std::nullopt;

    std::optional<QString> tool;
    // Walks backwards to the last tool_use block and stops there even if its name can't be read;
    // an earlier tool is not reported in its place.
    for (auto it = content->rbegin(); it != content->rend(); ++it) {
        if (!isType(*it, "tool_use")) continue;
        // "mcp__quillframe__add_clip" becomes "add_clip", the form doing looks up. Names without
        // the prefix, such as "WebSearch", stay as they are.
        if (auto name = text(*it, "name")) tool = name->remove(QStringLiteral("mcp__quillframe__"));
        break;
    }
    // A separate pass, since one message may hold both words and a tool call. Only the last text
    // block counts; if it is empty, the earlier lastMessage stays.
    for (auto it = content->rbegin(); it != content->rend(); ++it) {
        if (!isType(*it, "text")) continue;
        if (auto words = text(*it, "text"); words && !words->isEmpty()) reading.lastMessage = *words;
        break;
    }
    return tool;
}

std::optional<QString> AgentOutput::readCodex(const nlohmann::json& event, AgentReading& reading) {
    const std::optional<QString> type = text(event, "type");
    // Stands in for a missing item, so that the lookups below need no null check. It is static
    // because `item` is a reference to it.
    static const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json* found = member(event, "item");
    const nlohmann::json& item = found != nullptr && found->is_object() ? *found : empty;
    const std::optional<QString> itemType = text(item, "type");

    // A call whose tool name is missing still counts as a call: the empty name makes doing answer
    // "thinking".
    if (type == QStringLiteral("item.started") && itemType == QStringLiteral("mcp_tool_call"))
        return text(item, "tool").value_or(QString());
    if (type == QStringLiteral("item.completed") && itemType == QStringLiteral("agent_message")) {
        if (auto words = text(item, "text"); words && !words->isEmpty()) reading.lastMessage = *words;
        return std::nullopt;
    }
    if (type == QStringLiteral("turn.failed")) {
        const nlohmann::json* error = member(event, "error");
        std::optional<QString> message = error != nullptr ? text(*error, "message") : std::nullopt;
        reading.failure = message.value_or(QStringLiteral("ChatGPT stopped."));
        return std::nullopt;
    }
    // Unlike turn.failed, which sets a failure even without a message, this event needs one. Later
    // failures replace earlier ones, and no event here clears them.
    if (type == QStringLiteral("error")) {
        if (auto message = text(event, "message")) reading.failure = *message;
    }
    return std::nullopt;
}

QString AgentOutput::doing(const QString& tool) {
    // Built once, on the first call. A name listed in two groups would keep the word of the later
    // one, since insert replaces.
    static const QHash<QString, QString> words = [] {
        QHash<QString, QString> table;
        const auto put = [&table](std::initializer_list<const char*> names, const char* word) {
            for (const char* name : names) table.insert(QString::fromLatin1(name), QString::fromLatin1(word));
        };
        put({"list_media", "get_project", "list_looks"}, "reading");
        put({"look_at_media"}, "watching");
        put({"note_media"}, "noting");
        put({"analyze_media"}, "studying");
        put({"get_transcript"}, "listening");
        put({"add_clip", "trim_clip", "move_clip", "split_clip", "delete_clips", "set_sequence", "add_track"},
            "cutting");
        put({"set_grade"}, "grading");
        put({"add_title", "set_title_style"}, "titling");
        put({"search_media"}, "searching");
        put({"set_marker", "delete_markers", "set_in_out"}, "marking");
        put({"set_transform", "freeze_frame", "reverse_clip", "detach_audio", "duplicate_clip", "add_solid",
             "set_solid_color", "set_track"},
            "editing");
        put({"set_audio", "set_transition"}, "finishing");
        put({"get_frame", "playback", "history"}, "checking");
        return table;
    }();
    // Names outside the table, Claude's "WebSearch" among them, read as "thinking".
    return words.value(tool, QStringLiteral("thinking"));
}

// The min lets a caller ask for 600 characters of a shorter text, which QString::first doesn't
// allow by itself. The count is in UTF-16 units.
QString AgentOutput::first(const QString& text, qsizetype count) {
    return text.first(std::min(text.size(), count));
}

QString AgentOutput::last(const QString& text, qsizetype count) {
    return text.last(std::min(text.size(), count));
}

}  // namespace qf
