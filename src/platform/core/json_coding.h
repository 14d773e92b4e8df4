#pragma once

// The one JSON coding of every stored record:
// - a non-optional field is always written, an optional one only when present
//   (never as null);
// - on reading, a required key that is missing or null fails the whole read,
//   an optional one reads as absent, a defaulted one as its default;
// - a value of the wrong JSON type fails the read; unknown keys are ignored;
// - numbers that are not finite cannot be written.
//
// A record T opts in by providing
//     void encode(qf::json::ObjectWriter&) const;
//     static T decode(const qf::json::ObjectReader&);
// and an enumeration E by specialising qf::json::EnumNames<E>.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/cow_optional.h"
#include "platform/core/cow_vector.h"
#include "platform/core/uuid.h"

namespace qf::json {

using Json = nlohmann::json;

// Reading or writing failed; `message` says where and why.
struct CodingError : std::runtime_error {
    explicit CodingError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// Specialise with `static constexpr std::array<std::pair<E, std::string_view>, N> names`.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::names; };

template <NamedEnum E>
std::string_view enumName(E value) {
    for (const auto& [v, n] : EnumNames<E>::names)
        if (v == value) return n;
    throw CodingError("enumeration value has no name");
}

template <NamedEnum E>
std::optional<E> enumFromName(std::string_view name) {
    for (const auto& [v, n] : EnumNames<E>::names)
        if (n == name) return v;
    return std::nullopt;
}

class ObjectReader;
class ObjectWriter;

template <class T>
concept Record = requires(const T& t, ObjectWriter& w, const ObjectReader& r) {
    t.encode(w);
    { T::decode(r) } -> std::same_as<T>;
};

// Bytes stored as Base64 text.
struct Bytes {
    std::vector<std::uint8_t> data;
    friend bool operator==(const Bytes&, const Bytes&) = default;
};

// A point in time, seconds since 2001-01-01 00:00:00 UTC.
struct Date {
    double sinceReferenceDate = 0;
    static constexpr double unixOffset = 978307200.0;  // 2001-01-01 in Unix seconds
    static Date fromUnix(double unixSeconds) { return {unixSeconds - unixOffset}; }
    double unixSeconds() const { return sinceReferenceDate + unixOffset; }
    static Date now();
    friend bool operator==(const Date&, const Date&) = default;
};

std::string base64Encode(const std::vector<std::uint8_t>& data);
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// A map keyed by UUID, coded as an array of alternating keys and values.
template <class V>
using UuidMap = std::map<Uuid, V>;

// ---- value coding ---------------------------------------------------------

// Where a value sits in the document, for error messages. Built as a chain on
// the stack while reading and turned into text only when a read fails, so a
// successful read pays nothing for it.
class Path {
public:
    Path() = default;
    explicit Path(const std::string& root) : text_(&root) {}
    Path(const Path& parent, std::string_view key) : parent_(&parent), key_(key) {}
    Path(const Path& parent, std::size_t index) : parent_(&parent), index_(static_cast<long long>(index)) {}
    std::string str() const;
    operator std::string() const { return str(); }

private:
    const Path* parent_ = nullptr;
    const std::string* text_ = nullptr;
    std::string_view key_;
    long long index_ = -1;
};

inline std::string operator+(const std::string& a, const Path& p) { return a + p.str(); }
inline std::string operator+(const char* a, const Path& p) { return std::string(a) + p.str(); }
inline std::string operator+(const Path& p, const char* b) { return p.str() + b; }

template <class T>
struct Coder;

template <class T>
Json encodeValue(const T& v) {
    return Coder<T>::encode(v);
}

// `path` names the key being read, for the error message.
template <class T>
T decodeValue(const Json& j, const Path& path) {
    return Coder<T>::decode(j, path);
}

template <class T>
T decodeValue(const Json& j, const std::string& path) {
    Path root(path);
    return Coder<T>::decode(j, root);
}

[[noreturn]] void typeMismatch(const Path& path, std::string_view expected);

template <>
struct Coder<double> {
    static Json encode(double v) {
        if (!std::isfinite(v)) throw CodingError("a number that is not finite cannot be written");
        return v;
    }
    static double decode(const Json& j, const Path& path) {
        if (!j.is_number()) typeMismatch(path, "a number");
        return j.get<double>();
    }
};

template <>
struct Coder<int> {
    static Json encode(int v) { return v; }
    static int decode(const Json& j, const Path& path);
};

template <>
struct Coder<bool> {
    static Json encode(bool v) { return v; }
    static bool decode(const Json& j, const Path& path) {
        if (!j.is_boolean()) typeMismatch(path, "true or false");
        return j.get<bool>();
    }
};

template <>
struct Coder<std::string> {
    static Json encode(const std::string& v) { return v; }
    static std::string decode(const Json& j, const Path& path) {
        if (!j.is_string()) typeMismatch(path, "a string");
        return j.get<std::string>();
    }
};

template <>
struct Coder<Uuid> {
    static Json encode(const Uuid& v) { return v.toString(); }
    static Uuid decode(const Json& j, const Path& path);
};

template <>
struct Coder<Bytes> {
    static Json encode(const Bytes& v) { return base64Encode(v.data); }
    static Bytes decode(const Json& j, const Path& path);
};

template <>
struct Coder<Date> {
    static Json encode(const Date& v) { return Coder<double>::encode(v.sinceReferenceDate); }
    static Date decode(const Json& j, const Path& path) { return {Coder<double>::decode(j, path)}; }
};

template <NamedEnum E>
struct Coder<E> {
    static Json encode(E v) { return std::string(enumName(v)); }
    static E decode(const Json& j, const Path& path) {
        if (!j.is_string()) typeMismatch(path, "a string");
        auto v = enumFromName<E>(j.get_ref<const std::string&>());
        if (!v) throw CodingError("“" + j.get<std::string>() + "” is not a valid value for " + path);
        return *v;
    }
};

template <class T>
struct Coder<std::vector<T>> {
    static Json encode(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(encodeValue(e));
        return a;
    }
    static std::vector<T> decode(const Json& j, const Path& path) {
        if (!j.is_array()) typeMismatch(path, "an array");
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            out.push_back(decodeValue<T>(j[i], Path(path, i)));
        return out;
    }
};

template <class T>
struct Coder<CowVector<T>> {
    static Json encode(const CowVector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(encodeValue(e));
        return a;
    }
    static CowVector<T> decode(const Json& j, const Path& path) {
        return CowVector<T>(Coder<std::vector<T>>::decode(j, path));
    }
};

template <class V>
struct Coder<UuidMap<V>> {
    static Json encode(const UuidMap<V>& m) {
        Json a = Json::array();
        for (const auto& [k, v] : m) {
            a.push_back(encodeValue(k));
            a.push_back(encodeValue(v));
        }
        return a;
    }
    static UuidMap<V> decode(const Json& j, const Path& path) {
        if (!j.is_array()) typeMismatch(path, "an array");
        if (j.size() % 2 != 0) throw CodingError(path + " must hold an even number of elements");
        UuidMap<V> out;
        for (std::size_t i = 0; i < j.size(); i += 2) {
            auto key = decodeValue<Uuid>(j[i], Path(path, i));
            out[key] = decodeValue<V>(j[i + 1], Path(path, i + 1));
        }
        return out;
    }
};

// Maps keyed by a named enumeration are JSON objects keyed by the case name.
template <NamedEnum K, class V>
struct Coder<std::map<K, V>> {
    static Json encode(const std::map<K, V>& m) {
        Json o = Json::object();
        for (const auto& [k, v] : m) o[std::string(enumName(k))] = encodeValue(v);
        return o;
    }
    static std::map<K, V> decode(const Json& j, const Path& path) {
        if (!j.is_object()) typeMismatch(path, "an object");
        std::map<K, V> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto k = enumFromName<K>(it.key());
            if (!k) throw CodingError("“" + it.key() + "” is not a valid key for " + path);
            out[*k] = decodeValue<V>(it.value(), Path(path, std::string_view(it.key())));
        }
        return out;
    }
};

// ---- records ----------------------------------------------------------------

class ObjectWriter {
public:
    template <class T>
    ObjectWriter& put(const char* key, const T& value) {
        object_[key] = encodeValue(value);
        return *this;
    }
    template <class T>
    ObjectWriter& putOptional(const char* key, const std::optional<T>& value) {
        if (value) object_[key] = encodeValue(*value);
        return *this;
    }
    template <class T>
    ObjectWriter& putOptional(const char* key, const CowOptional<T>& value) {
        if (value) object_[key] = encodeValue(*value);
        return *this;
    }
    Json take() { return std::move(object_); }

private:
    Json object_ = Json::object();
};

class ObjectReader {
public:
    ObjectReader(const Json& object, const Path& path);

