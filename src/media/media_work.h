#pragma once

// How the store's slow work leaves and returns to the main thread.

#include <memory>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "media/media_store.h"
#include "platform/core/worker_pool.h"

namespace qf {

template <class T>
void MediaStore::offMain(std::function<T()> work, std::function<void(T)> then, bool outlastsStore) {
    QPointer<MediaStore> weak(this);
    std::function<void()> job = [weak, work = std::move(work), then = std::move(then)] {
        auto result = std::make_shared<T>(work());
        // Handed to the application object, which outlives every store: the
        // store itself may be going away on the main thread right now.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [weak, then, result] {
                if (weak) then(std::move(*result));
            },
            Qt::QueuedConnection);
    };
    if (outlastsStore)
        backgroundWork().async(std::move(job));
    else
        // Work not started when the store goes is dropped (the store waits only for what runs).
        workers_->async([lifetime = lifetime_, job = std::move(job)] {
            if (!lifetime->isCancelled()) job();
        });
}

// Pictures between the media layer's frames and Qt's images.
QImage imageOf(const av::FramePtr& frame);
av::FramePtr frameOf(const QImage& image);

}  // namespace qf
