#pragma once

// The inside of one FCPXML write: the tables built from the project before
// anything is written (resource ids, track maps, linked sound), the text
// helpers, and the three stages of the document (resources, spine, clip
// elements). One writer per document; it keeps nothing afterwards.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/fcpxml/fcpxml_exporter.h"
#include "model/clip.h"
#include "model/marker.h"
#include "model/media_asset.h"
#include "model/project.h"
#include "model/track.h"

namespace qf {

class FCPXMLWriter {
public:
    using Rational = FCPXMLExporter::Rational;

    FCPXMLWriter(const Project& project, const std::string& title);
    std::string document();

    // Text helpers, the same for every document.
    // A number rounded to three decimals, without trailing zeros: 0.5, 177.778, 1.
    static std::string fmt(double value);
    // A frame rate for a format name: 25, 23.98, 29.97, 12.50.
    static std::string fmtFPS(double fps);
    // Text safe inside an attribute value or an element: the five markup
    // characters as entities, and nothing XML forbids (control characters,
    // broken UTF-8) left in, so no name can make the document unreadable.
    static std::string xmlEscape(std::string_view text);

    // An element line: indentation, name and attributes in order, ending in
    // "/>" or, for an element whose content follows, ">".
    using Attributes = std::vector<std::pair<std::string_view, std::string>>;
    static std::string element(int indent, std::string_view name, const Attributes& attributes, bool open = false);
    static std::string closing(int indent, std::string_view name);

    // A time snapped to whole frames (negative times to 0).
    Rational snap(double seconds) const;
    Rational frame() const { return fd_; }
    Rational sequenceDuration() const { return sequenceDuration_; }

    // The element of one clip with the given place and what to nest in it;
    // empty when nothing can be written for it.
    std::string emitClip(const Clip& clip, Rational offset, Rational duration, std::optional<int> lane,
                         const std::string& nestedXML, int indent) const;

private:
    struct Segment {
        Rational offset;
        Rational duration;
        std::optional<Clip> clip;
        std::optional<Transition> transitionIn;
        std::vector<std::pair<Clip, int>> children;
        std::vector<Marker> markers;
    };

    std::string allocID();
    void pairLinkedSound();
    void collectAssets();
    std::string resources() const;
    std::string spine() const;
    std::vector<Segment> segments() const;
    std::string writeSegment(const Segment& segment) const;

    // The parts of a clip's element.
    bool isDisabled(const Clip& clip) const;
    bool soundIsSilenced(const Clip& sound) const;
    std::string transformContent(const Clip& clip, int indent) const;
    std::string retimingContent(const Clip& clip, Rational duration, int indent) const;
    std::string volumeContent(const Clip& clip, int indent) const;
    const MediaAsset* writtenAsset(const Clip& clip) const;
    // Where in its file the stretch a clip shows begins, counted forwards: a
    // reversed clip counts its source start from the file's end.
    double forwardSourceStart(const Clip& clip) const;

    const Project& project_;
    std::string title_;
    Rational fd_;
    Rational sequenceDuration_;
    std::map<Uuid, Clip> pairedSound_;  // video clip id → the sound written inside it
    std::set<Uuid> pairedAudioIDs_;
    std::map<Uuid, int> videoIndex_, audioIndex_;
    std::map<Uuid, Track> videoTracks_, audioTracks_;
    bool anySolo_ = false;
    int nextID_ = 2;  // "r1" is the sequence's format
    std::map<Uuid, std::string> formatIDs_, assetIDs_;
    std::vector<MediaAsset> assets_;
    std::optional<std::string> transitionEffect_, titleEffect_, solidEffect_;
    mutable std::set<std::string> styleIDs_;  // title style ids written so far
};

}  // namespace qf
