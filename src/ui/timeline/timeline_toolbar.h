#pragma once

// The 44-point bar at the top of the timeline panel: the two tools, Split
// and Delete, the in/out readout while a range point is set, the five editor
// switches and Zoom to Fit. Every control acts on the tab's EditorModel; the
// bar keeps no state of its own and follows the model's signals. The keys
// named in the help texts are handled by the application's shortcut table.

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/look/controls.h"
#include "ui/timeline/range_readout.h"

class QHBoxLayout;

namespace qf {

class EditorModel;

namespace toolbar {

inline constexpr double kHeight = 44;
inline constexpr double kSpacing = 8;
inline constexpr double kInset = 12;
inline constexpr double kExtraLead = 4;  // before the range readout and Zoom to Fit

// The text colour of a switch chip: on, the text colour when hovered and the
// dim one otherwise; off, the dim colour at 0.6 when hovered and 0.2 otherwise.
QColor chipTextColor(bool on, double hover);
// A text action: the text colour when hovered, the dim one otherwise.
QColor actionTextColor(double hover);
// The whole action's opacity: 1 enabled, 0.4 disabled.
double actionOpacity(bool enabled);

}  // namespace toolbar

// A square symbol key (30 × 24) for a tool.
class ToolKey : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kWidth = 30;
    static constexpr double kHeight = 24;

    ToolKey(QString symbol, bool on, QString help, std::function<void()> action, QWidget* parent = nullptr);
    bool on() const { return on_; }
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString symbol_;
    bool on_;
    std::function<void()> action_;
};

// A text switch: an "on" chip shows by brighter text, not by a fill.
class ToggleChip : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kHeight = 24;
    static constexpr double kInset = 10;

    ToggleChip(QString title, bool on, QString help, std::function<void()> action, QWidget* parent = nullptr);
    bool on() const { return on_; }
    void setOn(bool on);
    const QString& title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    bool on_;
    std::function<void()> action_;
};

// A text command button; disabled, it is drawn at 0.4 opacity and does nothing.
class TextAction : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kHeight = 24;
    static constexpr double kInset = 9;

    TextAction(QString title, QString help, std::function<void()> action, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString title_;
    std::function<void()> action_;
};

class TimelineToolbar : public QWidget {
    Q_OBJECT
public:
    explicit TimelineToolbar(EditorModel& model, QWidget* parent = nullptr);

    ToolKey* selectKey() const { return select_; }
    ToolKey* cutKey() const { return cut_; }
    TextAction* splitButton() const { return split_; }
    TextAction* deleteButton() const { return delete_; }
    ToggleChip* stripChip() const { return strip_; }
    ToggleChip* snapChip() const { return snap_; }
    ToggleChip* stickyChip() const { return sticky_; }
    ToggleChip* skimChip() const { return skim_; }
    ToggleChip* audioChip() const { return audio_; }
    IconButton* zoomToFitButton() const { return fit_; }
    // The in/out readout while a range point is set, else none.
    RangeReadout* rangeReadout() const { return readout_.data(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void sync();
    void syncRange();

    EditorModel& model_;
    QHBoxLayout* row_ = nullptr;
    QWidget* rangeSlot_ = nullptr;
    ToolKey* select_ = nullptr;
    ToolKey* cut_ = nullptr;
    TextAction* split_ = nullptr;
    TextAction* delete_ = nullptr;
    QPointer<RangeReadout> readout_;
    ToggleChip* strip_ = nullptr;
    ToggleChip* snap_ = nullptr;
    ToggleChip* sticky_ = nullptr;
    ToggleChip* skim_ = nullptr;
    ToggleChip* audio_ = nullptr;
    IconButton* fit_ = nullptr;
};

}  // namespace qf
