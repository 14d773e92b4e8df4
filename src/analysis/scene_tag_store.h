#pragma once

// Gives every imported video and still image its scene keywords, in the
// background, one file at a time and only while no viewer plays, and keeps
// them in memory and in one small JSON file per media file version.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>

#include "analysis/scene_tags.h"

namespace qf {

class SerialQueue;

namespace vision {
class FaceDetector;
}

class SceneTagStore : public QObject {
    Q_OBJECT
public:
    static SceneTagStore& shared();
    explicit SceneTagStore(QObject* parent = nullptr);
    ~SceneTagStore() override;

    // Asks for the file's tags; returns at once. The media store calls it for
    // every still it loads (isVideo false, duration 0) and video it adopts.
    void make(const QString& path, bool isVideo, double duration);
    // Drops the file's tags and pending work (the cache file stays); work
    // already running for it is dropped when it ends.
    void forget(const QString& path);
    // From memory, else from the cache file, else none.
    std::optional<SceneTags> tags(const QString& path);
    // Raised each time a file's tags are newly made or a file is forgotten.
    long long version() const { return version_; }

    // "Scenes" in the app data folder, created on every use.
    static QString folder();
    static QString cacheFile(const QString& path);

    // The work itself (blocking; any worker thread; no store state).
    static std::optional<SceneTags> seeVideo(const QString& path, double duration);
    static std::optional<SceneTags> seePhoto(const QString& path);
    static std::optional<SceneTags> seePhotoDescribed(const QString& path);
    using Labels = std::vector<std::pair<std::string, double>>;
    static SceneTags gather(const std::vector<std::pair<double, Labels>>& observations);
    // Keywords from the on-device language model; none where there is none.
    static std::optional<std::vector<std::string>> describe(const QImage& image);
    // The model's answer as keywords: lower-cased, split at commas, trimmed,
    // without empty, long (over 30 characters) or 4-word pieces; at most 12.
    static std::optional<std::vector<std::string>> keywords(const std::string& answer);
    // Every classifier label of a video with its best confidence, "%s %.2f", joined by ", ".
    static std::string allLabels(const QString& path, double duration);

    // How many frames a video of this duration is sampled at, and which of
    // them are described; exposed for tests.
    static int frameCount(double duration);
    static std::vector<double> frameTimes(double duration);
    static std::vector<int> describedFrames(double duration, int frames);

signals:
    void versionChanged(long long version);

private:
    struct Item {
        QString path;
        bool isVideo = false;
        double duration = 0;
    };
    static Labels classify(const QImage& image, vision::FaceDetector& faces);
    void next();
    void finish(const QString& path, std::optional<SceneTags> result);
    void save(const SceneTags& tags, const QString& path);
    void bump();

    long long version_ = 0;
    std::map<QString, SceneTags> made_;
    std::vector<Item> queue_;
    std::optional<QString> working_;
    std::set<QString> stale_;
    std::map<QString, Item> again_;
    std::unique_ptr<SerialQueue> worker_;
};

}  // namespace qf
