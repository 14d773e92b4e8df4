#pragma once

// The bookkeeping of a per-asset background cache that builds one asset at a
// time: a first-in-first-out queue of requests, the asset being built, the
// assets forgotten while being built (their result is dropped) and the
// requests made while such a build ran (queued again when it ends). Main
// thread only; the owner starts and ends the builds.

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "platform/core/uuid.h"

namespace qf {

template <class Request>
class BuildQueue {
public:
    struct Entry {
        Uuid id;
        Request request;
    };

    const std::deque<Entry>& queue() const { return queue_; }
    const std::optional<Uuid>& working() const { return working_; }
    const std::set<Uuid>& stale() const { return stale_; }
    const std::map<Uuid, Request>& again() const { return again_; }

    bool isWorking(const Uuid& id) const { return working_ == id; }
    bool isQueued(const Uuid& id) const { return find(id) != queue_.end(); }

    // A request for an asset whose build runs stale is kept for when that
    // build ends (replacing an earlier one); true when that was the case.
    bool keepForAfterStaleBuild(const Uuid& id, const Request& request) {
        if (!(working_ == id && stale_.contains(id))) return false;
        again_.insert_or_assign(id, request);
        return true;
    }
    void append(const Uuid& id, Request request) { queue_.push_back({id, std::move(request)}); }
    // Moves the asset's entry (or a new one) to the front with this request.
    void putFirst(const Uuid& id, Request request) {
        if (auto it = find(id); it != queue_.end()) queue_.erase(it);
        queue_.push_front({id, std::move(request)});
    }
    // Leaves the queue; a running build turns stale.
    void forget(const Uuid& id) {
        std::erase_if(queue_, [&](const Entry& e) { return e.id == id; });
        if (working_ == id) stale_.insert(id);
    }
    // The next entry to build, now the working one; none while one runs.
    std::optional<Entry> start() {
        if (working_ || queue_.empty()) return std::nullopt;
        Entry e = std::move(queue_.front());
        queue_.pop_front();
        working_ = e.id;
        return e;
    }
    // The running build ended. True when its result is to be kept; false
    // when it ran stale, and then a request made meanwhile goes to the end
    // of the queue.
    bool end(const Uuid& id) {
        working_.reset();
        if (stale_.erase(id) == 0) return true;
        if (auto it = again_.find(id); it != again_.end()) {
            queue_.push_back({id, std::move(it->second)});
            again_.erase(it);
        }
        return false;
    }

private:
    typename std::deque<Entry>::const_iterator find(const Uuid& id) const {
        return std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) { return e.id == id; });
    }

    std::deque<Entry> queue_;
    std::optional<Uuid> working_;
    std::set<Uuid> stale_;
    std::map<Uuid, Request> again_;
};

}  // namespace qf
