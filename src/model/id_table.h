#pragma once

// Hash tables keyed by clip, track and link ids for the edit rules that index
// every clip of a long timeline. Open addressing in one array: a table of ten
// thousand ids is one allocation instead of ten thousand nodes, and a lookup
// reads one or two neighbouring slots instead of chasing a pointer.
//
// Unlike the standard containers, an insertion may move every entry: hold no
// reference or iterator into a table across an insertion into it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/core/uuid.h"

namespace qf::edit_support {

// Every byte of the id reaches the low bits a table slot is taken from:
// ids the program makes are random, but a project written elsewhere may
// number its ids, and ids alike in their low bytes must not share a slot.
inline std::size_t idHash(const Uuid& id) noexcept {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, id.bytes().data(), sizeof a);
    std::memcpy(&b, id.bytes().data() + sizeof a, sizeof b);
    std::uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

namespace detail {

// Linear probing over a power-of-two array, at most half full; erasing
// shifts the entries after it back so no search ever meets a tombstone.
// `Entry` holds the id as `key(entry)` gives it.
template <class Entry, class KeyOf>
class IdTable {
public:
    template <bool Const>
    class Iter {
        using Table = std::conditional_t<Const, const IdTable, IdTable>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const Entry&, Entry&>;
        using pointer = std::conditional_t<Const, const Entry*, Entry*>;

        Iter() = default;
        Iter(Table* t, std::size_t i) : t_(t), i_(i) { skip(); }
        operator Iter<true>() const { return Iter<true>(t_, i_); }
        reference operator*() const { return t_->entries_[i_]; }
        pointer operator->() const { return &t_->entries_[i_]; }
        Iter& operator++() {
            ++i_;
            skip();
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
        std::size_t slot() const { return i_; }

    private:
        void skip() {
            while (i_ < t_->full_.size() && !t_->full_[i_]) ++i_;
        }
        Table* t_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, full_.size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, full_.size()); }

    void reserve(std::size_t n) {
        std::size_t want = 16;
        while (want < 2 * n) want *= 2;
        if (want > full_.size()) grow(want);
    }
    void clear() {
        entries_.clear();
        full_.clear();
        size_ = 0;
    }

    iterator find(const Uuid& id) { return iterator(this, locate(id)); }
    const_iterator find(const Uuid& id) const { return const_iterator(this, locate(id)); }
    bool contains(const Uuid& id) const { return locate(id) != full_.size(); }
    std::size_t count(const Uuid& id) const { return contains(id) ? 1 : 0; }

    void erase(const_iterator at) {
        std::size_t hole = at.slot();
        full_[hole] = 0;
        entries_[hole] = Entry{};
        --size_;
        const std::size_t mask = full_.size() - 1;
        // Pull back each following entry whose home is not between the hole and it.
        for (std::size_t i = (hole + 1) & mask; full_[i]; i = (i + 1) & mask) {
            const std::size_t home = idHash(KeyOf{}(entries_[i])) & mask;
            if (((i - home) & mask) >= ((i - hole) & mask)) {
                entries_[hole] = std::move(entries_[i]);
                full_[hole] = 1;
                entries_[i] = Entry{};
                full_[i] = 0;
                hole = i;
            }
        }
    }
    std::size_t erase(const Uuid& id) {
        const std::size_t i = locate(id);
        if (i == full_.size()) return 0;
        erase(const_iterator(this, i));
        return 1;
    }

protected:
    // The slot holding the id, or where it would go (its slot index and
    // whether it was there already).
    std::pair<std::size_t, bool> place(const Uuid& id) {
        if (2 * (size_ + 1) > full_.size()) grow(full_.empty() ? 16 : 2 * full_.size());
        const std::size_t mask = full_.size() - 1;
        for (std::size_t i = idHash(id) & mask;; i = (i + 1) & mask) {
            if (!full_[i]) return {i, false};
            if (KeyOf{}(entries_[i]) == id) return {i, true};
        }
    }
    void fill(std::size_t i, Entry e) {
        entries_[i] = std::move(e);
        full_[i] = 1;
        ++size_;
    }
    std::vector<Entry> entries_;

private:
    std::size_t locate(const Uuid& id) const {
        if (size_ == 0) return full_.size();
        const std::size_t mask = full_.size() - 1;
        for (std::size_t i = idHash(id) & mask; full_[i]; i = (i + 1) & mask)
            if (KeyOf{}(entries_[i]) == id) return i;
        return full_.size();
    }
    void grow(std::size_t capacity) {
        std::vector<Entry> old = std::move(entries_);
        std::vector<std::uint8_t> oldFull = std::move(full_);
        entries_.assign(capacity, Entry{});
        full_.assign(capacity, 0);
        size_ = 0;
        const std::size_t mask = capacity - 1;
        for (std::size_t k = 0; k < oldFull.size(); ++k) {
            if (!oldFull[k]) continue;
            std::size_t i = idHash(KeyOf{}(old[k])) & mask;
            while (full_[i]) i = (i + 1) & mask;
            fill(i, std::move(old[k]));
        }
    }
    std::vector<std::uint8_t> full_;
    std::size_t size_ = 0;
};

struct SetKey {
    const Uuid& operator()(const Uuid& id) const { return id; }
};
struct MapKey {
    template <class P>
    const Uuid& operator()(const P& p) const {
        return p.first;
    }
};

}  // namespace detail

// A set of ids.
class IdSet : public detail::IdTable<Uuid, detail::SetKey> {
public:
    IdSet() = default;
    template <class It>
    IdSet(It first, It last) {
        for (; first != last; ++first) insert(*first);
    }
    std::pair<iterator, bool> insert(const Uuid& id) {
        auto [i, there] = place(id);
        if (!there) fill(i, id);
        return {iterator(this, i), !there};
    }
};

// A map from ids to values. Entries are pairs whose key must not be changed.
template <class V>
class IdMap : public detail::IdTable<std::pair<Uuid, V>, detail::MapKey> {
    using Base = detail::IdTable<std::pair<Uuid, V>, detail::MapKey>;

public:
    using iterator = typename Base::iterator;
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Uuid& id, Args&&... args) {
        auto [i, there] = this->place(id);
        if (!there) this->fill(i, std::pair<Uuid, V>(id, V(std::forward<Args>(args)...)));
        return {iterator(this, i), !there};
    }
    template <class A>
    std::pair<iterator, bool> emplace(const Uuid& id, A&& value) {
        return try_emplace(id, std::forward<A>(value));
    }
    V& operator[](const Uuid& id) { return try_emplace(id).first->second; }
};

}  // namespace qf::edit_support
