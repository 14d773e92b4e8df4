#pragma once

#include <map>
#include <optional>
#include <string>

#include <QByteArray>

namespace qf {

// One HTTP/1.1 request as the MCP server reads it: method and target as sent,
// header names lower-cased with trimmed values (a repeated name keeps the last
// value), and exactly Content-Length bytes of body.
struct HTTPRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    QByteArray body;

    // The request held at the start of `bytes`, or nullopt while they do not
    // hold a whole one (no blank line yet, a head that is not UTF-8 or has no
    // method and target, or fewer body bytes than announced).
    static std::optional<HTTPRequest> parse(const QByteArray& bytes);

    // What the head announces, once the blank line has arrived: the body
    // length, or nullopt when the head is not complete yet. Lets the server
    // refuse a request too large for its buffer before reading its body.
    static std::optional<long long> announcedBodyLength(const QByteArray& bytes);

    std::string header(const std::string& lowerName) const;
    bool hasHeader(const std::string& lowerName) const { return headers.count(lowerName) > 0; }
};

}  // namespace qf
