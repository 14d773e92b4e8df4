#pragma once

// The application's icon, drawn in code so it needs no image files: a dark
// rounded square holding an accent-coloured picture frame with a play mark.

#include <QIcon>
#include <QImage>

namespace qf {

// The icon drawn `side` pixels square.
QImage appIconImage(int side);
// The icon at the sizes desktops ask for.
QIcon appIcon();

}  // namespace qf
