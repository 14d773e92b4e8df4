#pragma once

// Colours and the look of title text. Lengths are points on a frame 1080
// pixels tall (the renderer scales them by output height / 1080); positions
// are fractions of the frame.

#include <optional>
#include <string>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"

namespace qf {

// An sRGB colour, components 0…1; neither clamped nor checked here.
struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    friend bool operator==(const RGBA&, const RGBA&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static RGBA decode(const json::ObjectReader& r);
};

// The outline of a title's letters; drawn only while `on` and `width` > 0.
struct TextOutline {
    bool on = true;
    RGBA color{0, 0, 0, 1};
    double width = 0;  // points

    friend bool operator==(const TextOutline&, const TextOutline&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static TextOutline decode(const json::ObjectReader& r);
};

// The shadow of a title's letters, and the drop shadow of a picture clip.
// Only the colour's r, g and b count; `opacity` takes the place of its a.
struct TextShadow {
    bool on = true;
    RGBA color{0, 0, 0, 1};
    double opacity = 0;   // 0…1
    double blur = 0;      // points
    double distance = 0;  // points straight down

    friend bool operator==(const TextShadow&, const TextShadow&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static TextShadow decode(const json::ObjectReader& r);
};

// Everything about a title clip's text. `TextStyle{}` is the default title:
// a centred, bold, white "Text" in Helvetica at 110 points.
struct TextStyle {
    std::string string = "Text";      // may hold line feeds
    std::string fontName = "Helvetica";  // empty or unknown means the system font
    bool bold = true;
    double size = 110;  // points
    RGBA color{1, 1, 1, 1};
    double x = 0.5;  // centre of the text block, fraction of the frame width
    double y = 0.5;  // centre of the text block, fraction of the frame height
    std::optional<TextOutline> outline = std::nullopt;
    std::optional<TextShadow> shadow = std::nullopt;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static TextStyle decode(const json::ObjectReader& r);
};

}  // namespace qf
