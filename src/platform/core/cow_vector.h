#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qf {

// A list with value semantics whose storage is shared until one copy writes.
// Copying a project therefore copies a few pointers, and two copies that were
// never changed compare equal without looking at their elements.
template <class T>
class CowVector {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = typename std::vector<T>::iterator;

    CowVector() = default;
    CowVector(std::initializer_list<T> init) : data_(std::make_shared<std::vector<T>>(init)) {}
    explicit CowVector(std::vector<T> v) : data_(std::make_shared<std::vector<T>>(std::move(v))) {}

    // Read access never copies.
    const std::vector<T>& get() const { return data_ ? *data_ : emptyList(); }
    operator const std::vector<T>&() const { return get(); }
    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const T& operator[](std::size_t i) const { return get()[i]; }
    const T& front() const { return get().front(); }
    const T& back() const { return get().back(); }
    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    const_iterator cbegin() const { return get().begin(); }
    const_iterator cend() const { return get().end(); }

    // Write access: detaches from any other copy first.
    std::vector<T>& mut() {
        if (!data_) {
            data_ = std::make_shared<std::vector<T>>();
        } else if (data_.use_count() > 1) {
            data_ = std::make_shared<std::vector<T>>(*data_);
        }
        return *data_;
    }
    T& at(std::size_t i) { return mut()[i]; }
    void push_back(const T& v) { mut().push_back(v); }
    void push_back(T&& v) { mut().push_back(std::move(v)); }
    void clear() { data_.reset(); }
    CowVector& operator=(std::vector<T> v) {
        data_ = std::make_shared<std::vector<T>>(std::move(v));
        return *this;
    }

    bool sharesStorageWith(const CowVector& other) const { return data_ == other.data_; }

    friend bool operator==(const CowVector& a, const CowVector& b) {
        if (a.data_ == b.data_) return true;
        return a.get() == b.get();
    }

private:
    static const std::vector<T>& emptyList() {
        static const std::vector<T> e;
        return e;
    }
    std::shared_ptr<std::vector<T>> data_;
};

}  // namespace qf
