/*
 * Writes a clip to JSON, reads it back and feeds it to a hasher, naming every field of the struct
 * by hand in each of the three functions. A new field therefore has to be added to all of them:
 * missing from encode it is lost on saving, and missing from the hash it leaves clips that compare
 * unequal with the same hash.
 */
#include "model/clip.h"

namespace qf {

void Clip::encode(json::ObjectWriter& w) const {
    w.put("id", id).put("trackID", trackID).put("kind", kind).putOptional("assetID", assetID);
    // The end and the source span are not stored but follow from these values: start 10, duration
    // 5 and speed 2 without a ramp give an end at 15 and 10 source seconds used.
    w.put("start", start).put("duration", duration).put("sourceStart", sourceStart).put("speed", speed);
    w.put("fadeIn", fadeIn).put("fadeOut", fadeOut);
    w.putOptional("fadeInCurve", fadeInCurve).putOptional("fadeOutCurve", fadeOutCurve);
    w.put("gainDB", gainDB).putOptional("linkID", linkID);
    // Every clip carries a fill colour and a title style, whatever its kind.
    w.put("color", color).put("text", text);
    w.putOptional("grade", grade).putOptional("inputColor", inputColor).putOptional("inputExposure", inputExposure);
    w.putOptional("transform", transform).putOptional("transitionIn", transitionIn).putOptional("freeze", freeze);
    // `reversed` and `reversedFrom` are separate states: reverseClips sets or clears the first and
    // skips clips that hold the second, so both are kept.
    w.putOptional("reversedFrom", reversedFrom).putOptional("reversed", reversed).putOptional("ramp", ramp);
    w.putOptional("captioned", captioned).putOptional("mask", mask).putOptional("greenScreen", greenScreen);
    w.putOptional("dropShadow", dropShadow).putOptional("hueSaturation", hueSaturation);
    w.putOptional("levels", levels).putOptional("voiceIsolation", voiceIsolation);
}

// A read starts from nothing: the constructor defaults never show through a
// missing key, which fails the read unless the key is optional.
Clip Clip::decode(const json::ObjectReader& r) {
    // The initialisers have to follow the order of the fields in the struct. One left out would
    // still compile and take its default, which for `id` is a new random value. A key added later
    // has to be read as optional, or files written before it would fail to load.
    return Clip{
        .id = r.required<Uuid>("id"),
        .trackID = r.required<Uuid>("trackID"),
        .kind = r.required<ClipKind>("kind"),
        .assetID = r.optional<Uuid>("assetID"),
        .start = r.required<double>("start"),
        .duration = r.required<double>("duration"),
        .sourceStart = r.required<double>("sourceStart"),
        .speed = r.required<double>("speed"),
        .fadeIn = r.required<double>("fadeIn"),
        .fadeOut = r.required<double>("fadeOut"),
        .fadeInCurve = r.optional<FadeCurve>("fadeInCurve"),
        .fadeOutCurve = r.optional<FadeCurve>("fadeOutCurve"),
        .gainDB = r.required<double>("gainDB"),
        .linkID = r.optional<Uuid>("linkID"),
        .color = r.required<RGBA>("color"),
        .text = r.required<TextStyle>("text"),
        .grade = r.optional<ColorGrade>("grade"),
        .inputColor = r.optional<std::string>("inputColor"),
        .inputExposure = r.optional<double>("inputExposure"),
        .transform = r.optional<ClipTransform>("transform"),
        .transitionIn = r.optional<Transition>("transitionIn"),
        .freeze = r.optional<bool>("freeze"),
        .reversedFrom = r.optional<ReverseSource>("reversedFrom"),
        .reversed = r.optional<bool>("reversed"),
        .ramp = r.optional<SpeedRamp>("ramp"),
        .captioned = r.optional<bool>("captioned"),
        .mask = r.optional<ClipMask>("mask"),
        .greenScreen = r.optional<ChromaKey>("greenScreen"),
        .dropShadow = r.optional<TextShadow>("dropShadow"),
        .hueSaturation = r.optional<HueSaturation>("hueSaturation"),
        .levels = r.optional<LevelsAdjust>("levels"),
        .voiceIsolation = r.optional<VoiceIsolation>("voiceIsolation"),
    };
}

// The id counts like any other field, so two clips alike in all else are still different values.
// An absent flag also differs from a stored false, even where code reads both through
// value_or(false).
void Clip::hashInto(Hasher& h) const {
    h.add(id).add(trackID).add(kind).add(assetID).add(start).add(duration).add(sourceStart).add(speed);
    h.add(fadeIn).add(fadeOut).add(fadeInCurve).add(fadeOutCurve).add(gainDB).add(linkID).add(color).add(text);
    h.add(grade).add(inputColor).add(inputExposure).add(transform).add(transitionIn).add(freeze).add(reversedFrom);
    h.add(reversed).add(ramp).add(captioned).add(mask).add(greenScreen).add(dropShadow).add(hueSaturation);
    h.add(levels).add(voiceIsolation);
}

}  // namespace qf
