// The picture family's one entry point for the table of checks.

#include "diagnostics/picture_checks.h"

#include "diagnostics/picture_checks_parts.h"

namespace qf::diagnostics {

void addPictureChecks(CheckTable& table) {
    addGradingChecks(table);
    addDrawingChecks(table);
    addMovieChecks(table);
}

}  // namespace qf::diagnostics
