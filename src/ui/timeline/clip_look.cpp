/*
 * Turns a clip's model values into what the timeline draws of it: rectangles, curve points, a gain
 * line and short texts, with nothing kept between calls. The radius, fade and gain functions take
 * the body that clipBody cuts from the band, while the label and the badge need no geometry.
 */
#include "ui/timeline/clip_look.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "model/color_records.h"
#include "model/time_text.h"
#include "render/looks.h"
#include "ui/timeline/timeline_hits.h"

namespace qf::timeline {

QRectF clipBody(const QRectF& band) {
    // A band 1 point wide loses 0.25 on each side and keeps 0.5, so a very short clip still has a
    // body to draw.
    const double inset = std::min(band.width() * 0.25, 0.5);
    return band.adjusted(inset, 2, -inset, -2);
}

double clipCornerRadius(const QRectF& body) { return std::min(body.width() * 0.5, 7.0); }

namespace {
// A label never shows more than a line: a title of a megabyte is not copied
// and laid out whole on every paint. Cut on a character's first byte.
std::string labelPart(const std::string& words) {
    constexpr std::size_t kLongestLabel = 240;
    if (words.size() <= kLongestLabel) return words;
    // If byte 240 is the second byte of a two-byte character, the cut moves back to 239 and that
    // character is left out whole.
    std::size_t cut = kLongestLabel;
    while (cut > 0 && (static_cast<unsigned char>(words[cut]) & 0xC0) == 0x80) --cut;
    return words.substr(0, cut) + "\u2026";
}
}  // namespace

std::string clipLabel(const Clip& clip, const MediaAsset* asset, bool isGhost, const std::optional<std::string>& ghostLabel) {
    std::string text;
    if (!clip.assetID && usesSource(clip.kind) && isGhost) {
        text = ghostLabel.value_or("");
    } else {
        switch (clip.kind) {
            case ClipKind::solid: text = "Solid"; break;
            case ClipKind::text:
                text = labelPart(clip.text.string);
                // The label is one line, so line breaks become spaces. The fallback name is for a
                // string with no characters at all; one of line breaks alone stays blank.
                std::replace(text.begin(), text.end(), '\n', ' ');
                std::replace(text.begin(), text.end(), '\r', ' ');
                if (text.empty()) text = "Text";
                break;
            case ClipKind::video:
            case ClipKind::audio:
            case ClipKind::image: text = asset ? asset->name : "Missing"; break;
        }
    }
    // A freeze hides the speed note, since a held picture has no speed to show. Otherwise a speed
    // of 1.5 adds "150%".
    if (clip.freeze.value_or(false)) {
        text += "   Freeze";
    } else if (std::abs(clip.speed - 1) > 0.001) {
        text += "   " + std::to_string(static_cast<long long>(std::round(clip.speed * 100))) + "%";
    }
    if (clip.isReversed()) text += "   Reversed";
    if (clip.kind == ClipKind::audio && std::abs(clip.gainDB) > 0.05) text += "   " + formatDB(clip.gainDB);
    return text;
}

std::optional<GradeBadge> gradeBadge(const Clip& clip) {
    if (clip.kind == ClipKind::audio) return std::nullopt;
    // From here on a null pointer means absent or neutral, so neutral adjustments neither raise a
    // badge nor count as being in force.
    const ColorGrade* grade = clip.grade && !clip.grade->isNeutral() ? &*clip.grade : nullptr;
    const HueSaturation* hs = clip.hueSaturation && !clip.hueSaturation->isNeutral() ? &*clip.hueSaturation : nullptr;
    const LevelsAdjust* levels = clip.levels && !clip.levels->isNeutral() ? &*clip.levels : nullptr;
    if (!grade && !hs && !levels) return std::nullopt;
    GradeBadge badge;
    // One adjustment in force is enough to keep the badge lit, even when the grade that names it
    // is off.
    badge.off = !(grade && !grade->off) && !(hs && hs->on) && !(levels && levels->on);
    if (!grade || !grade->look) {
        badge.text = "Graded";
    } else if (BuiltInLook::named(*grade->look)) {
        badge.text = *grade->look;
    } else {
        // Any other look is treated as a file path: "looks/warm.cube" shows as "warm".
        badge.text = std::filesystem::path(*grade->look).stem().string();
    }
    return badge;
}

double fadeCurve(std::optional<FadeCurve> curve, double t) {
    // Every curve runs from 0 at t = 0 to 1 at t = 1. At t = 0.5 easeIn gives 0.125, easeOut
    // 0.875, and both linear and smooth 0.5.
    switch (curve.value_or(FadeCurve::linear)) {
        case FadeCurve::linear: return t;
        case FadeCurve::easeIn: return t * t * t;
        case FadeCurve::easeOut: return 1 - std::pow(1 - t, 3);
        case FadeCurve::smooth: return t * t * (3 - 2 * t);
    }
    return t;
}

std::vector<QPointF> fadePoints(const Clip& clip, const QRectF& body, bool fadeIn, double pps) {
    const double w = (fadeIn ? clip.fadeIn : clip.fadeOut) * pps;
    if (!(w > 0.5)) return {};
    const double x0 = fadeIn ? body.left() : body.right();
    // A fade out is walked from the right edge leftwards, so its points come in falling x. A 2 s
    // fade at 50 points a second is 100 wide, and i = 12 lies 50 points in from its edge.
    const double d = fadeIn ? 1 : -1;
    const auto curve = fadeIn ? clip.fadeInCurve : clip.fadeOutCurve;
    std::vector<QPointF> points;
    points.reserve(25);
    for (int i = 0; i <= 24; ++i) {
        const double t = i / 24.0;
        points.emplace_back(x0 + d * w * t, body.bottom() - fadeCurve(curve, t) * body.height());
    }
    return points;
}

double drawnGainY(double gainDB, const QRectF& body) { return std::round(gainLineY(gainDB, body)) + 0.5; }

}  // namespace qf::timeline
