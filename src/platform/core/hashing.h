#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/cow_optional.h"
#include "platform/core/uuid.h"

namespace qf {

// Feeds record fields in order into one hash. Equal records hash alike:
// 0 and -0 hash the same, an optional contributes a presence marker first.
class Hasher {
public:
    Hasher& add(double v) {
        if (v == 0) v = 0;  // fold -0 into 0
        return mix(std::hash<double>{}(v));
    }
    Hasher& add(bool v) { return mix(v ? 1u : 2u); }
    Hasher& add(int v) { return mix(std::hash<long long>{}(v)); }
    Hasher& add(long long v) { return mix(std::hash<long long>{}(v)); }
    Hasher& add(const std::string& v) { return mix(std::hash<std::string>{}(v)); }
    Hasher& add(const Uuid& v) { return mix(hashValue(v)); }
    template <class E>
        requires std::is_enum_v<E>
    Hasher& add(E v) {
        return mix(static_cast<std::size_t>(v));
    }
    template <class T>
    Hasher& add(const std::optional<T>& v) {
        mix(v ? 1u : 0u);
        if (v) add(*v);
        return *this;
    }
    template <class T>
    Hasher& add(const CowOptional<T>& v) {  // as the optional it stands for
        mix(v ? 1u : 0u);
        if (v) add(*v);
        return *this;
    }
    template <class T>
    Hasher& add(const std::vector<T>& v) {
        mix(v.size());
        for (const auto& e : v) add(e);
        return *this;
    }
    // Records provide `void hashInto(Hasher&) const`.
    template <class T>
        requires requires(const T& t, Hasher& h) { t.hashInto(h); }
    Hasher& add(const T& v) {
        v.hashInto(*this);
        return *this;
    }

    std::size_t value() const { return seed_; }

private:
    Hasher& mix(std::size_t v) {
        seed_ ^= v + 0x9e3779b97f4a7c15ull + (seed_ << 6) + (seed_ >> 2);
        return *this;
    }
    std::size_t seed_ = 0xcbf29ce484222325ull;
};

template <class T>
std::size_t hashOf(const T& v) {
    Hasher h;
    h.add(v);
    return h.value();
}

// Hash functor for unordered containers keyed by a record (anything Hasher takes).
struct RecordHash {
    template <class T>
    std::size_t operator()(const T& v) const {
        return hashOf(v);
    }
};

}  // namespace qf
