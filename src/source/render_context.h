#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace qf {

// The renderer's caches (baked grades and parsed tables, drawn titles and
// captions, effect masks and cubes, camera-log cubes) live here, one of each
// kind, made on first use and freed with the context. Whoever renders owns a
// context and hands it down: the compositor for the pictures it makes, the
// media store for its posters and thumbnails. Safe to use from any thread;
// each cache guards itself.
class RenderContext {
public:
    RenderContext() = default;
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The context's cache of type T (default-constructed on first use). The
    // reference stays valid as long as the context.
    template <class T>
    T& cache() {
        std::lock_guard guard(lock_);
        auto& slot = caches_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    std::mutex lock_;
    std::map<std::type_index, std::shared_ptr<void>> caches_;
};

}  // namespace qf
