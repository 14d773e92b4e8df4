#include "magic/popover/mention_list.h"

#include <algorithm>

namespace qf {

namespace MentionListGeometry {
double height(std::size_t options) { return std::min(static_cast<double>(options), 7.5) * kRowPitch + 2 * kPadding; }
bool scrolls(std::size_t options) { return options >= 8; }
double rowTop(std::size_t i) { return kPadding + static_cast<double>(i) * kRowPitch; }
}  // namespace MentionListGeometry

class MentionList::Row : public QWidget {};

MentionList::MentionList(QWidget* parent) : QWidget(parent) {}
void MentionList::setOptions(std::vector<MentionOption> options, int picked) {
    options_ = std::move(options);
    picked_ = picked;
}
QWidget* MentionList::row(std::size_t) const { return nullptr; }
void MentionList::rebuild() {}
void MentionList::scrollToPicked() {}

}  // namespace qf
