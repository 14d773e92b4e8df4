#pragma once

// Subject mattes: one small grey picture per analysed source frame of a
// subject the user clicked, kept as a time-ordered track per subject, handed
// to the renderer as the matte nearest to a source time, and kept on disk in
// a ".mattes" file per subject so the work survives restarts.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "model/project.h"
#include "platform/core/uuid.h"
#include "platform/image/frame.h"

namespace qf {

// What the subject search and the renderer need of a matte store. The store
// guards its own state: every operation is safe from any thread.
class SubjectMatteStore {
public:
    // A run of one subject's mattes being built, handed back to the store
    // with every frame; its contents are the store's.
    class Track {
    public:
        virtual ~Track() = default;
    };

    virtual ~SubjectMatteStore() = default;

    // Starts a new track of mattes of that size for the subject. While the
    // subject has nothing stored yet, the new frames show as they arrive;
    // otherwise the stored track keeps showing until this one is finished.
    virtual std::shared_ptr<Track> begin(const Uuid& subject, int width, int height) = 0;
    // Adds one frame's matte (width × height bytes, row by row from the top,
    // 0 outside the subject to 255 inside) at a source time.
    virtual void add(std::vector<std::uint8_t> matte, double at, Track& to, const Uuid& of) = 0;
    // Records the track's source range, makes it the subject's track and
    // writes the subject's matte file.
    virtual void finish(Track& track, const Uuid& of, Project::ClosedRange range) = 0;
    // Drops an unfinished track (when it is the one shown for the subject).
    virtual void abandon(Track& track, const Uuid& of) = 0;
    // The source range the subject's finished track covers, reading its file
    // on first use; none without a track or before it is finished.
    virtual std::optional<Project::ClosedRange> loadedRange(const Uuid& subject) = 0;
    // The subject's matte nearest to a source time (a tie goes to the earlier
    // frame) as a gray8 picture; none without stored frames.
    virtual std::optional<image::Frame> image(const Uuid& subject, double at) = 0;

    // The revision of the store's contents: raised by every finish and
    // abandon, and by the search after each run of new frames (`raise`), so
    // the picture is made again.
    virtual std::uint64_t count() = 0;
    virtual void raise() = 0;
};

// The store of subject mattes, files in the "Subjects" folder of the app data
// folder (or a folder of the caller's choosing).
class SubjectMattes final : public SubjectMatteStore {
public:
    // The ".mattes" file layout: a 36-byte header, then the frames.
    static constexpr char kMagic[4] = {'Q', 'F', 'S', 'J'};
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 36;
    // The decoded pictures kept for reuse.
    static constexpr std::size_t kDecodedLimit = 8;

    class Track final : public SubjectMatteStore::Track, public std::enable_shared_from_this<Track> {
    public:
        Track(int width, int height) : width(width), height(height) {}
        const int width;
        const int height;

    private:
        friend class SubjectMattes;
        std::vector<double> times;                     // ascending; equal times keep their order
        std::vector<std::vector<std::uint8_t>> frames;  // one compressed matte per time
        std::optional<Project::ClosedRange> range;      // set once finished
    };

    // Files go to `folder`; empty: "Subjects" in the app data folder.
    explicit SubjectMattes(QString folder = {});

    // The one store of the program.
    static const std::shared_ptr<SubjectMattes>& shared();

    std::shared_ptr<SubjectMatteStore::Track> begin(const Uuid& subject, int width, int height) override;
    void add(std::vector<std::uint8_t> matte, double at, SubjectMatteStore::Track& to, const Uuid& of) override;
    void finish(SubjectMatteStore::Track& track, const Uuid& of, Project::ClosedRange range) override;
    void abandon(SubjectMatteStore::Track& track, const Uuid& of) override;
    std::optional<Project::ClosedRange> loadedRange(const Uuid& subject) override;
    std::optional<image::Frame> image(const Uuid& subject, double at) override;
    std::uint64_t count() override;
    void raise() override;

    // The subject's file.
    QString path(const Uuid& subject) const;
    // The frame times of the subject's track (reading its file on first use).
    std::optional<std::vector<double>> times(const Uuid& subject);
    // How many pictures were decoded so far (the cache's misses).
    std::uint64_t decodes();

    // The file bytes of a track; a parsed file, or none when it is damaged,
    // foreign or not of this version.
    static std::string encode(int width, int height, Project::ClosedRange range, const std::vector<double>& times,
                              const std::vector<std::vector<std::uint8_t>>& frames);
    static std::shared_ptr<Track> decode(const std::string& bytes);

private:
    struct Decoded {
        Uuid id;
        std::size_t index = 0;
        image::Frame picture;
    };

    QString folder() const;
    std::shared_ptr<Track> read(const Uuid& subject) const;
    std::shared_ptr<Track> loaded(const Uuid& subject);  // under lock_
    void forgetDecoded(const Uuid& subject);             // under lock_

    const QString folder_;
    std::mutex lock_;
    std::map<Uuid, std::shared_ptr<Track>> tracks_;
    std::set<Uuid> missing_;
    std::vector<Decoded> decoded_;  // oldest first
    std::uint64_t count_ = 0;
    std::uint64_t decodes_ = 0;
};

}  // namespace qf
