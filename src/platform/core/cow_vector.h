#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <new>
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
//
// Elements a step writes by the thousand are copied side by side into one
// block (`detach`): one allocation instead of one per element, and the copies
// read in order stay in cache. Each element still counts its own owners.
namespace cow_detail {

// Memory for elements copied together: one allocation, handed out in order,
// returned to the system when the last element in it is freed. Elements may
// be freed on any thread.
class Batch {
public:
    explicit Batch(std::size_t count) : count_(count) {}
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Room for one element of `bytes`, or null once the block is full. The
    // first request sizes the block: every element of a batch is alike.
    void* take(std::size_t bytes, std::size_t align) {
        const std::size_t stride = (bytes + align - 1) / align * align;
        if (!storage_) {
            storage_ = static_cast<char*>(::operator new(stride * count_, std::align_val_t(align)));
            stride_ = stride;
            align_ = align;
        }
        if (stride != stride_ || used_ == count_) return nullptr;
        live_.fetch_add(1, std::memory_order_relaxed);
        return storage_ + stride_ * used_++;
    }
    bool holds(const void* p) const {
        const char* c = static_cast<const char*>(p);
        return storage_ && c >= storage_ && c < storage_ + stride_ * count_;
    }
    // One element, or the filler's hold, gone; the last frees the batch.
    void release() {
        if (live_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

private:
    ~Batch() {
        if (storage_) ::operator delete(storage_, std::align_val_t(align_));
    }

    std::size_t count_;
    std::size_t used_ = 0;
    std::size_t stride_ = 0;
    std::size_t align_ = 0;
    char* storage_ = nullptr;
    std::atomic<std::size_t> live_{1};  // the filler holds it until done
};

// Hands out a batch's room to std::allocate_shared; past the batch's end it
// falls back to the heap.
template <class U>
struct BatchAllocator {
    using value_type = U;
    Batch* batch;
    explicit BatchAllocator(Batch* b) : batch(b) {}
    template <class V>
    BatchAllocator(const BatchAllocator<V>& other) : batch(other.batch) {}
    U* allocate(std::size_t n) {
        if (n == 1)
            if (void* p = batch->take(sizeof(U), alignof(U))) return static_cast<U*>(p);
        return std::allocator<U>().allocate(n);
    }
    void deallocate(U* p, std::size_t n) {
        if (batch->holds(p))
            batch->release();
        else
            std::allocator<U>().deallocate(p, n);
    }
    template <class V>
    friend bool operator==(const BatchAllocator& a, const BatchAllocator<V>& b) {
        return a.batch == b.batch;
    }
};

}  // namespace cow_detail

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
    // Makes the elements at these places private to this copy, as at() would,
    // copying the shared ones side by side into one block. Call before writing
    // many elements in one step.
    template <class Places>
    void detach(const Places& places) {
        std::vector<Slot*> shared;
        for (std::size_t i : places) {
            Slot& s = ownRun(i >> kRunBits)[i & kRunMask];
            if (s.use_count() > 1) shared.push_back(&s);
        }
        // Two or three copies are cheaper one by one than through a block.
        if (shared.size() < 4) {
            for (Slot* s : shared) *s = std::make_shared<T>(**s);
            return;
        }
        auto* batch = new cow_detail::Batch(shared.size());
        for (Slot* s : shared) *s = std::allocate_shared<T>(cow_detail::BatchAllocator<T>(batch), **s);
        batch->release();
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
        std::vector<std::size_t> picked;
        for (std::size_t i = 0; i < size(); ++i)
            if (pred(static_cast<const T&>((*this)[i]))) picked.push_back(i);
        detach(picked);
        for (std::size_t i : picked) fn(at(i));
    }
    // Calls fn(T&) on every element (detaches them all: for small lists).
    template <class Fn>
    void mutateEach(Fn fn) {
        mutateWhere([](const T&) { return true; }, fn);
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
