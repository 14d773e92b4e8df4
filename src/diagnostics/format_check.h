#pragma once

// The media format check: for each file, whether it imports, what it reads
// as, and whether its pictures come out right through playback, reversed
// playback, the viewer's still grabber and an export; then all the files on
// one timeline, saved as "formats.room".

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/av/color_math.h"
#include "platform/image/frame.h"

namespace qf {

class MediaStore;
class SourceColor;
struct Project;

namespace FormatCheck {

using Sample = std::array<int, 3>;  // red, green, blue, 0…255

// The reference colours of the six bars of a pattern clip.
const std::array<Sample, 6>& referenceColours();
// A name that starts with "sdr_", "hlg_", "pq_" or "applelog_" (case-sensitive).
bool hasPatternPrefix(const QString& name);
// The six sample columns (W × i / 12 for i = 1, 3, … 11) and the row (3H / 10).
std::array<int, 6> sampleColumns(int width);
int sampleRow(int height);
// The six samples of an 8-bit BGRA picture, rows from the top; none for
// another pixel format.
std::optional<std::vector<Sample>> sample(const image::Frame& picture);
// The largest channel difference against the reference colours, pair by pair.
int worstDeviation(const std::vector<Sample>& samples);
// "r,g,b  r,g,b  …".
std::string sampleText(const std::vector<Sample>& samples);
// The sequence rate nearest to a file's rate (a tie keeps the lower), 30 at 1 or below.
double snappedRate(double fps);
// The six samples of the composed picture of a project at a time, read
// forward from the start; none when nothing is built or decoded.
std::optional<std::vector<Sample>> frame(const Project& project, MediaStore& media, double at);
// The matrix text of a 3 × 3 matrix ("%.4f", rows joined by " | ").
std::string matrixText(const av::Matrix3& m);
// A source colour as the lines name it: "standard", "hlg", … "camera(log, exposure)".
std::string colourText(const SourceColor& c);
// The four-character code of a sound codec ("lpcm", "aac "…), "?" when unknown.
std::string soundCode(const std::string& codec);

// The check of one file.
void check(const QString& file, const QString& outDir);
// The whole mode.
void run(const QString& outDir, const QStringList& files);

}  // namespace FormatCheck
}  // namespace qf
