#pragma once

// The caption settings and caption corrections a project keeps. Captions
// themselves are laid out from transcripts and never stored.

#include <optional>
#include <string>

#include "model/title_records.h"
#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"

namespace qf {

// The look of the captions. Every key may be missing from a file and then
// takes the default below.
struct CaptionStyle {
    double size = 64;
    double y = 0.78;        // vertical position, 0 top … 1 bottom
    bool highlight = true;  // the spoken word is highlighted
    RGBA textColor{1, 1, 1, 1};
    RGBA highlightColor{1, 0.84, 0.25, 1};
    bool outline = true;
    RGBA outlineColor{0, 0, 0, 1};

    friend bool operator==(const CaptionStyle&, const CaptionStyle&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static CaptionStyle decode(const json::ObjectReader& r);
};

// The project's caption track: whether captions are hidden, and their look.
struct CaptionTrack {
    bool hidden = false;
    CaptionStyle style{};

    friend bool operator==(const CaptionTrack&, const CaptionTrack&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static CaptionTrack decode(const json::ObjectReader& r);
};

// One user correction of caption text, kept per clip.
struct CaptionFix {
    double start = 0;
    std::string text{};
    std::optional<bool> merged{};

    friend bool operator==(const CaptionFix&, const CaptionFix&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static CaptionFix decode(const json::ObjectReader& r);
};

}  // namespace qf
