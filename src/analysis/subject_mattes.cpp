/*
 * Keeps one track of compressed mattes per subject, in memory and in a file of its own. A track is
 * made by begin(), filled by add() in time order, and then either published and written by
 * finish() or withdrawn by abandon(). Questions go through loaded(), which reads a file at first
 * need and remembers subjects that have none; image() decompresses the nearest frame and keeps a
 * few recent pictures. One lock guards the tracks, their contents, the pictures and the counters.
 * loaded() and forgetDecoded() do not take it themselves and must be called with it held.
 */
#include "analysis/subject_mattes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <QDir>
#include <QFile>
#include <zlib.h>

#include "platform/core/app_paths.h"
#include "platform/core/cache_reading.h"
#include "platform/core/whole_file.h"

namespace qf {

namespace {

// put() and Taker copy numbers byte for byte with no conversion, so a big-endian build is stopped
// here instead of writing files that others would misread.
static_assert(std::endian::native == std::endian::little, "the matte file is written in the machine's byte order");

// No matte is ever this large (the search keeps the longer side at 640);
// a header that says otherwise belongs to a damaged or foreign file.
constexpr std::uint32_t kLargestSide = 4096;
// Each frame record holds at least its time and its length.
constexpr std::size_t kLeastFrameRecord = 12;

// The size of T becomes part of the file format. That is why callers cast sizes to a 32-bit type
// first: a plain size_t would alter the layout.
template <class T>
void put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Reads fixed-size little-endian numbers at a moving offset; false at the end.
struct Taker {
    // Only a reference, so the string must outlive the Taker.
    const std::string& data;
    std::size_t at = 0;

