/*
 * Keeps one registered canvas and the set of canvases alive, both process-wide. The destructor
 * clears both.
 */
#include "magic/magic_canvas.h"

#include <set>

namespace qf {

namespace {
MagicCanvas*& slot() {
    static MagicCanvas* canvas = nullptr;
    return canvas;
}
std::set<const MagicCanvas*>& living() {
    static std::set<const MagicCanvas*> canvases;
    return canvases;
}
}  // namespace

MagicCanvas::MagicCanvas() { living().insert(this); }

MagicCanvas::~MagicCanvas() {
    living().erase(this);
    if (slot() == this) slot() = nullptr;
}

// Only the address is looked up, so a pointer to a destroyed canvas may be asked about.
bool MagicCanvas::exists(const MagicCanvas* canvas) { return living().contains(canvas); }

MagicCanvas* MagicCanvas::current() { return slot(); }
void MagicCanvas::setCurrent(MagicCanvas* canvas) { slot() = canvas; }

}  // namespace qf
