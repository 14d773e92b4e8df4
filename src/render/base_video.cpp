#include "render/base_video.h"

#include <future>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/core/app_paths.h"
#include "platform/core/worker_pool.h"

namespace qf::BaseVideo {
namespace detail {
extern const std::uint8_t kBaseMp4[];
extern const std::size_t kBaseMp4Size;
}  // namespace detail

namespace {

// Writes the shipped bytes next to the other app data when the file there is
// missing or not ours (a different size), atomically.
bool ensureFile(const QString& path) {
    QFile existing(path);
    if (existing.exists() && existing.size() == static_cast<qint64>(detail::kBaseMp4Size)) {
        if (existing.open(QIODevice::ReadOnly)) {
            QByteArray bytes = existing.readAll();
            if (bytes == QByteArray::fromRawData(reinterpret_cast<const char*>(detail::kBaseMp4),
                                                 static_cast<qsizetype>(detail::kBaseMp4Size)))
                return true;
        }
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(reinterpret_cast<const char*>(detail::kBaseMp4), static_cast<qint64>(detail::kBaseMp4Size));
    return out.commit();
}

std::optional<Loaded> loadOnce() {
    const QString path = QString::fromStdString(filePath());
    if (!ensureFile(path)) return std::nullopt;
    auto asset = av::MediaFile::open(path.toStdString());
    if (!asset) return std::nullopt;
    const av::TrackInfo* track = asset->firstTrack(av::MediaType::video);
    if (!track) return std::nullopt;
    return Loaded{asset, *track, track->timeRange};
}

std::shared_future<std::optional<Loaded>>& loading(WorkerPool& pool) {
    // Started once, on the first ask, on the pool of that ask. Never
    // destroyed, like the pool: a worker may still wait on it when the
    // process ends.
    static auto* task = [&pool] {
        auto promise = std::make_shared<std::promise<std::optional<Loaded>>>();
        auto* future = new std::shared_future<std::optional<Loaded>>(promise->get_future().share());
        pool.post([promise] { promise->set_value(loadOnce()); });
        return future;
    }();
    return *task;
}

}  // namespace

// Neither is destroyed when the process ends, for the same reason.
std::mutex& lock() {
    static auto* m = new std::mutex;
    return *m;
}

std::optional<Loaded>& loaded() {
    static auto* value = new std::optional<Loaded>;
    return *value;
}

bool load(WorkerPool& pool) {
    std::optional<Loaded> result = loading(pool).get();
    std::lock_guard guard(lock());
    loaded() = result;
    return result && result->asset;
}

std::string filePath() { return (appDataSubdir("Base") + "/Base.mp4").toStdString(); }

}  // namespace qf::BaseVideo
