/*
 * Turns a project into the text of an FCPXML document. The writer's constructor fills its tables
 * first: the frame duration, linked sound, track maps, used assets and effect ids. document() then
 * works from those tables, writing the resources ahead of the spine that refers to them. Clip and
 * asset times pass through snap(), which yields whole multiples of the sequence's frame, and new
 * resource ids come from one counter. Names from the project go through xmlEscape() before
 * element() puts them between quotes.
 */
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "export/fcpxml/fcpxml_exporter.h"
#include "export/fcpxml/fcpxml_writer.h"

namespace qf {

using Rational = FCPXMLExporter::Rational;

namespace {

// How close linked picture and sound must be to count as one clip.
constexpr double kPairTolerance = 1e-4;
// Frame counts beyond this are no timeline time; they are held here.
constexpr double kMaxFrames = 1e12;

// Rounds to the nearest frame: at 25 fps, 1.03 seconds is 25.75 frames and gives 26. NaN passes
// through std::max and std::round unchanged, so the negated test is what catches it. The cap has
// to come before the cast, because converting a double outside the 64-bit range is undefined. It
// also leaves room to multiply the count by a numerator such as 1001.
std::int64_t frameCount(double seconds, double frameSeconds) {
    const double frames = std::round(std::max(seconds, 0.0) / frameSeconds);
    if (!(frames >= 0)) return 0;  // not a number
    return static_cast<std::int64_t>(std::min(frames, kMaxFrames));
}

// Room for every finite double in plain fixed notation: up to 309 integer
// digits, a sign, a point and the decimals asked for.
std::string fixed(double value, int decimals) {
    char buffer[400];
    // std::to_chars ignores the locale, so the decimal point is a dot on every system. It adds no
    // terminating zero, hence the string is built up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

// A file URL of the path, percent-encoded.
std::string fileURL(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

bool fileExists(const std::string& path) { return !path.empty() && QFileInfo::exists(QString::fromStdString(path)); }

}  // namespace

std::string FCPXMLExporter::generate(const Project& project, const std::string& title) {
    return FCPXMLWriter(project, title).document();
}

FCPXMLWriter::FCPXMLWriter(const Project& project, const std::string& title)
    : project_(project), title_(title.empty() ? "Untitled" : title) {
    // Must be set before anything calls snap(), which measures in this unit.
    fd_ = Rational::frameDuration(project.fps);
    const double frameSeconds = fd_.seconds();
    // An empty project still gets a sequence of one frame. At 29.97 fps, 10 seconds is 299.7
    // frames, rounded to 300; that makes 300300/30000, held as 1001/100.
    const std::int64_t frames =
        std::max<std::int64_t>(1, frameCount(std::max(project.duration(), frameSeconds), frameSeconds));
    sequenceDuration_ = Rational(fd_.num * frames, fd_.den);

    pairLinkedSound();
    const auto& video = project.videoTracks.get();
    const auto& audio = project.audioTracks.get();
    // The index kept here becomes the lane number in segments(). With a repeated track id, emplace
    // keeps the first.
    for (std::size_t i = 0; i < video.size(); ++i) videoIndex_.emplace(video[i].id, static_cast<int>(i));
    for (std::size_t i = 0; i < audio.size(); ++i) audioIndex_.emplace(audio[i].id, static_cast<int>(i));
    for (const Track& t : video) videoTracks_.emplace(t.id, t);
    for (const Track& t : audio) {
        audioTracks_.emplace(t.id, t);
        anySolo_ = anySolo_ || t.solo;
    }
    collectAssets();

    const auto& clips = project.clips.get();
    auto any = [&](auto test) { return std::any_of(clips.begin(), clips.end(), test); };
    // An effect gets an id only when some clip needs it, and resources() writes an effect only
    // when its id is set.
    if (any([](const Clip& c) { return c.transitionIn.has_value(); })) transitionEffect_ = allocID();
    if (any([](const Clip& c) { return c.kind == ClipKind::text; })) titleEffect_ = allocID();
    if (any([](const Clip& c) { return c.kind == ClipKind::solid; })) solidEffect_ = allocID();
}

// Counting starts after "r1", and no number is handed out twice, so formats, assets and effects
// can share one run of ids.
std::string FCPXMLWriter::allocID() { return "r" + std::to_string(nextID_++); }

// Multiplies a whole frame count by the exact frame duration, so no floating-point error reaches
// the written time. At 29.97 fps, 1 second becomes 30 frames, or 30030/30000, held as 1001/1000.
Rational FCPXMLWriter::snap(double seconds) const {
    return Rational(fd_.num * frameCount(seconds, fd_.seconds()), fd_.den);
}

// Finds, for each linked video clip, the first free audio clip that plays the same stretch of the
// same asset at the same time and speed. segments() leaves out the ids in pairedAudioIDs_, while
// pairedSound_ keeps the sound under its picture's id. Audio that fails a test stays a clip of its
// own.
void FCPXMLWriter::pairLinkedSound() {
    const auto& clips = project_.clips.get();
    auto near = [](double a, double b) { return std::fabs(a - b) < kPairTolerance; };
    for (const Clip& v : clips) {
        // Two absent ids compare equal, so without this test unlinked clips could be paired
        // further down.
        if (v.kind != ClipKind::video || !v.linkID || !v.assetID) continue;
        for (const Clip& a : clips) {
            if (a.kind != ClipKind::audio) continue;
            // Sound that is already taken is passed over, so two pictures with the same link
            // cannot both claim it.
            if (a.linkID != v.linkID || a.assetID != v.assetID || pairedAudioIDs_.contains(a.id)) continue;
            if (!near(a.start, v.start) || !near(a.duration, v.duration) || !near(a.sourceStart, v.sourceStart) ||
                !near(a.speed, v.speed))
                continue;
            // Equal speed is not enough: the direction must agree as well, and a freeze on either
            // side rules the pair out.
            if (a.playsBackwards() != v.playsBackwards() || a.isFreeze() || v.isFreeze()) continue;
            pairedSound_.emplace(v.id, a);
            pairedAudioIDs_.insert(a.id);
            // One sound per picture; a second matching audio clip remains a connected clip.
            break;
        }
    }
}

// Keeps the assets that some clip uses, in the project's order. A picture's format id is taken
// before its asset id: a first video matching the sequence gets r1 and r2, and a second of another
// size gets r3 and r4.
void FCPXMLWriter::collectAssets() {
    std::set<Uuid> used;
    for (const Clip& c : project_.clips)
        if (c.assetID) used.insert(*c.assetID);
    for (const MediaAsset& asset : project_.assets) {
        // A library holding one id twice (an edited file) is written with the
        // first, the one every lookup finds: resource ids stay unique.
        if (!used.contains(asset.id) || assetIDs_.contains(asset.id)) continue;
        assets_.push_back(asset);
        if (asset.kind == MediaKind::video || asset.kind == MediaKind::image) {
            const bool matches = asset.width == project_.width && asset.height == project_.height &&
                                 std::fabs(asset.fps - project_.fps) < 0.05;
            // Sharing "r1" saves a duplicate format, and resources() skips that id when it writes
            // the formats of assets.
            formatIDs_[asset.id] = matches ? "r1" : allocID();
        }
        assetIDs_[asset.id] = allocID();
    }
}

std::string FCPXMLWriter::fmt(double value) {
    // Rounding comes before the choice of form, so 0.9996 becomes 1 and is written without
    // decimals. NaN, infinity and values that overflow when multiplied give "0".
    const double r = std::round(value * 1000) / 1000;
    if (!std::isfinite(r)) return "0";
    const double whole = std::round(r);
    if (std::fabs(r - whole) < 1e-6) {
        // Negative zero compares equal to 0 too: -0.0002 rounds to it and would otherwise print as
        // "-0".
        if (whole == 0) return "0";
        return fixed(whole, 0);
    }
    // Writes three decimals and then trims them: 0.5 is first "0.500" and ends as "0.5".
    std::string text = fixed(r, 3);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string FCPXMLWriter::fmtFPS(double fps) {
    const double whole = std::round(fps);
    // A rate within 0.01 of a whole number loses its decimals: 25.004 gives "25", while 23.976
    // gives "23.98". The test for 0 turns a negative zero into a plain one.
    if (std::fabs(fps - whole) < 0.01) return fixed(whole == 0 ? 0 : whole, 0);
    return fixed(fps, 2);
}

std::string FCPXMLWriter::xmlEscape(std::string_view text) {
    // Broken UTF-8 becomes U+FFFD here.
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string out;
    out.reserve(text.size());
    // Goes by whole code points, so a character outside the basic plane is not taken for two
    // surrogate halves. The continue statements belong to this loop: only characters without an
    // entity reach the check below the switch.
    for (const char32_t c : decoded.toUcs4()) {
        switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            case '\'': out += "&apos;"; continue;
            default: break;
        }
        // XML 1.0 allows no other control character, not even as a
        // character reference, nor the two non-characters U+FFFE and U+FFFF.
        const bool allowed = c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0xFFFE) || (c >= 0x10000 && c <= 0x10FFFF);
        // A forbidden character is replaced, not dropped, so a control character 0x01 in a name
        // leaves a visible U+FFFD in its place.
        const QString piece = QString::fromUcs4(allowed ? &c : U"\uFFFD", 1);
        out += piece.toUtf8().toStdString();
    }
    return out;
}

// Values are written exactly as given, so text from the project must already be escaped. With open
// set, the caller has to write the matching closing() line after the content.
std::string FCPXMLWriter::element(int indent, std::string_view name, const Attributes& attributes, bool open) {
    std::string line(static_cast<std::size_t>(indent), ' ');
    line += '<';
    line += name;
    for (const auto& [key, value] : attributes) {
        line += ' ';
        line += key;
        line += "=\"";
        line += value;
        line += '"';
    }
    line += open ? ">\n" : "/>\n";
    return line;
}

std::string FCPXMLWriter::closing(int indent, std::string_view name) {
    std::string line(static_cast<std::size_t>(indent), ' ');
    line += "</";
    line += name;
    line += ">\n";
    return line;
}

// Formats come first, then the assets that refer to them, then the effects.
std::string FCPXMLWriter::resources() const {
    std::string out;
    const bool hdr = project_.hdr.value_or(false);
    out += element(8, "format",
                   {{"id", "r1"},
                    {"name", "FFVideoFormat" + std::to_string(project_.height) + "p" + fmtFPS(project_.fps)},
                    {"frameDuration", fd_.fcpxml()},
                    {"width", std::to_string(project_.width)},
                    {"height", std::to_string(project_.height)},
                    {"colorSpace", hdr ? "9-18-9 (Rec. 2020 HLG)" : "1-1-1 (Rec. 709)"}});
    for (const MediaAsset& asset : assets_) {
        const auto format = formatIDs_.find(asset.id);
        // Audio assets have no entry in formatIDs_, and those marked "r1" use the sequence's
        // format written above.
        if (format == formatIDs_.end() || format->second == "r1") continue;
        // An asset without a positive rate borrows the project's.
        const Rational frame = Rational::frameDuration(asset.fps > 0 ? asset.fps : project_.fps);
        out += element(8, "format",
                       {{"id", format->second},
                        {"frameDuration", frame.fcpxml()},
                        {"width", std::to_string(std::max(asset.width, 2))},
                        {"height", std::to_string(std::max(asset.height, 2))}});
    }
    for (const MediaAsset& asset : assets_) {
        const bool isImage = asset.kind == MediaKind::image;
        const bool hasVideo = asset.kind == MediaKind::video || isImage;
        const bool hasAudio = asset.kind == MediaKind::audio || asset.hasAudio;
        // at() relies on collectAssets() having given an id to each entry of assets_. A still has
        // no length of its own; other media get at least one frame, even with a stored duration of
        // 0.
        Attributes a{{"id", assetIDs_.at(asset.id)},
                     {"name", xmlEscape(asset.name)},
                     {"start", "0s"},
                     {"duration", isImage ? "0s" : snap(std::max(asset.duration, fd_.seconds())).fcpxml()}};
        // hasVideo is true for the same two kinds that get a format in collectAssets(), so the
        // format lookup finds its entry.
        if (hasVideo) {
            a.push_back({"hasVideo", "1"});
            a.push_back({"format", formatIDs_.at(asset.id)});
        }
        if (hasAudio) {
            a.push_back({"hasAudio", "1"});
            a.push_back({"audioSources", "1"});
            a.push_back({"audioChannels", "2"});
            a.push_back({"audioRate", "48000"});
        }
        out += element(8, "asset", a, true);
        // The media file itself; a missing one falls back to its playable copy.
        const std::string& path =
            !fileExists(asset.path) && asset.playablePath ? *asset.playablePath : asset.path;
        // Percent-encoding can leave an ampersand in a URL as it is, so the result still needs
        // escaping for XML. Without a playable copy, the original path is written even if its file
        // is missing.
        out += element(12, "media-rep", {{"kind", "original-media"}, {"src", xmlEscape(fileURL(path))}});
        out += closing(8, "asset");
    }
    if (transitionEffect_)
        out += element(8, "effect",
                       {{"id", *transitionEffect_},
                        {"name", "Cross Dissolve"},
                        {"uid", "FxPlug:4731E73A-8DAC-4113-9A30-AE85B1761265"}});
    if (titleEffect_)
        out += element(8, "effect",
                       {{"id", *titleEffect_},
                        {"name", "Basic Title"},
                        {"uid", ".../Titles.localized/Bumper:Opener.localized/Basic Title.localized/Basic Title.moti"}});
    if (solidEffect_)
        out += element(8, "effect",
                       {{"id", *solidEffect_},
                        {"name", "Custom"},
                        {"uid", ".../Generators.localized/Solids.localized/Custom.localized/Custom.motn"}});
    return out;
}

// Needs the tables built by the constructor. Elements are closed in the reverse of the order they
// were opened, and the indent grows by four with each level.
std::string FCPXMLWriter::document() {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<!DOCTYPE fcpxml>\n";
    out += element(0, "fcpxml", {{"version", "1.10"}}, true);
    out += element(4, "resources", {}, true);
    out += resources();
    out += closing(4, "resources");
    out += element(4, "library", {}, true);
    out += element(8, "event", {{"name", xmlEscape(title_)}}, true);
    out += element(12, "project", {{"name", xmlEscape(title_)}}, true);
    out += element(16, "sequence",
                   {{"format", "r1"},
                    {"duration", sequenceDuration_.fcpxml()},
                    {"tcStart", "0s"},
                    {"tcFormat", "NDF"},
                    {"audioLayout", "stereo"},
                    {"audioRate", "48k"}},
                   true);
    out += element(20, "spine", {}, true);
    out += spine();
    out += closing(20, "spine");
    out += closing(16, "sequence");
    out += closing(12, "project");
    out += closing(8, "event");
    out += closing(4, "library");
    out += closing(0, "fcpxml");
    return out;
}

}  // namespace qf
