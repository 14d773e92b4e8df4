/*
 * Turns JSON values back into integers, UUIDs and bytes, and raises CodingError naming the place
 * of a value that does not fit. Decoders receive a Path, a chain of links to parent paths, and it
 * becomes text only while an error message is built. The Base64 decoder reports bad text by an
 * empty result instead of throwing, so the Bytes decoder can add the location.
 */
#include "platform/core/json_coding.h"

#include <chrono>

namespace qf::json {

void typeMismatch(const Path& path, std::string_view expected) {
    std::string where = path.str();
    throw CodingError("expected " + std::string(expected) + " for " + (where.empty() ? "the document" : where));
}

// Recurses to the root, then appends one step per link on the way back: root "doc", key "clips"
// and index 2 give "doc.clips[2]". Parents are held by pointer, so every one must still be alive
// here.
std::string Path::str() const {
    if (text_) return *text_;
    if (!parent_) return {};
    std::string base = parent_->str();
    if (index_ >= 0) return base + "[" + std::to_string(index_) + "]";
    return base.empty() ? std::string(key_) : base + "." + std::string(key_);
}

int Coder<int>::decode(const Json& j, const Path& path) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        auto v = j.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) throw CodingError("number out of range for " + path);
        return static_cast<int>(v);
    }
    // A whole number written with a fraction part ("1920.0") still names an integer.
    if (j.is_number_float()) {
        double d = j.get<double>();
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined. 1920.5 and 3e9 both end in the error below.
        if (std::isfinite(d) && std::floor(d) == d && d >= INT32_MIN && d <= INT32_MAX) return static_cast<int>(d);
        throw CodingError("expected a whole number for " + path);
    }
    typeMismatch(path, "a whole number");
}

Uuid Coder<Uuid>::decode(const Json& j, const Path& path) {
    if (!j.is_string()) typeMismatch(path, "a UUID string");
    auto id = Uuid::parse(j.get_ref<const std::string&>());
    if (!id) throw CodingError("“" + j.get<std::string>() + "” is not a UUID (" + path + ")");
    return *id;
}

Bytes Coder<Bytes>::decode(const Json& j, const Path& path) {
    if (!j.is_string()) typeMismatch(path, "a Base64 string");
    auto data = base64Decode(j.get_ref<const std::string&>());
    if (!data) throw CodingError("invalid Base64 data for " + path);
    return {std::move(*data)};
}

Date Date::now() {
    using namespace std::chrono;
    auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return fromUnix(static_cast<double>(us) / 1e6);
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& data) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for an input shorter than two
    // bytes.
    for (; i + 2 < data.size(); i += 3) {
        std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    std::size_t rest = data.size() - i;
    // One byte fills two characters, the second padded with four zero bits: 0x4D gives "TQ==".
    if (rest == 1) {
        std::uint32_t n = data[i] << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Strict RFC 4648: standard alphabet, padded to a multiple of four.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding counts only in the last two places of the final group; elsewhere '=' reaches
            // base64Value, which gives -1, so "T===" is refused.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad) return std::nullopt;  // data after padding
            v[k] = base64Value(c);
            if (v[k] < 0) return std::nullopt;
        }
        std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        // Each '=' drops one output byte: "TQ==" gives n = 0x4D0000 and stores only 0x4D.
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

// Both arguments are kept as references, so they must outlive the reader.
ObjectReader::ObjectReader(const Json& object, const Path& path) : object_(object), path_(path) {
    if (!object_.is_object()) typeMismatch(path_, "an object");
}

// The result points into the object being read, so nothing is copied before decoding.
const Json* ObjectReader::find(const char* key) const {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
}

}  // namespace qf::json
