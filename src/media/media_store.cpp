#include "media/media_store.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

namespace qf {

MediaStore::MediaStore() : scrubCache_(std::make_unique<ScrubCache>()) {}
MediaStore::~MediaStore() = default;

void MediaStore::expect(const std::vector<MediaAsset>& assets) {
    for (const auto& a : assets)
        if (!runtimes.contains(a.id)) opening_.insert(a.id);
}

void MediaStore::restore(const std::vector<MediaAsset>& assets,
                         std::function<void(std::map<Uuid, std::string>)> done) {
    // Opening here means finding the file and recording its stamp; probing and
    // conversion join when the media readers do.
    for (const auto& a : assets) {
        opening_.erase(a.id);
        auto stamp = stampOf(a.url());
        if (!stamp) continue;
        MediaRuntime& r = runtimes[a.id];
        r.asset = a;
        r.hasVideoTrack = a.kind == MediaKind::video;
        r.hasAudioTrack = a.hasAudio || a.kind == MediaKind::audio;
        r.naturalWidth = a.width;
        r.naturalHeight = a.height;
        r.stamp = *stamp;
    }
    if (done) done({});
}

std::map<Uuid, FileStamp> MediaStore::changedOnDisk(const std::vector<MediaAsset>& assets) const {
    std::map<Uuid, FileStamp> changed;
    for (const auto& a : assets) {
        auto it = runtimes.find(a.id);
        if (it == runtimes.end()) continue;
        auto now = stampOf(it->second.asset.url());
        if (now && !(*now == it->second.stamp)) changed[a.id] = *now;
    }
    return changed;
}

void MediaStore::prepareReversedAudio(const Uuid& assetID) { reversing_.insert(assetID); }

std::optional<std::string> MediaStore::soundURL(const Uuid& assetID) const {
    auto it = runtimes.find(assetID);
    if (it == runtimes.end() || !it->second.hasAudioTrack) return std::nullopt;
    return it->second.asset.url();
}

std::optional<FileStamp> MediaStore::stampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    FileStamp s;
    s.size = static_cast<std::int64_t>(st.st_size);
    s.modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    s.fileNumber = static_cast<std::uint64_t>(st.st_ino);
    return s;
}

std::optional<json::Bytes> MediaStore::makeBookmark(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    nlohmann::json j{{"path", path},
                     {"device", static_cast<std::uint64_t>(st.st_dev)},
                     {"file", static_cast<std::uint64_t>(st.st_ino)}};
    std::string text = j.dump();
    return json::Bytes{std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace qf
