#include "model/project.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcModelRead, "model")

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
// be non-finite. Checked over the whole document, unknown keys included,
// before any record is built. The walk keeps its own stack: a file nested a
// million levels deep must fail or pass, not overflow the call stack.
std::optional<std::string> firstNonFinite(const json::Json& root, const std::string& rootPath) {
    auto notFinite = [](const json::Json& j) { return j.is_number_float() && !std::isfinite(j.get<double>()); };
    auto describe = [&](const std::string& path) { return path.empty() ? std::string("the top") : path; };
    if (notFinite(root)) return describe(rootPath);
    if (!root.is_structured()) return std::nullopt;

    struct Level {
        const json::Json* node;
        json::Json::const_iterator at;
        std::size_t index;
    };
    std::vector<Level> stack{{&root, root.cbegin(), 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.at == top.node->cend()) {
            stack.pop_back();
            if (!stack.empty()) {
                ++stack.back().at;
                ++stack.back().index;
            }
            continue;
        }
        const json::Json& child = *top.at;
        if (notFinite(child)) {
            // The stack is the path from the top down to the culprit.
            std::string path = rootPath;
            for (const Level& level : stack) {
                if (level.node->is_object())
                    path += (path.empty() ? "" : ".") + level.at.key();
                else
                    path += "[" + std::to_string(level.index) + "]";
            }
            return describe(path);
        }
        if (child.is_structured() && !child.empty()) {
            stack.push_back({&child, child.cbegin(), 0});  // `top` is not used past this point
        } else {
            ++top.at;
            ++top.index;
        }
    }
    return std::nullopt;
}

std::string keyPath(const json::ObjectReader& r, const char* key) {
    return r.path().empty() ? key : r.path() + "." + key;
}

// The remembered Magic requests are a convenience, not the work: an entry
// that lacks a key or holds a wrong type is dropped (and logged) so the
// document still opens. A value that is not a list at all fails as usual.
std::optional<CowVector<MagicHistory::Entry>> readMagicHistory(const json::ObjectReader& r) {
    if (!r.has("magicHistory")) return std::nullopt;
    const json::Json& list = r.object()["magicHistory"];
    const std::string where = r.path();  // the Path below points at it
    const json::Path root(where);
    const json::Path at(root, std::string_view("magicHistory"));
    if (!list.is_array()) json::typeMismatch(at, "an array");
    std::vector<MagicHistory::Entry> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            entries.push_back(json::decodeValue<MagicHistory::Entry>(list[i], json::Path(at, i)));
        } catch (const json::CodingError& e) {
            qCWarning(lcModelRead) << "Skipped a Magic request of the history:" << e.what();
        }
    }
    return CowVector<MagicHistory::Entry>(std::move(entries));
}

}  // namespace

Project Project::decode(const json::ObjectReader& r) {
    if (auto where = firstNonFinite(r.object(), r.path()))
        throw json::CodingError("the number at " + *where + " is not finite");

    Project p{Blank{}};
    p.width = r.required<int>("width");
    p.height = r.required<int>("height");
    p.fps = r.required<double>("fps");
    // The frame size and rate divide and allocate everywhere downstream.
    for (auto [key, side] : {std::pair{"width", p.width}, std::pair{"height", p.height}})
        if (side < kMinFrameSide || side > kMaxFrameSide)
            throw json::CodingError(keyPath(r, key) + " must lie between " + std::to_string(kMinFrameSide) + " and " +
                                    std::to_string(kMaxFrameSide) + " pixels");
    // A subnormal rate is above 0 but its reciprocal overflows: times
    // counted in its frames come out infinite.
    if (!(p.fps > 0) || !std::isnormal(p.fps)) throw json::CodingError(keyPath(r, "fps") + " must be a frame rate above 0");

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
    p.magicHistory = readMagicHistory(r);
    p.captions = r.optional<CaptionTrack>("captions");
    p.captionFixes = r.optional<json::UuidMap<std::vector<CaptionFix>>>("captionFixes");
    p.folders = r.optional<CowVector<MediaFolder>>("folders");
    p.hiddenMedia = r.optional<CowVector<std::string>>("hiddenMedia");
    return p;
}

}  // namespace qf