    // Missing or null fails the read.
    template <class T>
    T required(const char* key) const {
        const Json* v = find(key);
        if (!v) throw CodingError("missing value for " + keyPath(key));
        return decodeValue<T>(*v, keyPath(key));
    }
    // Missing or null reads as absent.
    template <class T>
    std::optional<T> optional(const char* key) const {
        const Json* v = find(key);
        if (!v) return std::nullopt;
        return decodeValue<T>(*v, keyPath(key));
    }
    // Missing or null reads as the default.
    template <class T>
    T defaulted(const char* key, T fallback) const {
        const Json* v = find(key);
        if (!v) return fallback;
        return decodeValue<T>(*v, keyPath(key));
    }
    bool has(const char* key) const { return find(key) != nullptr; }
    std::string path() const { return path_.str(); }
    const Json& object() const { return object_; }

private:
    const Json* find(const char* key) const;  // nullptr when missing or null
    Path keyPath(const char* key) const { return Path(path_, std::string_view(key)); }

    const Json& object_;
    const Path& path_;
};

template <Record T>
struct Coder<T> {
    static Json encode(const T& v) {
        ObjectWriter w;
        v.encode(w);
        return w.take();
    }
    static T decode(const Json& j, const Path& path) {
        if (!j.is_object()) typeMismatch(path, "an object");
        return T::decode(ObjectReader(j, path));
    }
};

// Whole-document helpers: encode a record, or decode one from a JSON value.
template <Record T>
Json toJson(const T& record) {
    return Coder<T>::encode(record);
}

template <Record T>
T fromJson(const Json& j, const std::string& rootName = "") {
    return Coder<T>::decode(j, Path(rootName));
}

}  // namespace qf::json
