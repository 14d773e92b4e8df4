#pragma once

// How the picture family's files register their checks; one file per group.

#include "diagnostics/self_test_run.h"

namespace qf::diagnostics {

void addGradingChecks(CheckTable& table);  // LEVELS MIDTONES, CUBE FILES, GRADE LEVELS, FILM PRINT
void addDrawingChecks(CheckTable& table);  // UPSCALE, ZOOM, EFFECTS, TITLE STYLE
void addMovieChecks(CheckTable& table);    // EFFECTS PIP, SHAPES

}  // namespace qf::diagnostics
