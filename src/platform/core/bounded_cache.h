#pragma once

#include <cstddef>
#include <functional>
#include <list>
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

// A map shared between threads bounded by what its values weigh (bytes, as
// `weigh` tells) rather than by their count: when an insert takes it over
// the limit, the entries used least recently go first. For caches whose
// entries differ widely in size and whose working set may be large (a long
// cut's titles), where emptying whole would redraw them all on every build.
template <class Key, class Value, class Hash = std::hash<Key>>
class WeighedCache {
public:
    using Weigh = std::function<std::size_t(const Value&)>;
    WeighedCache(std::size_t limitBytes, Weigh weigh) : limit_(limitBytes), weigh_(std::move(weigh)) {}

    std::optional<Value> find(const Key& key) const {
        std::lock_guard lock(mutex_);
        auto it = map_.find(key);
        if (it == map_.end()) return std::nullopt;
        order_.splice(order_.begin(), order_, it->second);  // now the most recent
        return it->second->value;
    }
    void insert(const Key& key, Value value) {
        const std::size_t weight = weigh_(value);
        std::lock_guard lock(mutex_);
        if (auto it = map_.find(key); it != map_.end()) {
            total_ -= it->second->weight;
            order_.erase(it->second);
            map_.erase(it);
        }
        if (weight > limit_) return;  // would push out everything and still not fit
        order_.push_front(Entry{key, std::move(value), weight});
        map_.emplace(key, order_.begin());
        total_ += weight;
        while (total_ > limit_) {
            const Entry& last = order_.back();
            total_ -= last.weight;
            map_.erase(last.key);
            order_.pop_back();
        }
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return map_.size();
    }
    std::size_t weight() const {
        std::lock_guard lock(mutex_);
        return total_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        map_.clear();
        order_.clear();
        total_ = 0;
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t weight;
    };
    mutable std::mutex mutex_;
    mutable std::list<Entry> order_;  // most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> map_;
    std::size_t total_ = 0;
    std::size_t limit_;
    Weigh weigh_;
};

}  // namespace qf
