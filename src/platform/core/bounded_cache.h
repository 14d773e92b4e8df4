#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace qf {

// A map shared between threads that empties itself whole once it holds more
// than `limit` entries: the renderers' picture caches, where recent work is
// cheap to redo and an exact least-recently-used order isn't worth its cost.
template <class Key, class Value, class Hash = std::hash<Key>>
class BoundedCache {
public:
    explicit BoundedCache(std::size_t limit) : limit_(limit) {}

    std::optional<Value> find(const Key& key) const {
        std::lock_guard lock(mutex_);
        auto it = map_.find(key);
        if (it == map_.end()) return std::nullopt;
        return it->second;
    }
    void insert(const Key& key, Value value) {
        std::lock_guard lock(mutex_);
        if (map_.size() > limit_) map_.clear();
        map_[key] = std::move(value);
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return map_.size();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        map_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<Key, Value, Hash> map_;
    std::size_t limit_;
};

}  // namespace qf
