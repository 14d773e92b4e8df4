#pragma once

// The list of a tab's queued and finished exports: one row per item with its
// state, its file name and a detail line, a cancel button for pending ones
// and a button showing a finished file in its folder; "Clear Finished" below
// once something has finished. The progress pill opens it in a popover and
// the export page shows it under its settings. It only reads the queue,
// apart from cancelling and clearing.

#include <functional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/core/uuid.h"

class QLabel;
class QVBoxLayout;

namespace qf {

class ExportQueue;

class ExportList : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinimumWidth = 300;
    static constexpr double kRowHeight = 46;

    explicit ExportList(ExportQueue& queue, QWidget* parent = nullptr);

    // Shows a finished file in its folder; the desktop's file manager by default.
    std::function<void(const QString& path)> reveal;

    // The rows shown now, for tests: each row's widget.
    QList<QWidget*> rows() const;
    QWidget* clearButton() const { return clear_; }
    // Clips the list to a rounded rectangle (the export page's list).
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void refreshProgress();
    // Which items are listed, in which states: rows are made again only when it changes.
    std::vector<std::pair<Uuid, int>> shapeKey() const;
    struct RowParts {
        QPointer<QWidget> icon;
        QPointer<QLabel> detail;
    };

    QPointer<ExportQueue> queue_;
    QVBoxLayout* column_;
    QWidget* clear_ = nullptr;
    double cornerRadius_ = 0;
    QList<QWidget*> rows_;
    std::vector<RowParts> running_;
    std::vector<std::pair<Uuid, int>> shown_;
};

}  // namespace qf
