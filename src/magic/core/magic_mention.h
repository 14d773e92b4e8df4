#pragma once

// The @-mentions of a typed Magic request: the playhead, the selection, the
// in/out range, a library file, a clip, a marker or a media folder. Labels
// are what the prompt box offers and what "@clip:", "@marker:" and
// "@folder:" name; they are unique and stable for an unchanged project.
//
// Text positions are UTF-16 units (QString indices), so ranges found here can
// be replaced from the last to the first without disturbing earlier ones.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/project.h"

namespace qf {

// A stretch of request text, in UTF-16 units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The rank of a track from the top of the timeline: the topmost video track
// is 1, V1 is the number of video tracks, audio tracks follow in order; an
// unknown track sorts just below the video tracks.
int trackOrder(const Project& project, const Uuid& track);

struct MagicMention {
    enum class Kind { playhead, selected, range, media, clip, marker, folder };

    Kind kind = Kind::playhead;
    Uuid id{};          // media, clip and marker
    std::string path{};  // folder: its path in the library tree
    bool only = false;   // folder: only the files directly in it

    static MagicMention playhead() { return {Kind::playhead}; }
    static MagicMention selected() { return {Kind::selected}; }
    static MagicMention range() { return {Kind::range}; }
    static MagicMention media(const Uuid& asset) { return {Kind::media, asset}; }
    static MagicMention clip(const Uuid& clip) { return {Kind::clip, clip}; }
    static MagicMention marker(const Uuid& marker) { return {Kind::marker, marker}; }
    static MagicMention folder(std::string path, bool only) { return {Kind::folder, {}, std::move(path), only}; }
    friend bool operator==(const MagicMention&, const MagicMention&) = default;

    struct Word;
    // The mentions written without a prefix: "@playhead", "@selected", "@in-out".
    static std::vector<Word> words();

    struct ClipLabel {
        Uuid id;
        QString name;   // unique among the labels, compared without case
        ClipKind kind = ClipKind::video;
        QString track;  // "V1", "A2", …
        double start = 0;
    };
    struct MarkerLabel {
        Uuid id;
        QString name;
        double time = 0;
        Marker::Tint tint = Marker::Tint::white;
    };
    struct FolderLabel {
        std::string path;           // as the library tree knows it
        QString name;               // typed after "@folder:"
        QString label;              // "Root / sub / sub"
        std::vector<Uuid> files;    // assets anywhere under the folder
        std::vector<Uuid> direct;   // assets directly in it
        // Direct files and files in sub-folders both: only then is ":only" offered.
        bool hasSubfolders() const { return !direct.empty() && direct.size() < files.size(); }
        // The assets a mention of the folder stands for in this request.
        std::vector<Uuid> filesFor(const QString& text, bool only) const;
    };
    struct Found;
    class Finder;

    // Every mention of the text, left to right, never overlapping.
    static std::vector<Found> find(const QString& text, const CowVector<MediaAsset>& media,
                                   const std::vector<ClipLabel>& clips, const std::vector<MarkerLabel>& markers,
                                   const std::vector<FolderLabel>& folders);
    static std::vector<ClipLabel> clipLabels(const Project& project);
    static std::vector<MarkerLabel> markerLabels(const Project& project);
    static std::vector<FolderLabel> folderLabels(const Project& project);
    // The request with every mention in plain words.
    static QString plain(const QString& text, const CowVector<MediaAsset>& media, const std::vector<ClipLabel>& clips,
                         const std::vector<MarkerLabel>& markers, const std::vector<FolderLabel>& folders);
    // The request with every marker mention replaced by the marker's clock time.
    static QString markersAsTimes(const QString& text, const Project& project);
    // "0:07", "1:05.3", "1:02:05.25".
    static QString clock(double seconds);
    // Whether the request asks only for the files directly in a folder.
    static bool onlyDirect(const QString& text);
};

struct MagicMention::Word {
    const char* word;
    MagicMention mention;
};

struct MagicMention::Found {
    TextRange range;  // from the "@" to the end of the name
    MagicMention mention;
};

// The names a text's mentions are looked up in, made ready once for many
// texts (a request typed key by key): each list sorted longest first and
// grouped by its first character without case, so a mention is compared only
// with the names that can start it. Finds exactly what MagicMention::find
// finds with the same labels.
class MagicMention::Finder {
public:
    Finder(const CowVector<MediaAsset>& media, const std::vector<ClipLabel>& clips,
           const std::vector<MarkerLabel>& markers, const std::vector<FolderLabel>& folders);
    std::vector<Found> find(const QString& text) const;

    using Candidate = std::pair<QString, MagicMention>;
    // One list of names, longest first, with the places of the names by
    // their first character folded to lower case.
    struct List {
        std::vector<Candidate> names;
        std::unordered_map<char16_t, std::vector<std::size_t>> byFirst;
        std::vector<std::size_t> others;  // names starting outside the basic plane
        List() = default;
        explicit List(std::vector<Candidate> sorted);
    };

private:
    List general_, media_, markers_, clips_, folders_;
};

}  // namespace qf
