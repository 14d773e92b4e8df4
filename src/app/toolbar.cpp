/*
 * Builds the toolbar row and keeps its width in step with the editor area. Each reported width
 * goes through Toolbar::fit, which gives a width for now and one for when the reports pause.
 * fitBar applies the first and restarts a single-shot timer, whose timeout applies the second and
 * then lays the row out again. setModel points the row's export and Magic controls at the shown
 * tab.
 */
#include "app/toolbar.h"

#include <algorithm>

#include <cmath>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "app/export_pill.h"
#include "app/magic_button.h"
#include "app/shortcuts.h"
#include "app/tab_strip.h"
#include "ui/look/theme.h"
#include "app/workspace.h"
#include "editor/editor_model.h"
#include "export/export_queue.h"
#include "ui/export/export_list.h"

namespace qf::Toolbar {

// An area of 1480 gives 1376; one of 600 gives 560, as 496 is under the floor.
double exactWidth(double areaWidth) { return std::max(areaWidth - kMargin, kFloor); }

std::optional<Fit> fit(double areaWidth, double barWidth, bool settlePending) {
    const double x = exactWidth(areaWidth);
    // While a settle is pending, an equal width still needs an answer: a row squeezed to 560 with
    // 900 waiting must replace that target when the area now asks for exactly 560.
    if (x == barWidth && !settlePending) return std::nullopt;
    // From a row of 1000, a target of 1020 is taken at once, 1100 leaves the row at 1000 until the
    // settle, and 900 drops it to 560 until then.
    double now = barWidth;
    if (x < barWidth)
        now = kFloor;  // a narrowing window must never squeeze a too-wide row
    else if (x - barWidth < kSmallGrowth)
        now = x;
    return Fit{now, x};
}

QString exportTooltip(const ShortcutStore& keys) {
    const auto combos = keys.combos(ShortcutAction::export_);
    const QString key = combos.empty() ? QStringLiteral("Ctrl+E") : combos.front().display();
    return QCoreApplication::translate("Toolbar", "Export (%1)").arg(key);
}

}  // namespace qf::Toolbar

namespace qf {

// ---- MainToolbar ---------------------------------------------------------------------------

MainToolbar::MainToolbar(Workspace& workspace, ShortcutStore& keys, MagicButton* magic, QWidget* parent)
    : QWidget(parent), keys_(keys), magic_(magic) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    tabs_ = new TabStrip(workspace, keys, this);
    row_->addWidget(tabs_, 1, Qt::AlignVCenter);
    row_->addSpacing(14);
    pill_ = new ExportProgressPill(this);
    row_->addWidget(pill_, 0, Qt::AlignVCenter);
    if (magic_) {
        magic_->setParent(this);
        row_->addWidget(magic_, 0, Qt::AlignVCenter);
    }
    magicGap_ = new QWidget(this);
    // A widget rather than layout spacing, so setMagicEnabled can hide the gap along with the
    // button.
    magicGap_->setFixedSize(8, 1);
    row_->addWidget(magicGap_, 0, Qt::AlignVCenter);
    export_ = new PillButton("Export", true, false, std::nullopt, [this] {
        if (model_) model_->state().setShowExport(true);
    }, this);
    export_->setToolTip(Toolbar::exportTooltip(keys_));
    connect(&keys_, &ShortcutStore::changedChanged, this, [this] { export_->setToolTip(Toolbar::exportTooltip(keys_)); });
    row_->addWidget(export_, 0, Qt::AlignVCenter);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(Toolbar::kSettleMs);
    connect(settle_, &QTimer::timeout, this, [this] {
        setBarWidth(settleTo_);
        // The row lays itself out again on a later turn, once the new width is in.
        QTimer::singleShot(0, this, [this] { layOutToolbar(); });
    });
    // Set directly, since setBarWidth returns early when the width equals the initial barWidth_.
    setFixedWidth(static_cast<int>(barWidth_));
    setMagicEnabled(true);
}

bool MainToolbar::settlePending() const { return settle_->isActive(); }

void MainToolbar::fitBar(double areaWidth) {
    const auto fit = Toolbar::fit(areaWidth, barWidth_, settle_->isActive());
    if (!fit) return;
    settle_->stop();
    setBarWidth(fit->now);
    settleTo_ = fit->settled;
    settle_->start();
}

void MainToolbar::takeWidth(double areaWidth) {
    // Drops a waiting settle, whose older target would otherwise overwrite this width.
    settle_->stop();
    setBarWidth(Toolbar::exactWidth(areaWidth));
}

void MainToolbar::setBarWidth(double width) {
    if (width == barWidth_) return;
    barWidth_ = width;
    // The widget gets whole pixels, while barWidth_ keeps the fraction so that fit compares like
    // with like.
    setFixedWidth(static_cast<int>(barWidth_));
    emit barWidthChanged();
}

void MainToolbar::layOutToolbar() {
    ++relayouts_;
    // Invalidating discards the cached sizes and activating applies the layout at once, so the
    // tabs refresh against their new width.
    row_->invalidate();
    row_->activate();
    tabs_->refresh();
}

void MainToolbar::setMagicEnabled(bool enabled) {
    magicEnabled_ = enabled;
    if (magic_) magic_->setVisible(enabled);
    magicGap_->setVisible(enabled && magic_);
}

void MainToolbar::setModel(EditorModel* model) {
    model_ = model;
    pill_->setSource(model ? &model->exports() : nullptr);
    // The pill's list shows the same tab's queue.
    QPointer<EditorModel> shown = model;
    // The list is made on request, perhaps after the tab has closed, so the callback holds a
    // guarded pointer and answers null once the model is gone.
    pill_->makeList = [shown](ExportProgressSource&) -> QWidget* {
        return shown ? new ExportList(shown->exports()) : nullptr;
    };
    if (magic_) magic_->setModel(model);
}

}  // namespace qf
