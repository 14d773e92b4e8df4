// The parts around the viewer's picture: the transport bar under it, and the
// empty-project prompt and the library hover frame on it. Each new viewer
// gets its own; the view places them and shows each only while it applies.
// The bar belongs to one tab's model, so another tab gets a bar of its own.

#include <vector>

#include <QPointer>
#include <QVBoxLayout>

#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "media/source_preview_state.h"
#include "ui/viewer/preview_view.h"
#include "ui/viewer/source_frame.h"
#include "ui/viewer/transport_bar.h"

namespace qf::viewer {

namespace {

class ViewerParts : public QObject {
public:
    explicit ViewerParts(PreviewView& view) : QObject(&view), view_(view) {
        prompt_ = new EmptyViewerPrompt(false, [this] {
            if (EditorModel* m = view_.model()) m->library().showImportPanel();
        });
        prompt_->setObjectName(QStringLiteral("emptyViewerPrompt"));
        view_.setPromptLayer(prompt_);
        frame_ = new SourceFrame({});
        frame_->setObjectName(QStringLiteral("sourceFrame"));
        view_.setSourceFrameLayer(frame_);
        connect(&view_, &PreviewView::modelChanged, this, [this] { follow(); });
        connect(&view_, &PreviewView::zoomChanged, this, [this] {
            if (bar_) bar_->setZoom(view_.zoom());
        });
        follow();
    }

private:
    void follow() {
        for (const auto& c : watch_) QObject::disconnect(c);
        watch_.clear();
        delete bar_.data();
        EditorModel* m = view_.model();
        if (!m) return;
        bar_ = new TransportBar(*m);
        bar_->setObjectName(QStringLiteral("transportBar"));
        bar_->setZoom(view_.zoom());
        view_.transportSlot()->addWidget(bar_);
        connect(bar_, &TransportBar::zoomPicked, &view_, [this](std::optional<double> zoom) { view_.setZoom(zoom); });
        // The bar reads its model while it paints: it goes with the model.
        watch_.push_back(connect(m, &QObject::destroyed, this, [this] { delete bar_.data(); }));
        watch_.push_back(connect(&m->history(), &DocumentHistory::projectChanged, this, [this] { syncPrompt(); }));
        watch_.push_back(connect(&m->library().sourcePreview(), &SourcePreviewState::currentChanged, this,
                                 [this] { syncFrame(); }));
        syncPrompt();
        syncFrame();
    }
    void syncPrompt() {
        EditorModel* m = view_.model();
        if (m && prompt_) prompt_->setHasMedia(!m->project().assets.empty());
    }
    void syncFrame() {
        EditorModel* m = view_.model();
        if (!m || !frame_) return;
        if (const auto& current = m->library().sourcePreview().current()) frame_->setCurrent(*current);
    }

    PreviewView& view_;
    // The view owns the layers and may replace them.
    QPointer<EmptyViewerPrompt> prompt_;
    QPointer<SourceFrame> frame_;
    QPointer<TransportBar> bar_;
    std::vector<QMetaObject::Connection> watch_;
};

}  // namespace

void installViewerParts(PreviewView& view) { new ViewerParts(view); }

}  // namespace qf::viewer
