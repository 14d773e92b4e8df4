#include "model/project.h"

#include <cmath>

namespace qf {

Project::Project() {
    // Video tracks first, then audio, so the four new ids are drawn in track order.
    videoTracks = CowVector<Track>{Track(TrackKind::video), Track(TrackKind::video)};
    audioTracks = CowVector<Track>{Track(TrackKind::audio), Track(TrackKind::audio)};
}

void Project::encode(json::ObjectWriter& w) const {
    w.put("width", width).put("height", height).put("fps", fps).putOptional("hdr", hdr);
    w.put("settingsLocked", settingsLocked).put("videoTracks", videoTracks).put("audioTracks", audioTracks);
    w.put("clips", clips).put("assets", assets);
    w.putOptional("exportName", exportName).putOptional("exportDir", exportDir).putOptional("markers", markers);
    w.putOptional("inPoint", inPoint).putOptional("outPoint", outPoint).putOptional("magicHistory", magicHistory);
    w.putOptional("captions", captions).putOptional("captionFixes", captionFixes).putOptional("folders", folders);
    w.putOptional("hiddenMedia", hiddenMedia);
}

namespace {

// A number too large for a double (1e999) can reach a JSON value as infinity
// and would then poison every time computed from it, so no stored number may
// be non-finite. Checked over the whole document before any record is built;
// the path of the culprit is worked out only once one is found.
bool allFinite(const json::Json& j) {
    switch (j.type()) {
        case json::Json::value_t::number_float:
            return std::isfinite(j.get_ref<const double&>());
        case json::Json::value_t::object:
        case json::Json::value_t::array:
            for (const auto& element : j)
                if (!allFinite(element)) return false;
            return true;
        default:
            return true;
    }
}

[[noreturn]] void throwAtFirstNonFinite(const json::Json& j, const std::string& path) {
    if (j.is_number_float())
        throw json::CodingError("the number at " + (path.empty() ? std::string("the top") : path) + " is not finite");
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!allFinite(it.value()))
                throwAtFirstNonFinite(it.value(), path.empty() ? it.key() : path + "." + it.key());
    } else {
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!allFinite(j[i])) throwAtFirstNonFinite(j[i], path + "[" + std::to_string(i) + "]");
    }
    throw json::CodingError("a number in " + path + " is not finite");
}

std::string keyPath(const json::ObjectReader& r, const char* key) {
    return r.path().empty() ? key : r.path() + "." + key;
}

}  // namespace

Project Project::decode(const json::ObjectReader& r) {
    if (!allFinite(r.object())) throwAtFirstNonFinite(r.object(), r.path());

    Project p{Blank{}};
    p.width = r.required<int>("width");
    p.height = r.required<int>("height");
    p.fps = r.required<double>("fps");
    // The frame size and rate divide and allocate everywhere downstream.
    for (auto [key, side] : {std::pair{"width", p.width}, std::pair{"height", p.height}})
        if (side < kMinFrameSide || side > kMaxFrameSide)
            throw json::CodingError(keyPath(r, key) + " must lie between " + std::to_string(kMinFrameSide) + " and " +
                                    std::to_string(kMaxFrameSide) + " pixels");
    if (!(p.fps > 0)) throw json::CodingError(keyPath(r, "fps") + " must be a frame rate above 0");

    p.hdr = r.optional<bool>("hdr");
    p.settingsLocked = r.required<bool>("settingsLocked");
    p.videoTracks = r.required<CowVector<Track>>("videoTracks");
    p.audioTracks = r.required<CowVector<Track>>("audioTracks");
    p.clips = r.required<CowVector<Clip>>("clips");
    p.assets = r.required<CowVector<MediaAsset>>("assets");
    p.exportName = r.optional<std::string>("exportName");
    p.exportDir = r.optional<std::string>("exportDir");
    p.markers = r.optional<CowVector<Marker>>("markers");
    p.inPoint = r.optional<double>("inPoint");
    p.outPoint = r.optional<double>("outPoint");
    p.magicHistory = r.optional<CowVector<MagicHistory::Entry>>("magicHistory");
    p.captions = r.optional<CaptionTrack>("captions");
    p.captionFixes = r.optional<json::UuidMap<std::vector<CaptionFix>>>("captionFixes");
    p.folders = r.optional<CowVector<MediaFolder>>("folders");
    p.hiddenMedia = r.optional<CowVector<std::string>>("hiddenMedia");
    return p;
}

}  // namespace qf
