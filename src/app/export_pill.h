#pragma once

// The export progress pill of the toolbar row: while a tab's exports run in
// the background it shows the running export's progress and time left, how
// many wait, or how the last ones ended; with nothing queued it takes no room.
// It reads the tab's exports through `ExportProgressSource`.

#include <functional>
#include <optional>

#include <QPointer>
#include <QString>

#include "ui/look/controls.h"
#include "export/export_progress.h"

namespace qf {

namespace ExportPillLook {
inline constexpr double kHeight = 28;
inline constexpr double kPadding = 11;
inline constexpr double kGap = 8;
inline constexpr double kTrailing = 6;  // room after the capsule
inline constexpr double kBarWidth = 72;
inline constexpr double kBarHeight = 4;

enum class Shows { nothing, running, failed, done };
Shows shows(const ExportProgress& progress);
// "42%  ·  1:05 left": the whole percentage, truncated, and the time left once known.
QString statusText(double progress, const std::optional<double>& timeLeft);
// The filled part of the 72-point bar, never under 4 points.
double barFill(double progress);
// "Export failed" or "Exported": how the finished exports ended.
QString outcomeText(Shows shows);
// "+3" while exports wait behind the running one; empty when none does.
QString waitingText(int waiting);
// The failure red and success green, the same in every look.
QColor failureColor();
QColor successColor();
}  // namespace ExportPillLook

class ExportProgressPill : public HoverArea {
    Q_OBJECT
public:
    explicit ExportProgressPill(QWidget* parent = nullptr);

    // Follows the shown tab's exports; none shows nothing.
    void setSource(ExportProgressSource* source);
    ExportProgressSource* source() const { return source_; }

    // The list of exports the pill opens, when the export window provides
    // one; `close` ends it from inside.
    std::function<QWidget*(ExportProgressSource&)> makeList;
    bool open() const { return open_; }
    void setOpen(bool open);

    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double contentWidth() const;

    QPointer<ExportProgressSource> source_;
    QMetaObject::Connection watch_;
    ExportProgress shown_;
    bool open_ = false;
    QPointer<QWidget> list_;
};

}  // namespace qf