    template <class T>
    bool take(T& value) {
        // The offset never passes the end, so this subtraction cannot wrap. When too little is
        // left, neither the value nor the offset changes.
        if (data.size() - at < sizeof(T)) return false;
        std::memcpy(&value, data.data() + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    bool take(std::vector<std::uint8_t>& bytes, std::size_t length) {
        // The length may come from a damaged file, so it is held against what is left before any
        // memory is taken for it.
        if (data.size() - at < length) return false;
        bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        return true;
    }
};

std::optional<std::vector<std::uint8_t>> compressed(const std::vector<std::uint8_t>& matte) {
    // compressBound() gives the worst case, so the buffer is large enough for any matte of this
    // size. compress2() then overwrites length with what it really used, and the resize below
    // trims to that.
    uLongf length = compressBound(static_cast<uLong>(matte.size()));
    std::vector<std::uint8_t> out(length);
    if (compress2(out.data(), &length, matte.data(), static_cast<uLong>(matte.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    out.resize(length);
    return out;
}

// One stored frame as a gray8 picture; none when it does not decompress to
// exactly width × height bytes.
std::optional<image::Frame> picture(const std::vector<std::uint8_t>& frame, int width, int height) {
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> bytes(size);
    uLongf length = static_cast<uLongf>(size);
    // Both tests are needed: data that unpacks to more than the buffer fails with an error, but
    // data that unpacks to less succeeds and shows only in the length.
    if (uncompress(bytes.data(), &length, frame.data(), static_cast<uLong>(frame.size())) != Z_OK || length != size)
        return std::nullopt;
    image::Frame out = image::Frame::make(width, height, image::PixelFormat::gray8);
    // The unpacked bytes lie without gaps between rows, while the picture sets its own row
    // spacing, so each row is copied to where row(y) puts it.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.row(y), bytes.data() + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
    return out;
}

}  // namespace

SubjectMattes::SubjectMattes(QString folder) : folder_(std::move(folder)) {}

const std::shared_ptr<SubjectMattes>& SubjectMattes::shared() {
    static const std::shared_ptr<SubjectMattes> store = std::make_shared<SubjectMattes>();
    return store;
}

// An empty folder_ stands for the default place, which is looked up again at each call.
QString SubjectMattes::folder() const {
    return folder_.isEmpty() ? appDataDir() + QStringLiteral("/Subjects") : folder_;
}

QString SubjectMattes::path(const Uuid& subject) const {
    return folder() + '/' + QString::fromStdString(subject.toString()) + QStringLiteral(".mattes");
}

// The order of the fields must mirror decode(). After the header each frame takes 8 bytes of time,
// 4 of length and its data, so frames of 100 and 50 compressed bytes add 112 and 62. The caller
// must pass as many frames as times.
std::string SubjectMattes::encode(int width, int height, Project::ClosedRange range, const std::vector<double>& times,
                                  const std::vector<std::vector<std::uint8_t>>& frames) {
    std::string out;
    out.append(kMagic, sizeof kMagic);
    put(out, kVersion);
    put(out, static_cast<std::uint32_t>(width));
    put(out, static_cast<std::uint32_t>(height));
    put(out, static_cast<std::uint32_t>(times.size()));
    put(out, range.lower);
    put(out, range.upper);
    for (std::size_t i = 0; i < times.size(); ++i) {
        put(out, times[i]);
        put(out, static_cast<std::uint32_t>(frames[i].size()));
        out.append(reinterpret_cast<const char*>(frames[i].data()), frames[i].size());
    }
    return out;
}

// Gives a complete track or null, never part of one. The frames stay compressed, so damage inside
// a frame's data shows only later, when picture() unpacks it.
std::shared_ptr<SubjectMattes::Track> SubjectMattes::decode(const std::string& bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return nullptr;
    Taker in{bytes, sizeof kMagic};
    std::uint32_t version = 0, width = 0, height = 0, count = 0;
    double lower = 0, upper = 0;
    if (!in.take(version) || !in.take(width) || !in.take(height) || !in.take(count) || !in.take(lower) ||
        !in.take(upper))
        return nullptr;
    // The limit also bounds later work: picture() reserves width × height bytes, at most 4096 ×
    // 4096, and both sides fit an int.
    if (version != kVersion || width == 0 || height == 0 || width > kLargestSide || height > kLargestSide)
        return nullptr;
    if (!std::isfinite(lower) || !std::isfinite(upper) || upper < lower) return nullptr;
    // A count the data cannot hold is refused before anything is reserved for it.
    if (count > (bytes.size() - kHeaderSize) / kLeastFrameRecord) return nullptr;

    auto track = std::make_shared<Track>(static_cast<int>(width), static_cast<int>(height));
    track->times.reserve(count);
    track->frames.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        double time = 0;
        std::uint32_t length = 0;
        std::vector<std::uint8_t> frame;
        if (!in.take(time) || !in.take(length) || !in.take(frame, length)) return nullptr;
        // The writer keeps the frames in time order; anything else is damage.
        if (!std::isfinite(time) || (!track->times.empty() && time < track->times.back())) return nullptr;
        track->times.push_back(time);
        track->frames.push_back(std::move(frame));
    }
    track->range = Project::ClosedRange{lower, upper};
    return track;
}

std::shared_ptr<SubjectMattes::Track> SubjectMattes::read(const Uuid& subject) const {
    // Long clips make large files: the bound is what decode() makes of one.
    const auto bytes = readCacheFile(path(subject), std::numeric_limits<std::size_t>::max());
    // A file that cannot be read and one that decode() refuses both give null, so loaded() treats
    // either as a subject without mattes.
    if (!bytes) return nullptr;
    return decode(bytes->toStdString());
}

std::shared_ptr<SubjectMattes::Track> SubjectMattes::loaded(const Uuid& subject) {
    if (auto it = tracks_.find(subject); it != tracks_.end()) return it->second;
    // Spares a disk read at every question about a subject that has no file. The note lasts until
    // begin() clears it or a track is put into tracks_, which is looked at first.
    if (missing_.contains(subject)) return nullptr;
    auto track = read(subject);
    if (track)
        tracks_[subject] = track;
    else
        missing_.insert(subject);
    return track;
}

// Pictures are remembered by frame index, so they go stale as soon as a frame is inserted or the
// track is replaced.
void SubjectMattes::forgetDecoded(const Uuid& subject) {
    std::erase_if(decoded_, [&](const Decoded& d) { return d.id == subject; });
}

// Where nothing exists yet, the new track is shown at once and grows with each add(). Otherwise it
// is known only to the caller until finish() puts it in place.
std::shared_ptr<SubjectMatteStore::Track> SubjectMattes::begin(const Uuid& subject, int width, int height) {
    auto track = std::make_shared<Track>(width, height);
    std::lock_guard guard(lock_);
    // A file may have appeared since the subject was noted as missing. read() below would then
    // find it, while loaded() would go on answering none.
    missing_.erase(subject);
    // An older track keeps showing until the new one is finished; a file read
    // here only tells that one exists.
    if (!tracks_.contains(subject) && !read(subject)) tracks_[subject] = track;
    return track;
}

void SubjectMattes::add(std::vector<std::uint8_t> matte, double at, SubjectMatteStore::Track& to, const Uuid& of) {
    // The interface passes the base type; a track of another kind gives null here and is ignored.
    auto* track = dynamic_cast<Track*>(&to);
    if (!track || !std::isfinite(at)) return;
    // A matte of another size could never be shown; it is dropped like one
    // that does not compress.
    if (matte.size() != static_cast<std::size_t>(track->width) * static_cast<std::size_t>(track->height)) return;
    // Compressing is the slow part and touches only the caller's matte, so it is done before the
    // lock is taken and readers do not wait for it.
    auto bytes = compressed(matte);
    if (!bytes) return;
    std::lock_guard guard(lock_);
    // Searching from the end costs nothing when frames arrive in order. A frame with an equal time
    // goes after the one already there: with times {1, 2, 3}, a new 2 gets index 2. image() relies
    // on this order for its binary search.
    std::size_t index = track->times.size();
    while (index > 0 && at < track->times[index - 1]) --index;
    track->times.insert(track->times.begin() + static_cast<std::ptrdiff_t>(index), at);
    track->frames.insert(track->frames.begin() + static_cast<std::ptrdiff_t>(index), std::move(*bytes));
    // Only the track now shown can have remembered pictures. While an older one is still showing,
    // its pictures stay valid and are kept.
    if (auto it = tracks_.find(of); it != tracks_.end() && it->second.get() == track) forgetDecoded(of);
}

void SubjectMattes::finish(SubjectMatteStore::Track& built, const Uuid& of, Project::ClosedRange range) {
    auto* track = dynamic_cast<Track*>(&built);
    if (!track) return;
    std::string bytes;
    {
        std::lock_guard guard(lock_);
        track->range = range;
        // The store becomes a co-owner, replacing any older track. shared_from_this() requires the
        // track to be held by a shared_ptr already, as those from begin() are.
        tracks_[of] = track->shared_from_this();
        forgetDecoded(of);
        ++count_;
        // Encoded under the lock, since add() could otherwise change the times and frames during
        // the copy.
        bytes = encode(track->width, track->height, range, track->times, track->frames);
    }
    // Written outside the lock from the copy; a failure leaves the track in
    // memory for the rest of the run.
    QDir().mkpath(folder());
    replaceFileWhole(path(of), QByteArray::fromStdString(bytes));
}

void SubjectMattes::abandon(SubjectMatteStore::Track& track, const Uuid& of) {
    std::lock_guard guard(lock_);
    auto it = tracks_.find(of);
    // A track that was never shown needs no undoing: the older one stays in place and the counter
    // does not move.
    if (it == tracks_.end() || it->second.get() != &track) return;
    // Only memory is cleared. The next question goes to loaded(), which looks for a file again.
    tracks_.erase(it);
    forgetDecoded(of);
    ++count_;
}

std::optional<Project::ClosedRange> SubjectMattes::loadedRange(const Uuid& subject) {
    std::lock_guard guard(lock_);
    auto track = loaded(subject);
    if (!track) return std::nullopt;
    return track->range;
}

std::optional<std::vector<double>> SubjectMattes::times(const Uuid& subject) {
    std::lock_guard guard(lock_);
    auto track = loaded(subject);
    if (!track) return std::nullopt;
    return track->times;
}

std::optional<image::Frame> SubjectMattes::image(const Uuid& subject, double at) {
    // Held throughout: pictures of one store are made one at a time.
    std::lock_guard guard(lock_);
    auto track = loaded(subject);
    if (!track || track->times.empty()) return std::nullopt;
    const auto& times = track->times;
    std::size_t index = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), at) - times.begin());
    index = std::min(index, times.size() - 1);
    // lower_bound() gives the first time not before the one asked for, so the frame before it may
    // be nearer; a tie goes to the earlier. With times {0, 1, 2}, 1.4 starts at index 2 and steps
    // back to 1, while 9 is cut to the last index and stays there.
    if (index > 0 && std::abs(at - times[index - 1]) <= std::abs(times[index] - at)) --index;
    for (const Decoded& d : decoded_)
        if (d.id == subject && d.index == index) return d.picture;
    auto made = picture(track->frames[index], track->width, track->height);
    // Counts attempts, failed ones included. A frame that does not unpack is not remembered, so
    // asking for it again tries again.
    ++decodes_;
    if (!made) return std::nullopt;
    // The picture added longest ago goes first; being used again does not move one back in the
    // list.
    if (decoded_.size() >= kDecodedLimit) decoded_.erase(decoded_.begin());
    decoded_.push_back({subject, index, *made});
    return made;
}

// Rises when a track is finished, when a shown one is abandoned and at raise(), but not at add().
// A caller that keeps the last value can tell that something changed.
std::uint64_t SubjectMattes::count() {
    std::lock_guard guard(lock_);
    return count_;
}

void SubjectMattes::raise() {
    std::lock_guard guard(lock_);
    ++count_;
}

std::uint64_t SubjectMattes::decodes() {
    std::lock_guard guard(lock_);
    return decodes_;
}

}  // namespace qf
