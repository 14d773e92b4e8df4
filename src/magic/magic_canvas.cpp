#include "magic/magic_canvas.h"

namespace qf {

namespace {
MagicCanvas*& slot() {
    static MagicCanvas* canvas = nullptr;
    return canvas;
}
}  // namespace

MagicCanvas::~MagicCanvas() {
    if (slot() == this) slot() = nullptr;
}

MagicCanvas* MagicCanvas::current() { return slot(); }
void MagicCanvas::setCurrent(MagicCanvas* canvas) { slot() = canvas; }

}  // namespace qf
