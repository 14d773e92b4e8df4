#include "ui/timeline/track_headers.h"

#include <QPainter>

#include "app/theme.h"
#include "editor/editor_model.h"

namespace qf {

TrackHeaders::TrackHeaders(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedWidth(176);
}

QSize TrackHeaders::sizeHint() const { return {176, 200}; }

void TrackHeaders::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
}

}  // namespace qf
