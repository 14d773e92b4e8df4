#pragma once

// Where subject masks find their mattes. The renderer only reads them; the
// store that keeps them (media analysis) stands below the renderer, so the
// layer that knows both hands one in through `mattesFrom`.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/uuid.h"
#include "platform/image/frame.h"

namespace qf {

class MatteSource {
public:
    virtual ~MatteSource() = default;
    // The subject's matte nearest to a source time as a gray8 picture; none
    // without stored frames. Called from any thread while frames are drawn.
    virtual std::optional<image::Frame> image(const Uuid& subject, double at) const = 0;
    // Changes whenever what `image` gives may have changed, so a picture
    // made from the mattes is made again.
    virtual std::uint64_t revision() const = 0;
};

// A matte source over a store with `image(subject, at)` and `count()` (the
// subject matte store), keeping it alive; none for no store.
template <class Store>
std::shared_ptr<const MatteSource> mattesFrom(std::shared_ptr<Store> store) {
    class Over final : public MatteSource {
    public:
        explicit Over(std::shared_ptr<Store> store) : store_(std::move(store)) {}
        std::optional<image::Frame> image(const Uuid& subject, double at) const override {
            return store_->image(subject, at);
        }
        std::uint64_t revision() const override { return store_->count(); }

    private:
        std::shared_ptr<Store> store_;
    };
    if (!store) return nullptr;
    return std::make_shared<const Over>(std::move(store));
}

}  // namespace qf
