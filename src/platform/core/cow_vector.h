#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace qf {

// A list with value semantics that shares storage between copies at two
// levels: copies share the whole list until one of them changes it, and even
// then each element stays shared until that element itself is written. The
// editor keeps up to 200 undo snapshots of a project; a step that changes one
// clip of ten thousand costs one clip and a list of pointers, not a new list.
// Two copies compare equal without looking inside the elements they share.
template <class T>
class CowVector {
    using Slot = std::shared_ptr<T>;
    using Slots = std::vector<Slot>;

public:
    using value_type = T;

    // Iterates the elements as const T&.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(typename Slots::const_iterator it) : it_(it) {}
        reference operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        reference operator[](difference_type n) const { return *it_[n]; }
        const_iterator& operator++() { ++it_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++it_; return t; }
        const_iterator& operator--() { --it_; return *this; }
        const_iterator operator--(int) { auto t = *this; --it_; return t; }
        const_iterator& operator+=(difference_type n) { it_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { it_ -= n; return *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.it_ - b.it_; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.it_ == b.it_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.it_ <=> b.it_; }

    private:
        typename Slots::const_iterator it_;
    };
    using iterator = const_iterator;

    // A read-only view with the shape of a const std::vector (size, [], iteration).
    // It converts to a std::vector copy where an interface wants one; inside the
    // edit rules, iterate the CowVector itself instead.
    class View {
    public:
        explicit View(const CowVector& v) : v_(&v) {}
        std::size_t size() const { return v_->size(); }
        bool empty() const { return v_->empty(); }
        const T& operator[](std::size_t i) const { return (*v_)[i]; }
        const T& front() const { return v_->front(); }
        const T& back() const { return v_->back(); }
        const_iterator begin() const { return v_->begin(); }
        const_iterator end() const { return v_->end(); }
        std::vector<T> toVector() const { return v_->toVector(); }
        operator std::vector<T>() const { return v_->toVector(); }
        friend bool operator==(const View& a, const std::vector<T>& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
        }

    private:
        const CowVector* v_;
    };

    CowVector() = default;
    CowVector(std::initializer_list<T> init) { assign(std::vector<T>(init)); }
    explicit CowVector(std::vector<T> v) { assign(std::move(v)); }
    CowVector& operator=(std::vector<T> v) {
        assign(std::move(v));
        return *this;
    }

    // ---- reading: never copies
    View get() const { return View(*this); }
    std::size_t size() const { return data_ ? data_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return *(*data_)[i]; }
    const T& front() const { return *data_->front(); }
    const T& back() const { return *data_->back(); }
    const_iterator begin() const { return const_iterator(items().begin()); }
    const_iterator end() const { return const_iterator(items().end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    std::vector<T> toVector() const {
        std::vector<T> out;
        out.reserve(size());
        for (const auto& s : items()) out.push_back(*s);
        return out;
    }

    // ---- writing: detaches only what it touches
    // The element at i, private to this copy.
    T& at(std::size_t i) {
        Slot& s = ownItems()[i];
        if (s.use_count() > 1) s = std::make_shared<T>(*s);
        return *s;
    }
    void push_back(const T& v) { ownItems().push_back(std::make_shared<T>(v)); }
    void push_back(T&& v) { ownItems().push_back(std::make_shared<T>(std::move(v))); }
    void insert(std::size_t at, T v) {
        auto& s = ownItems();
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), std::make_shared<T>(std::move(v)));
    }
    void erase(std::size_t at) {
        auto& s = ownItems();
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Removes the elements the predicate picks; returns how many.
    template <class Pred>
    std::size_t eraseIf(Pred pred) {
        if (empty()) return 0;
        bool any = false;
        for (const auto& s : items()) any = any || pred(static_cast<const T&>(*s));
        if (!any) return 0;
        return std::erase_if(ownItems(), [&](const Slot& s) { return pred(static_cast<const T&>(*s)); });
    }
    // Calls fn(T&) on the elements the predicate picks, detaching only those.
    template <class Pred, class Fn>
    void mutateWhere(Pred pred, Fn fn) {
        for (std::size_t i = 0; i < size(); ++i)
            if (pred(static_cast<const T&>((*this)[i]))) fn(at(i));
    }
    // Calls fn(T&) on every element (detaches them all: for small lists).
    template <class Fn>
    void mutateEach(Fn fn) {
        for (std::size_t i = 0; i < size(); ++i) fn(at(i));
    }
    // Keeps the elements at these indices, in this order (others are dropped).
    void reorder(const std::vector<std::size_t>& indices) {
        Slots next;
        next.reserve(indices.size());
        for (std::size_t i : indices) next.push_back(items()[i]);
        data_ = std::make_shared<Slots>(std::move(next));
    }
    void assign(std::vector<T> v) {
        auto next = std::make_shared<Slots>();
        next->reserve(v.size());
        for (auto& e : v) next->push_back(std::make_shared<T>(std::move(e)));
        data_ = std::move(next);
    }
    void clear() { data_.reset(); }
    void reserve(std::size_t n) { ownItems().reserve(n); }

    bool sharesStorageWith(const CowVector& other) const { return data_ == other.data_; }
    bool sharesElement(std::size_t i, const CowVector& other, std::size_t j) const {
        return items()[i] == other.items()[j];
    }

    friend bool operator==(const CowVector& a, const CowVector& b) {
        if (a.data_ == b.data_) return true;
        const Slots& x = a.items();
        const Slots& y = b.items();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] != y[i] && !(*x[i] == *y[i])) return false;
        return true;
    }

private:
    const Slots& items() const { return data_ ? *data_ : emptyItems(); }
    Slots& ownItems() {
        if (!data_) data_ = std::make_shared<Slots>();
        else if (data_.use_count() > 1) data_ = std::make_shared<Slots>(*data_);
        return *data_;
    }
    static const Slots& emptyItems() {
        static const Slots e;
        return e;
    }
    std::shared_ptr<Slots> data_;
};

}  // namespace qf
