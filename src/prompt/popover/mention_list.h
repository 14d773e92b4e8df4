#pragma once

// The list of @-mention choices under the prompt box: up to seven and a half
// rows show, the highlighted row is the host's `picked`, and a click on an
// enabled row picks it. It lives in the box's layout, so the field keeps the
// keyboard while the list is open.

#include <functional>
#include <vector>

#include <QWidget>

#include "prompt/popover/mention_choices.h"

class QScrollArea;

namespace qf {

namespace MentionListGeometry {
inline constexpr double kRowHeight = 24;
inline constexpr double kRowPitch = 25;  // a row and the point between rows
inline constexpr double kPadding = 3;
// min(n, 7.5) × 25 + 6: 81 for three rows, 193.5 from eight on.
double height(std::size_t options);
// Scroll indicators show from eight rows on.
bool scrolls(std::size_t options);
// The top of row `i` inside the scrolled content.
double rowTop(std::size_t i);
}  // namespace MentionListGeometry

class MentionList : public QWidget {
    Q_OBJECT
public:
    explicit MentionList(QWidget* parent = nullptr);

    void setOptions(std::vector<MentionOption> options, int picked);
    const std::vector<MentionOption>& options() const { return options_; }
    int picked() const { return picked_; }
    // Run with the option of a clicked enabled row.
    std::function<void(const MentionOption&)> pick;
    // The scrolled surface the rows are drawn on, and row `i`'s place on it.
    QWidget* rows() const;
    QRect rowRect(std::size_t i) const;
    // Whether row `i` lies wholly inside the visible part of the list.
    bool rowVisible(std::size_t i) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The rows are drawn, not made of widgets: a category may hold thousands.
    class Rows;
    void scrollToPicked();

    std::vector<MentionOption> options_;
    int picked_ = 0;
    QScrollArea* scroll_ = nullptr;
    Rows* content_ = nullptr;
};

}  // namespace qf
