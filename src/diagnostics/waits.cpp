/*
 * Blocks the caller in a nested event loop while a timer polls a condition, so results posted to
 * the main thread can still arrive. The import and base video waits start their work, then poll
 * shared storage for the answer; a callback that comes after the timeout writes to that storage
 * and not to a stack frame that is gone.
 */
#include "diagnostics/waits.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "render/base_video.h"

namespace qf::diagnostics {

bool waitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs) {
    if (done()) return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    bool held = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Asked before the clock, so a condition that comes true by the last poll still counts.
        if (done()) {
            held = true;
            loop.quit();
        } else if (clock.elapsed() >= timeoutMs) {
            loop.quit();
        }
    });
    poll.start(pollMs);
    loop.exec();
    return held;
}

std::optional<MediaAsset> importAndWait(MediaStore& media, const QString& path, int timeoutMs) {
    auto answer = awaitAnswer<std::optional<MediaAsset>>(
        [&](std::function<void(std::optional<MediaAsset>)> done) {
            media.importFile(path.toStdString(), std::nullopt, std::move(done));
        },
        timeoutMs);
    return answer ? *answer : std::nullopt;
}

bool loadBaseVideo() {
    auto loaded = std::make_shared<std::optional<bool>>();
    runThenOnMain(
        backgroundWork(), nullptr,
        [] { return BaseVideo::load(WorkerPool::shared()); },
        [loaded](bool ok) { *loaded = ok; });
    waitUntil([&] { return loaded->has_value(); }, 120000);
    return loaded->value_or(false);
}

}  // namespace qf::diagnostics
