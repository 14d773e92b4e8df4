#pragma once

// The texts and choices of the import flow, apart from the model so they are
// tested without one.

#include <string>
#include <vector>

#include <QString>

namespace qf {

// "Couldn't import a, b … and 3 more." naming at most eight files, with the
// hint to install ffmpeg when it is not found.
QString importFailureMessage(const std::vector<std::string>& names, bool ffmpegFound);
// The standard rate nearest to a file's rate (30 for none); ties keep the lower.
double sequenceRateFor(double fps);
// "30 fps", "29.97 fps": whole rates without decimals.
QString fpsLabel(double fps);

}  // namespace qf
