/*
 * Turns title colours, outlines, shadows and whole text styles into JSON and back, and feeds the
 * same fields to a hasher. The types nest: a style hands its colour, outline and shadow to the
 * same writer, reader and hasher calls as its plain values. A new field has to be added to its
 * type's encode, decode and hashInto together, with the same key text on both JSON sides.
 */
#include "model/title_records.h"

namespace qf {

// ---- RGBA -------------------------------------------------------------------------

void RGBA::hashInto(Hasher& h) const { h.add(r).add(g).add(b).add(a); }

void RGBA::encode(json::ObjectWriter& w) const { w.put("r", r).put("g", g).put("b", b).put("a", a); }

RGBA RGBA::decode(const json::ObjectReader& rd) {
    // Filled by position, so the order must stay that of the struct's members. Alpha is required
    // as well; the struct's default of 1 does not stand in for it.
    return {rd.required<double>("r"), rd.required<double>("g"), rd.required<double>("b"), rd.required<double>("a")};
}

// ---- TextOutline --------------------------------------------------------------

void TextOutline::hashInto(Hasher& h) const { h.add(on).add(color).add(width); }

void TextOutline::encode(json::ObjectWriter& w) const { w.put("on", on).put("color", color).put("width", width); }

TextOutline TextOutline::decode(const json::ObjectReader& r) {
    TextOutline o;
    o.on = r.required<bool>("on");
    o.color = r.required<RGBA>("color");
    o.width = r.required<double>("width");
    return o;
}

// ---- TextShadow ---------------------------------------------------------------

void TextShadow::hashInto(Hasher& h) const { h.add(on).add(color).add(opacity).add(blur).add(distance); }

void TextShadow::encode(json::ObjectWriter& w) const {
    w.put("on", on).put("color", color).put("opacity", opacity).put("blur", blur).put("distance", distance);
}

TextShadow TextShadow::decode(const json::ObjectReader& r) {
    TextShadow s;
    s.on = r.required<bool>("on");
    // The colour's alpha is stored, compared and hashed although opacity takes its place, so two
    // shadows that look alike can be unequal.
    s.color = r.required<RGBA>("color");
    s.opacity = r.required<double>("opacity");
    s.blur = r.required<double>("blur");
    s.distance = r.required<double>("distance");
    return s;
}

// ---- TextStyle ----------------------------------------------------------------

void TextStyle::hashInto(Hasher& h) const {
    h.add(string).add(fontName).add(bold).add(size).add(color).add(x).add(y).add(outline).add(shadow);
}

void TextStyle::encode(json::ObjectWriter& w) const {
    w.put("string", string).put("fontName", fontName).put("bold", bold).put("size", size).put("color", color);
    w.put("x", x).put("y", y).putOptional("outline", outline).putOptional("shadow", shadow);
}

// The defaults of a new style are not applied here: a stored style must be complete.
TextStyle TextStyle::decode(const json::ObjectReader& r) {
    TextStyle s;
    s.string = r.required<std::string>("string");
    s.fontName = r.required<std::string>("fontName");
    s.bold = r.required<bool>("bold");
    s.size = r.required<double>("size");
    s.color = r.required<RGBA>("color");
    s.x = r.required<double>("x");
    s.y = r.required<double>("y");
    // Outline and shadow are the only parts a stored style may lack; one that is present needs all
    // its own fields.
    s.outline = r.optional<TextOutline>("outline");
    s.shadow = r.optional<TextShadow>("shadow");
    return s;
}

}  // namespace qf
