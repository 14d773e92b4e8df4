/*
 * Keeps two process-wide pointers, the current overlay and the leaving one, and owns neither. The
 * destructor clears a slot only while it still points at this overlay, so one registered since
 * then stays reachable.
 */
#include "magic/magic_thinking.h"

namespace qf {

namespace {
MagicThinking*& currentSlot() {
    static MagicThinking* overlay = nullptr;
    return overlay;
}
MagicThinking*& leavingSlot() {
    static MagicThinking* overlay = nullptr;
    return overlay;
}
}  // namespace

MagicThinking::~MagicThinking() {
    if (currentSlot() == this) currentSlot() = nullptr;
    if (leavingSlot() == this) leavingSlot() = nullptr;
}

MagicThinking* MagicThinking::current() { return currentSlot(); }
void MagicThinking::setCurrent(MagicThinking* overlay) { currentSlot() = overlay; }
MagicThinking* MagicThinking::leaving() { return leavingSlot(); }
void MagicThinking::setLeaving(MagicThinking* overlay) { leavingSlot() = overlay; }

}  // namespace qf
