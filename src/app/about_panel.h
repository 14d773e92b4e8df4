#pragma once

// The About panel: the app's name and version with a centred credit line for
// the FFmpeg libraries, its two names linked.

#include <QString>

class QWidget;

namespace qf::AboutPanel {

inline constexpr const char* kFFmpegURL = "https://ffmpeg.org/";
inline constexpr const char* kLGPLURL = "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html";

// The credit line as plain text: "Uses FFmpeg, licensed under the LGPL 2.1".
QString creditsText();
// The same line as rich text, the links underlined in the text colour.
QString creditsHtml();
void show(QWidget* parent);

}  // namespace qf::AboutPanel
