#pragma once

// Fills the clip and music analysis caches ahead of use: one file at a time,
// in the background, never starting one while a viewer plays, so planners and
// agent tools usually find a file's analysis ready.

#include <deque>
#include <memory>
#include <set>

#include <QObject>
#include <QString>

#include "model/media_asset.h"

namespace qf {

class SerialQueue;

class AnalysisWarmer : public QObject {
    Q_OBJECT
public:
    static AnalysisWarmer& shared();
    explicit AnalysisWarmer(QObject* parent = nullptr);
    ~AnalysisWarmer() override;

    // Queues the file once per path for this run; returns at once. `song`
    // runs the music analysis instead of the clip analysis.
    void warm(const QString& path, MediaKind kind, bool song);

    // Lets a file that changed on disk be queued again.
    void forgetQueued(const QString& path) { queued_.erase(path); }

    bool working() const { return working_; }
    std::size_t waiting() const { return queue_.size(); }

signals:
    // One file's analysis ended (its result is in the cache, or there was none).
    void finished(const QString& path);

private:
    struct Entry {
        QString path;
        MediaKind kind;
        bool song;
    };
    void next();

    std::deque<Entry> queue_;
    std::set<QString> queued_;
    bool working_ = false;
    std::unique_ptr<SerialQueue> worker_;
};

}  // namespace qf
