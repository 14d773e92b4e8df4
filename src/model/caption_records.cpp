/*
 * Converts the caption style, track and correction records to JSON and back, and feeds them to a
 * hasher. Each decode reads the keys its encode writes, so a renamed key has to change on both
 * sides. The hash functions cover the same fields as the defaulted comparisons, so a new field
 * belongs in them too.
 */
#include "model/caption_records.h"

namespace qf {

void CaptionStyle::encode(json::ObjectWriter& w) const {
    w.put("size", size).put("y", y).put("highlight", highlight).put("textColor", textColor);
    w.put("highlightColor", highlightColor).put("outline", outline).put("outlineColor", outlineColor);
}

// Styles written by earlier versions lack newer keys: each falls back to the
// default look.
CaptionStyle CaptionStyle::decode(const json::ObjectReader& r) {
    // A default-constructed style supplies the fallbacks, so a default changed in the header also
    // changes how files without that key read: one lacking "size" now reads as 64.
    const CaptionStyle d;
    return CaptionStyle{
        .size = r.defaulted<double>("size", d.size),
        .y = r.defaulted<double>("y", d.y),
        .highlight = r.defaulted<bool>("highlight", d.highlight),
        .textColor = r.defaulted<RGBA>("textColor", d.textColor),
        .highlightColor = r.defaulted<RGBA>("highlightColor", d.highlightColor),
        .outline = r.defaulted<bool>("outline", d.outline),
        .outlineColor = r.defaulted<RGBA>("outlineColor", d.outlineColor),
    };
}

void CaptionStyle::hashInto(Hasher& h) const {
    h.add(size).add(y).add(highlight).add(textColor).add(highlightColor).add(outline).add(outlineColor);
}

void CaptionTrack::encode(json::ObjectWriter& w) const { w.put("hidden", hidden).put("style", style); }

CaptionTrack CaptionTrack::decode(const json::ObjectReader& r) {
    return CaptionTrack{.hidden = r.required<bool>("hidden"), .style = r.required<CaptionStyle>("style")};
}

void CaptionTrack::hashInto(Hasher& h) const { h.add(hidden).add(style); }

void CaptionFix::encode(json::ObjectWriter& w) const {
    // An absent `merged` and a stored false compare unequal; setCaptionText keeps to true or
    // absent.
    w.put("start", start).put("text", text).putOptional("merged", merged);
}

CaptionFix CaptionFix::decode(const json::ObjectReader& r) {
    return CaptionFix{.start = r.required<double>("start"),
                      .text = r.required<std::string>("text"),
                      .merged = r.optional<bool>("merged")};
}

void CaptionFix::hashInto(Hasher& h) const { h.add(start).add(text).add(merged); }

}  // namespace qf
