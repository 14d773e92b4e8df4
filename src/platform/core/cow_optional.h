#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace qf {

// An optional value that copies share until one of them is written: a copy
// costs a pointer, not the value. For the large records a clip carries only
// now and then (a grade, a transform, a mask…): an edit that moves thousands
// of clips copies each clip, and the records it does not touch stay shared.
//
// Reads and writes as std::optional<T> does. Writing through a box that shares
// its value (operator*, operator->, value() or emplace on a non-const box)
// first gives it its own copy, so the other copies never see the change. A
// reference taken that way stays this box's only until the box is copied.
template <class T>
class CowOptional {
public:
    using value_type = T;

    CowOptional() = default;
    CowOptional(std::nullopt_t) {}
    CowOptional(const T& v) : p_(std::make_shared<T>(v)) {}
    CowOptional(T&& v) : p_(std::make_shared<T>(std::move(v))) {}
    CowOptional(const std::optional<T>& v) : p_(v ? std::make_shared<T>(*v) : nullptr) {}
    CowOptional(std::optional<T>&& v) : p_(v ? std::make_shared<T>(std::move(*v)) : nullptr) {}

    operator std::optional<T>() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return p_ != nullptr; }

    const T& operator*() const { return *p_; }
    const T* operator->() const { return p_.get(); }
    T& operator*() { return own(); }
    T* operator->() { return &own(); }

    const T& value() const {
        if (!p_) throw std::bad_optional_access();
        return *p_;
    }
    T& value() {
        if (!p_) throw std::bad_optional_access();
        return own();
    }
    template <class U>
    T value_or(U&& fallback) const {
        return p_ ? *p_ : static_cast<T>(std::forward<U>(fallback));
    }

    template <class... Args>
    T& emplace(Args&&... args) {
        p_ = std::make_shared<T>(std::forward<Args>(args)...);
        return *p_;
    }
    void reset() { p_.reset(); }
    void swap(CowOptional& other) noexcept { p_.swap(other.p_); }

    // True when both hold the same stored value (not just an equal one).
    bool sharesWith(const CowOptional& other) const { return p_ && p_ == other.p_; }

    friend bool operator==(const CowOptional& a, const CowOptional& b) {
        if (a.p_ == b.p_) return true;
        return a.p_ && b.p_ && *a.p_ == *b.p_;
    }
    friend bool operator==(const CowOptional& a, std::nullopt_t) { return !a.p_; }
    friend bool operator==(const CowOptional& a, const std::optional<T>& b) {
        return a.p_ ? b && *a.p_ == *b : !b;
    }
    friend bool operator==(const CowOptional& a, const T& b) { return a.p_ && *a.p_ == b; }

private:
    T& own() {
        // Only this box could copy from itself meanwhile, so a count of one
        // cannot rise under us; the fence orders our writes after the reads
        // of copies released on other threads.
        if (p_.use_count() > 1)
            p_ = std::make_shared<T>(*p_);
        else
            std::atomic_thread_fence(std::memory_order_acquire);
        return *p_;
    }

    std::shared_ptr<T> p_;
};

}  // namespace qf
