// How quickly an imported file becomes usable: the import's own report, the
// library's poster and a frame from the middle of the media, each timed from
// the start of the import.

#include <memory>

#include "diagnostics/scenarios/launch_chain.h"
#include "diagnostics/scenarios/scenario_context.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/scheduler.h"
#include "media/media_store.h"

namespace qf::scenarios {

namespace {

constexpr double kWatchPoll = 0.05;
// A poster that has not come by then never will.
constexpr double kWatchLimit = 120;

class ImportWatch : public std::enable_shared_from_this<ImportWatch> {
public:
    ImportWatch(ContextPtr context, double start, MediaAsset asset)
        : c_(std::move(context)), start_(start), asset_(std::move(asset)) {}

    void poll() {
        if (!c_->model) return;
        EditorModel& m = *c_->model;
        const double elapsed = m.scheduler().mediaTime() - start_;
        if (elapsed >= kWatchLimit) {
            if (!poster_) c_->line(QStringLiteral("IMPORT poster never"));
            return;
        }
        if (poster_ && frame_) return;
        MediaStore& media = m.library().media();
        if (!poster_ && media.posters().contains(asset_.id)) {
            c_->line(QString::asprintf("IMPORT poster %.2fs", m.scheduler().mediaTime() - start_));
            poster_ = true;
        }
        // A miss asks the store for the picture, so a later poll finds it.
        if (!frame_ && media.thumbnail(asset_.id, asset_.duration * 0.5)) {
            c_->line(QString::asprintf("IMPORT frame %.2fs", m.scheduler().mediaTime() - start_));
            frame_ = true;
        }
        after(c_, kWatchPoll, [self = shared_from_this()] { self->poll(); });
    }

private:
    ContextPtr c_;
    double start_;
    MediaAsset asset_;
    bool poster_ = false;
    bool frame_ = false;
};

// The imported item at 0 s on the first tracks, as one undoable insert; a
// project missing either first track is left as it is.
void placeAtStart(EditorModel& m, const MediaAsset& asset) {
    const Project& p = m.project();
    if (p.videoTracks.empty() || p.audioTracks.empty()) return;
    m.insert(m.makeClips(DragPayload::asset(asset.id), 0, p.videoTracks.front().id, p.audioTracks.front().id));
}

}  // namespace

void importTest(const ContextPtr& context, const QString& path, bool offerMatch, Done done) {
    if (!context->model) return done();
    EditorModel& m = *context->model;
    const double start = m.scheduler().mediaTime();
    const ContextPtr c = context;
    m.library().importFiles({path}, offerMatch, [c, start](std::vector<MediaAsset> added) {
        if (added.empty() || !c->model) return;
        EditorModel& model = *c->model;
        c->line(QString::asprintf("IMPORT imported %.2fs", model.scheduler().mediaTime() - start));
        if (c->args.has(QStringLiteral("--to-timeline"))) placeAtStart(model, added.front());
        std::make_shared<ImportWatch>(c, start, added.front())->poll();
    });
    done();
}

}  // namespace qf::scenarios
