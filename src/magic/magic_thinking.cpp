#include "magic/magic_thinking.h"

namespace qf {

namespace {
MagicThinking*& currentSlot() {
    static MagicThinking* overlay = nullptr;
    return overlay;
}
}  // namespace

MagicThinking::~MagicThinking() {
    if (currentSlot() == this) currentSlot() = nullptr;
}

MagicThinking* MagicThinking::current() { return currentSlot(); }
void MagicThinking::setCurrent(MagicThinking* overlay) { currentSlot() = overlay; }

}  // namespace qf
