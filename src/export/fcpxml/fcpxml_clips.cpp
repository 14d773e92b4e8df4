/*
 * Turns one timeline clip into the text of its FCPXML element. emitClip leads: it first collects
 * the child elements for transform, retiming and volume, adds the nested XML it was given, then
 * picks the element and its attributes by the clip's kind. The helpers read the writer's tables of
 * asset ids, tracks and paired sounds, so these must be filled before a clip is emitted. The one
 * table changed here is the set of title style ids, which makes the numbering of titles depend on
 * the order of calls.
 */
#include <algorithm>
#include <cmath>

#include "export/fcpxml/fcpxml_writer.h"

namespace qf {

using Rational = FCPXMLExporter::Rational;

namespace {

// Source times of retimed clips are written on this timescale, not in frames.
constexpr std::int64_t kRetimeScale = 60000;
// A speed this close to 1 plays at normal speed.
constexpr double kNormalSpeed = 1e-4;
// Smaller level changes are not worth writing.
constexpr double kLevelTolerance = 0.05;

// Rounds to the nearest 1/60000 of a second: 1.5 s becomes 90000/60000. NaN and infinity give a
// default Rational, and the clamp keeps the cast within 64 bits, since converting a larger double
// would be undefined.
Rational onRetimeScale(double seconds) {
    const double ticks = std::round(seconds * static_cast<double>(kRetimeScale));
    if (!std::isfinite(ticks)) return {};
    return Rational(static_cast<std::int64_t>(std::clamp(ticks, -9e15, 9e15)), kRetimeScale);
}

std::string colorText(const RGBA& c) {
    return FCPXMLWriter::fmt(c.r) + " " + FCPXMLWriter::fmt(c.g) + " " + FCPXMLWriter::fmt(c.b) + " " +
           FCPXMLWriter::fmt(c.a);
}

}  // namespace

// Null when the clip names no asset or the asset was given no id in the document. Callers test for
// this first, which is what lets them use assetIDs_.at() without it throwing. The pointer leads
// into assets_ and is good only while that stays unchanged.
const MediaAsset* FCPXMLWriter::writtenAsset(const Clip& clip) const {
    if (!clip.assetID || !assetIDs_.contains(*clip.assetID)) return nullptr;
    for (const MediaAsset& a : assets_)
        if (a.id == *clip.assetID) return &a;
    return nullptr;
}

// Where the clip's stretch begins in the file as it plays forwards. For a backwards clip the start
// is counted from the other end: in a 10 s file, a start of 2 s and a source length of 3 s give 10
// - (2 + 3) = 5 s. With no known asset duration the stored start is used as it is.
double FCPXMLWriter::forwardSourceStart(const Clip& clip) const {
    if (!clip.playsBackwards() || !clip.playsSource()) return clip.sourceStart;
    const auto asset = project_.asset(clip.assetID);
    if (!asset || !(asset->duration > 0)) return clip.sourceStart;
    // The reverse command measured it so: the same stretch, from the file's end.
    return std::max(asset->duration - (clip.sourceStart + clip.sourceLength()), 0.0);
}

// Mute wins over solo, and one soloed track silences those that aren't soloed. A clip whose track
// isn't in the table counts as audible, even while another track is soloed.
bool FCPXMLWriter::soundIsSilenced(const Clip& sound) const {
    const auto t = audioTracks_.find(sound.trackID);
    if (t == audioTracks_.end()) return false;
    return t->second.muted || (anySolo_ && !t->second.solo);
}

// Looks at a video clip's own track only. When its paired sound is silenced the picture stays
// enabled, and volumeContent turns the sound down instead.
bool FCPXMLWriter::isDisabled(const Clip& clip) const {
    if (clip.kind == ClipKind::audio) return soundIsSilenced(clip);
    const auto t = videoTracks_.find(clip.trackID);
    return t != videoTracks_.end() && t->second.hidden;
}

std::string FCPXMLWriter::transformContent(const Clip& clip, int indent) const {
    if (!clip.isTransformable() || !clip.transform || *clip.transform == ClipTransform{}) return {};
    const ClipTransform& t = *clip.transform;
    const double W = project_.width, H = project_.height;
    double s = t.scale;
    std::optional<std::string> rotation;
    if (clip.kind != ClipKind::solid && t.quarterTurns) {
        // The mask brings any count of turns into 0 to 3, negative ones too: 5 becomes 1 and -1
        // becomes 3.
        const int r = *t.quarterTurns & 3;
        if (r != 0) {
            rotation = r == 1 ? "-90" : r == 2 ? "-180" : "90";
            const auto asset = project_.asset(clip.assetID);
            if ((r == 1 || r == 3) && asset && asset->width > 0 && asset->height > 0) {
                // Fit the turned picture as the player does: the scale that fits
                // it turned over the scale that fits it upright.
                const double aw = asset->width, ah = asset->height;
                // For a 1920 × 1080 picture in a project of the same size, the turned fit is
                // min(1080/1920, 1920/1080) = 0.5625 and the upright fit is 1, so the scale is
                // multiplied by 0.5625.
                s *= std::min(H / aw, W / ah) / std::min(H / ah, W / aw);
            }
        }
    }
    // Both axes are written in percent of the frame's height, with y's sign flipped. At 1920 ×
    // 1080, x = 0.5 gives about 88.9 and y = 0.5 gives -50.
    Attributes a{{"position", fmt(t.x * 100 * W / std::max(H, 1.0)) + " " + fmt(-100 * t.y)},
                 {"scale", fmt(s) + " " + fmt(s)}};
    if (rotation) a.push_back({"rotation", *rotation});
    return element(indent + 4, "adjust-transform", a);
}

// Maps clip time to source time with two points. A 4 s clip at speed 2 from source second 3 maps 0
// to 3 s and 4 s to 11 s; a freeze gives both points the same source time, so the picture holds.
std::string FCPXMLWriter::retimingContent(const Clip& clip, Rational duration, int indent) const {
    const bool frozen = clip.isFreeze();
    if (!frozen && !(clip.playsSource() && std::fabs(clip.speed - 1) > kNormalSpeed)) return {};
    const double from = forwardSourceStart(clip);
    const Rational first = onRetimeScale(from);
    const Rational last = frozen ? first : onRetimeScale(from + clip.duration * clip.speed);
    std::string out = element(indent + 4, "timeMap", {}, true);
    out += element(indent + 8, "timept", {{"time", "0s"}, {"value", first.fcpxml()}, {"interp", "smooth2"}});
    // Uses the duration passed in, the same one emitClip writes on the element, so the map ends
    // exactly where the clip does.
    out += element(indent + 8, "timept", {{"time", duration.fcpxml()}, {"value", last.fcpxml()}, {"interp", "smooth2"}});
    out += closing(indent + 4, "timeMap");
    return out;
}

std::string FCPXMLWriter::volumeContent(const Clip& clip, int indent) const {
    const Clip* sound = nullptr;
    if (clip.kind == ClipKind::audio) {
        sound = &clip;
    } else if (clip.kind == ClipKind::video) {
        // A video clip takes its level from the sound clip paired with it; without one, no volume
        // is written.
        const auto pair = pairedSound_.find(clip.id);
        if (pair != pairedSound_.end()) sound = &pair->second;
    }
    if (!sound) return {};
    if (soundIsSilenced(*sound)) return element(indent + 4, "adjust-volume", {{"amount", "-96dB"}});
    const auto t = audioTracks_.find(sound->trackID);
    // Clip and track gains add up in decibels: -3 on the clip and +5 on its track are written as
    // 2dB.
    const double level = sound->gainDB + (t == audioTracks_.end() ? 0 : t->second.gainDB);
    if (!(std::fabs(level) > kLevelTolerance)) return {};
    return element(indent + 4, "adjust-volume", {{"amount", fmt(level) + "dB"}});
}

std::string FCPXMLWriter::emitClip(const Clip& clip, Rational offset, Rational duration, std::optional<int> lane,
                                   const std::string& nestedXML, int indent) const {
    // Collected before the element is opened, because write() closes the tag at once when there
    // are no children.
    const std::string inner = transformContent(clip, indent) + retimingContent(clip, duration, indent) +
                              volumeContent(clip, indent) + nestedXML;
    const bool disabled = isDisabled(clip);

    // Attributes in the order every clip element shares: reference, lane, place, name…
    auto head = [&](const std::string& ref, const std::string& name) {
        Attributes a{{"ref", ref}};
        if (lane) a.push_back({"lane", std::to_string(*lane)});
        a.push_back({"offset", offset.fcpxml()});
        a.push_back({"name", name});
        a.push_back({"duration", duration.fcpxml()});
        return a;
    };
    // Called after the other attributes so that "enabled" comes last; it is written only for a
    // disabled clip.
    auto finish = [&](Attributes& a) {
        if (disabled) a.push_back({"enabled", "0"});
    };
    auto write = [&](std::string_view name, const Attributes& a) {
        if (inner.empty()) return element(indent, name, a);
        return element(indent, name, a, true) + inner + closing(indent, name);
    };
    // Picture without its media: keep its place in the storyline.
    auto fallbackGap = [&] { return element(indent, "gap", {{"offset", offset.fcpxml()}, {"duration", duration.fcpxml()}}); };

    switch (clip.kind) {
        case ClipKind::video: {
            const MediaAsset* asset = writtenAsset(clip);
            if (!asset) return fallbackGap();
            const bool paired = pairedSound_.contains(clip.id);
            // A plain video element leaves the file's own sound out, as the
            // timeline does once its sound clip is gone.
            const std::string_view name = !paired && asset->hasAudio ? "video" : "asset-clip";
            Attributes a = head(assetIDs_.at(asset->id), xmlEscape(asset->name));
            // A freeze starts at 0 because its time map already names the held source time. Other
            // clips start on a snapped time.
            a.push_back({"start", clip.isFreeze() ? "0s" : snap(forwardSourceStart(clip)).fcpxml()});
            if (const auto f = formatIDs_.find(asset->id); f != formatIDs_.end()) a.push_back({"format", f->second});
            finish(a);
            return write(name, a);
        }
        case ClipKind::audio: {
            const MediaAsset* asset = writtenAsset(clip);
            // Sound without its media is left out altogether, with no gap in its place.
            if (!asset) return {};
            Attributes a = head(assetIDs_.at(asset->id), xmlEscape(asset->name));
            a.push_back({"start", snap(forwardSourceStart(clip)).fcpxml()});
            a.push_back({"role", "dialogue"});
            finish(a);
            // A sound file is referenced as a whole clip, while sound taken from another kind of
            // media uses the "audio" element.
            return write(asset->kind == MediaKind::audio ? "asset-clip" : "audio", a);
        }
        case ClipKind::image: {
            const MediaAsset* asset = writtenAsset(clip);
            if (!asset) return fallbackGap();
            Attributes a = head(assetIDs_.at(asset->id), xmlEscape(asset->name));
            a.push_back({"start", "0s"});
            finish(a);
            return write("video", a);
        }
        case ClipKind::solid: {
            Attributes a = head(solidEffect_.value_or(""), "Solid");
            a.push_back({"start", "0s"});
            finish(a);
            // Doesn't go through write(), since the colour parameter means there is always a
            // child.
            return element(indent, "video", a, true) +
                   element(indent + 4, "param",
                           {{"name", "Color"}, {"key", "9999/999166631/999166633/5/999166635"}, {"value", colorText(clip.color)}}) +
                   inner + closing(indent, "video");
        }
        case ClipKind::text: {
            // Named after the clip; a second title with the same name (two
            // clips sharing an id, as a copied block in an edited file has)
            // gets a number, since a document defines each style id once.
            std::string styleID = "ts_" + clip.id.toString().substr(0, 8);
            // The insert both tests and reserves the id. If ts_ab12cd34 is taken, the next title
            // gets ts_ab12cd34_2, then _3. Different clips whose ids share their first eight
            // characters are kept apart the same way.
            if (!styleIDs_.insert(styleID).second) {
                for (int n = 2;; ++n) {
                    const std::string numbered = styleID + "_" + std::to_string(n);
                    if (styleIDs_.insert(numbered).second) {
                        styleID = numbered;
                        break;
                    }
                }
            }
            const std::string text = xmlEscape(clip.text.string);
            Attributes a = head(titleEffect_.value_or(""), text);
            a.push_back({"start", "0s"});
            finish(a);
            std::string out = element(indent, "title", a, true);
            out += element(indent + 4, "text", {}, true);
            // Put together by hand on one line, so that no line break or indentation gets between
            // the tags and the title's words. The text was escaped above and must not be escaped
            // again.
            out += std::string(static_cast<std::size_t>(indent + 8), ' ') + "<text-style ref=\"" + styleID + "\">" + text +
                   "</text-style>\n";
            out += closing(indent + 4, "text");
            // Must carry the same id as the reference above, or the text would point to a style
            // that isn't defined.
            out += element(indent + 4, "text-style-def", {{"id", styleID}}, true);
            Attributes style{{"font", clip.text.fontName.empty() ? "Helvetica" : xmlEscape(clip.text.fontName)},
                             {"fontSize", fmt(clip.text.size)},
                             {"fontColor", colorText(clip.text.color)}};
            if (clip.text.bold) style.push_back({"bold", "1"});
            style.push_back({"alignment", "center"});
            out += element(indent + 8, "text-style", style);
            out += closing(indent + 4, "text-style-def");
            return out + inner + closing(indent, "title");
        }
    }
    // Reached only by a kind without a case above, which writes nothing.
    return {};
}

}  // namespace qf
