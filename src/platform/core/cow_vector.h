#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace qf {

// A list with value semantics that shares storage between copies at three
// levels: copies share the whole list until one of them changes it; then the
// list's pointers are held in runs of 64, and a run stays shared until one of
// its elements is written; and each element stays shared until it itself is
// written. The editor keeps up to 200 undo snapshots of a project; a step that
// changes one clip of ten thousand costs one clip, one run of 64 pointers and
// the list of runs (157 pointers), not a new list of ten thousand. Two copies
// compare equal without looking inside the runs and elements they share.
template <class T>
class CowVector {
    using Slot = std::shared_ptr<T>;
    using Slots = std::vector<Slot>;
    static constexpr std::size_t kRunBits = 6;
    static constexpr std::size_t kRun = std::size_t{1} << kRunBits;  // pointers per run
    static constexpr std::size_t kRunMask = kRun - 1;
    using Run = std::vector<Slot>;  // full but for the last
    struct Data {
        std::vector<std::shared_ptr<Run>> runs;
        std::size_t size = 0;
        const Slot& slot(std::size_t i) const { return (*runs[i >> kRunBits])[i & kRunMask]; }
    };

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
        const_iterator(const Data* data, std::size_t i) : data_(data), i_(i) {}
        reference operator*() const { return *data_->slot(i_); }
        pointer operator->() const { return data_->slot(i_).get(); }
        reference operator[](difference_type n) const { return *data_->slot(i_ + static_cast<std::size_t>(n)); }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++i_; return t; }
        const_iterator& operator--() { --i_; return *this; }
        const_iterator operator--(int) { auto t = *this; --i_; return t; }
        const_iterator& operator+=(difference_type n) { i_ += static_cast<std::size_t>(n); return *this; }
        const_iterator& operator-=(difference_type n) { i_ -= static_cast<std::size_t>(n); return *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

    private:
        const Data* data_ = nullptr;
        std::size_t i_ = 0;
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
    std::size_t size() const { return data_ ? data_->size : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return *data_->slot(i); }
    const T& front() const { return *data_->slot(0); }
    const T& back() const { return *data_->slot(size() - 1); }
    const_iterator begin() const { return const_iterator(data_.get(), 0); }
    const_iterator end() const { return const_iterator(data_.get(), size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    std::vector<T> toVector() const {
        std::vector<T> out;
        out.reserve(size());
        for (const T& e : *this) out.push_back(e);
        return out;
    }

    // ---- writing: detaches only what it touches
    // The element at i, private to this copy.
    T& at(std::size_t i) {
        Run& run = ownRun(i >> kRunBits);
        Slot& s = run[i & kRunMask];
        if (s.use_count() > 1) s = std::make_shared<T>(*s);
        return *s;
    }
    void push_back(const T& v) { append(std::make_shared<T>(v)); }
    void push_back(T&& v) { append(std::make_shared<T>(std::move(v))); }
    void insert(std::size_t at, T v) {
        Slots all = flattened();
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), std::make_shared<T>(std::move(v)));
        rebuild(std::move(all));
    }
    void erase(std::size_t at) {
        Slots all = flattened();
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(at));
        rebuild(std::move(all));
    }
    // Removes the elements the predicate picks; returns how many.
    template <class Pred>
    std::size_t eraseIf(Pred pred) {
        if (empty()) return 0;
        bool any = false;
        for (const T& e : *this) any = any || pred(e);
        if (!any) return 0;
        Slots all = flattened();
        const std::size_t removed = std::erase_if(all, [&](const Slot& s) { return pred(static_cast<const T&>(*s)); });
        rebuild(std::move(all));
        return removed;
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
        for (std::size_t i : indices) next.push_back(data_->slot(i));
        rebuild(std::move(next));
    }
    void assign(std::vector<T> v) {
        Slots all;
        all.reserve(v.size());
        for (auto& e : v) all.push_back(std::make_shared<T>(std::move(e)));
        rebuild(std::move(all));
    }
    void clear() { data_.reset(); }
    void reserve(std::size_t n) { ownData().runs.reserve((n + kRunMask) >> kRunBits); }

    bool sharesStorageWith(const CowVector& other) const { return data_ == other.data_; }
    bool sharesElement(std::size_t i, const CowVector& other, std::size_t j) const {
        return data_->slot(i) == other.data_->slot(j);
    }

    friend bool operator==(const CowVector& a, const CowVector& b) {
        if (a.data_ == b.data_) return true;
        if (a.size() != b.size()) return false;
        if (a.empty()) return true;
        const auto& x = a.data_->runs;
        const auto& y = b.data_->runs;
        for (std::size_t r = 0; r < x.size(); ++r) {
            if (x[r] == y[r]) continue;
            const Run& p = *x[r];
            const Run& q = *y[r];
            for (std::size_t k = 0; k < p.size(); ++k)
                if (p[k] != q[k] && !(*p[k] == *q[k])) return false;
        }
        return true;
    }

private:
    Data& ownData() {
        if (!data_)
            data_ = std::make_shared<Data>();
        else if (data_.use_count() > 1)
            data_ = std::make_shared<Data>(*data_);
        return *data_;
    }
    Run& ownRun(std::size_t r) {
        Data& d = ownData();
        auto& run = d.runs[r];
        if (run.use_count() > 1) run = std::make_shared<Run>(*run);
        return *run;
    }
    void append(Slot s) {
        Data& d = ownData();
        if (d.size & kRunMask) {
            ownRun(d.runs.size() - 1).push_back(std::move(s));
        } else {
            auto run = std::make_shared<Run>();
            run->reserve(kRun);
            run->push_back(std::move(s));
            d.runs.push_back(std::move(run));
        }
        ++d.size;
    }
    Slots flattened() const {
        Slots all;
        all.reserve(size());
        if (data_)
            for (const auto& run : data_->runs) all.insert(all.end(), run->begin(), run->end());
        return all;
    }
    void rebuild(Slots all) {
        auto next = std::make_shared<Data>();
        next->size = all.size();
        next->runs.reserve((all.size() + kRunMask) >> kRunBits);
        for (std::size_t i = 0; i < all.size(); i += kRun) {
            const std::size_t end = std::min(all.size(), i + kRun);
            auto run = std::make_shared<Run>();
            run->reserve(kRun);
            for (std::size_t k = i; k < end; ++k) run->push_back(std::move(all[k]));
            next->runs.push_back(std::move(run));
        }
        data_ = std::move(next);
    }

    std::shared_ptr<Data> data_;
};

}  // namespace qf
