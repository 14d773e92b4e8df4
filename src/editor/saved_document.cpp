#include "editor/saved_document.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include <QFile>
#include "platform/core/whole_file.h"

namespace qf {

namespace {

// nlohmann's own pretty printer writes "key": value; project files put a space
// on both sides of the colon, so objects and arrays are laid out here and only
// scalars are left to the library. Its objects keep their keys sorted.
void writePretty(const json::Json& j, std::string& out, int depth) {
    const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 2, ' ');
    if (j.is_object()) {
        if (j.empty()) {
            out += "{\n\n" + closing + "}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            out += indent;
            out += json::Json(it.key()).dump();
            out += " : ";
            writePretty(it.value(), out, depth + 1);
        }
        out += "\n" + closing + "}";
    } else if (j.is_array()) {
        if (j.empty()) {
            out += "[\n\n" + closing + "]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto& e : j) {
            if (!first) out += ",\n";
            first = false;
            out += indent;
            writePretty(e, out, depth + 1);
        }
        out += "\n" + closing + "]";
    } else {
        out += j.dump();
    }
}

}  // namespace

json::Json SavedDocument::toJson() const {
    json::Json j = json::Json::object();
    j["version"] = version;
    j["project"] = json::toJson(project);
    return j;
}

QByteArray SavedDocument::encodePretty() const {
    std::string out;
    writePretty(toJson(), out, 0);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray SavedDocument::encodeCompact() const {
    std::string out = toJson().dump();
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

SavedDocument SavedDocument::decode(const QByteArray& bytes) {
    json::Json j = json::Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (j.is_discarded()) throw json::CodingError("the document is not valid JSON");
    if (!j.is_object()) throw json::CodingError("the document is not a JSON object");
    auto v = j.find("version");
    if (v == j.end() || v->is_null()) throw json::CodingError("missing value for version");
    SavedDocument doc;
    // A whole number that fits the version's integer; a file naming one
    // beyond it is no document (and must not overflow the conversion).
    constexpr double kIntLimit = 9223372036854775808.0;  // 2^63
    if (v->is_number_unsigned()) {
        if (v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw json::CodingError("version must be an integer");
        doc.version = static_cast<std::int64_t>(v->get<std::uint64_t>());
    } else if (v->is_number_integer()) {
        doc.version = v->get<std::int64_t>();
    } else if (v->is_number_float() && std::isfinite(v->get<double>()) &&
               std::trunc(v->get<double>()) == v->get<double>() && v->get<double>() >= -kIntLimit &&
               v->get<double>() < kIntLimit) {
        doc.version = static_cast<std::int64_t>(v->get<double>());
    } else {
        throw json::CodingError("version must be an integer");
    }
    auto p = j.find("project");
    if (p == j.end() || p->is_null()) throw json::CodingError("missing value for project");
    try {
        doc.project = json::fromJson<Project>(*p, "project");
    } catch (const json::CodingError&) {
        throw;
    } catch (const std::exception& e) {
        // A value the records' readers did not expect in this shape.
        throw json::CodingError(std::string("project: ") + e.what());
    }
    return doc;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    return replaceFileWhole(path, bytes, error);
}

std::optional<QByteArray> readWholeFile(const QString& path) {
    // Only a plain file (or a link to one): opening a named pipe waits for a
    // writer that may never come, and a device may never end.
    std::error_code ec;
    if (std::filesystem::status(QFile::encodeName(path).toStdString(), ec).type() != std::filesystem::file_type::regular)
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

}  // namespace qf
