/*
 * Turns the bytes received so far into a request, keeping no state between calls. Both public
 * entry points go through parseHead, which needs the blank line and yields the fields, the body's
 * offset and its announced length. announcedBodyLength passes on that length alone, while parse
 * also requires the whole body and copies it.
 */
#include "mcp/http_request.h"

#include <cctype>
#include <climits>

#include <QString>
#include <QStringDecoder>

namespace qf {
namespace {

std::string trimBlanks(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

// Decimal with an optional leading "+". Anything else, an overflow or a
// negative length reads as 0: a request never claims a negative body.
long long contentLength(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '+') ++i;
    if (i == text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        // Tested before multiplying, so value cannot overflow: after 922337203685477580 a digit 7
        // still fits, while 8 makes the result 0.
        if (value > (LLONG_MAX - (c - '0')) / 10) return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// bodyStart is an offset into the bytes given to parseHead; request.body stays empty until parse
// fills it.
struct Head {
    HTTPRequest request;
    qsizetype bodyStart = 0;
    long long bodyLength = 0;
};

std::optional<Head> parseHead(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    const QByteArray headBytes = bytes.left(end);
    // A head that is not UTF-8 never parses.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8.decode(headBytes));
    if (utf8.hasError()) return std::nullopt;
    const std::string head = headBytes.toStdString();

    Head h;
    std::size_t pos = 0;
    bool firstLine = true;
    // With <=, an empty head still gets one pass, in which the check for method and target rejects
    // it.
    while (pos <= head.size()) {
        std::size_t next = head.find("\r\n", pos);
        // The last line has no line break, as the head was cut before it.
        if (next == std::string::npos) next = head.size();
        const std::string_view line(head.data() + pos, next - pos);
        if (firstLine) {
            firstLine = false;
            std::vector<std::string> pieces;
            std::size_t i = 0;
            while (i < line.size()) {
                while (i < line.size() && line[i] == ' ') ++i;
                std::size_t j = i;
                while (j < line.size() && line[j] != ' ') ++j;
                if (j > i) pieces.emplace_back(line.substr(i, j - i));
                i = j;
            }
            if (pieces.size() < 2) return std::nullopt;
            h.request.method = pieces[0];
            h.request.path = pieces[1];
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            std::string name = trimBlanks(line.substr(0, colon));
            // The cast matters for UTF-8 bytes: std::tolower is undefined for negative values.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            h.request.headers[name] = trimBlanks(line.substr(colon + 1));
        }
        pos = next + 2;
    }
    h.bodyStart = end + 4;
    h.bodyLength = contentLength(h.request.header("content-length"));
    return h;
}

}  // namespace

std::string HTTPRequest::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

std::optional<long long> HTTPRequest::announcedBodyLength(const QByteArray& bytes) {
    const auto head = parseHead(bytes);
    if (!head) return std::nullopt;
    return head->bodyLength;
}

std::optional<HTTPRequest> HTTPRequest::parse(const QByteArray& bytes) {
    auto head = parseHead(bytes);
    if (!head) return std::nullopt;
    // Subtracting avoids the overflow that bodyStart plus a huge announced length could cause.
    if (bytes.size() - head->bodyStart < head->bodyLength) return std::nullopt;
    // The length now fits in the buffer, so the cast loses nothing; bytes after the body are left
    // out.
    head->request.body = bytes.mid(head->bodyStart, static_cast<qsizetype>(head->bodyLength));
    return std::move(head->request);
}

}  // namespace qf
