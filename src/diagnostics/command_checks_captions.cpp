// Captions from a fixed transcript, as one check in two turns: which clip
// they go on, how words become timed blocks that follow their clip, how
// corrections show, and the compositor drawing them (the draw line); then
// removing and adding them again and typing into a block (the result line).

#include <cmath>
#include <memory>

#include "diagnostics/command_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "model/caption_targets.h"
#include "render/caption_image.h"
#include "render/composition/caption_layout.h"
#include "render/compositor/timeline_compositor.h"

namespace qf::diagnostics {

namespace {

// What the first turn hands the second: the caption project as it left it,
// the blocks it kept, and its findings.
struct CaptionState {
    // After the first turn the clips are back at their starting place and both blocks carry
    // corrections, which the second turn then has to remove.
    Project project;
    Uuid picture, sound;
    // Taken from a layout before any correction. Corrections are addressed through these blocks,
    // so they still apply after the layout itself has changed.
    std::vector<CaptionBlock> kept;
    std::vector<std::string> phraseTexts, followStarts;
    // All start false, so a step that never runs counts as failed.
    bool sound_ = false, phrases = false, placed = false, follows = false, fixed = false, drawn = false;
};

// The clip plays source seconds 1 to 4, so "hello" (0.2) and "again" (4.5) fall outside it. The
// rest splits after "thing.", where 0.8 s pass before "we".
const std::vector<std::string> kPhrases = {"so here's the thing.", "we made it"};

Transcript captionTranscript() {
    Transcript t;
    t.language = "en";
    t.words = {{0.2, 0.5, "hello"}, {1.1, 1.3, "so"},      {1.35, 1.6, "here's"},
               {1.62, 1.7, "the"},  {1.72, 2.0, "thing."}, {2.8, 2.95, "we"},
               {3.0, 3.3, "made"},  {3.35, 3.5, "it"},     {4.5, 4.8, "again"}};
    return t;
}

// Answers with the same transcript whatever the asset, which is enough for a project holding one.
// Each call lays out the project anew, so results before and after an edit can be compared.
std::vector<CaptionBlock> layout(const Project& project) {
    static const Transcript transcript = captionTranscript();
    return CaptionLayout::blocks(project, [](const MediaAsset&) { return std::optional(transcript); });
}

std::vector<std::string> texts(const std::vector<CaptionBlock>& blocks) {
    std::vector<std::string> out;
    for (const CaptionBlock& b : blocks) out.push_back(b.text());
    return out;
}

// A block's correction, as the caption field stores it.
void correct(Project& project, const CaptionBlock& block, const std::string& text) {
    if (block.assetID) setCaptionText(project, *block.assetID, block.covered(), text);
}

// The shift adds to the start while speed and duration are set outright, so (2, 2, 1.5) is undone
// by (-2, 1, 3). Both linked clips change alike, and 1.5 s at double speed still covers the same 3
// s of source.
void retime(Project& project, double shift, double speed, double duration) {
    std::vector<Clip> clips = project.clips.toVector();
    for (Clip& c : clips) {
        c.start += shift;
        c.speed = speed;
        c.duration = duration;
    }
    project.clips = CowVector<Clip>(std::move(clips));
}

// The caption track's blocks drawn by the compositor alone at 7.05 s, where
// "we made it!" shows with "made" lit; none without a caption track.
std::optional<CaptionPixels> drawCaptions(const Project& project) {
    if (!project.captions) return std::nullopt;
    const std::vector<CaptionLayer> layers = CaptionRenderer::layers(layout(project), project.captions->style);
    const auto size = project.size();
    // The range has to contain the 7.05 s drawn below. The frame callback there supplies no
    // picture, so the pixels counted come from the caption layers.
    const TimelineInstruction instruction(av::TickRange::seconds(0, 10), {}, {}, QSizeF(size.width, size.height),
                                          QPointF(0, 0), layers, false, false);
    TimelineCompositor compositor;
    const image::Frame frame = TimelineCompositor::render(
        instruction, 7.05, QSize(static_cast<int>(size.width), static_cast<int>(size.height)),
        [](int, const RenderLayer&) { return av::FramePtr(); }, compositor.context(), image::PixelFormat::bgra8);
    if (frame.empty()) return std::nullopt;
    return countCaptionPixels(frame);
}

void layoutAndDraw(CaptionState& c, const SelfTestRun& run) {
    c = CaptionState{};
    Project& p = c.project;
    p.width = 1280;
    p.height = 720;
    p.fps = 30;
    // The draw entry's condition in addCaptionChecks ensures there is a main video to dereference.
    p.assets = CowVector<MediaAsset>{*run.mainVideo};
    const Uuid link = Uuid::random();
    Clip picture{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = run.mainVideo->id, .start = 5,
                 .duration = 3, .sourceStart = 1};
    Clip sound = picture;
    // The copy shares the picture's asset and timing but needs an id of its own; the common linkID
    // makes the two a pair.
    sound.id = Uuid::random();
    sound.trackID = p.audioTracks[0].id;
    sound.kind = ClipKind::audio;
    picture.linkID = sound.linkID = link;
    p.clips = CowVector<Clip>{picture, sound};
    c.picture = picture.id;
    c.sound = sound.id;

    const std::set<Uuid> targets = captionTargets(p, {picture.id});
    c.sound_ = targets == std::set<Uuid>{sound.id};
    addCaptions(p, targets);

    const std::vector<CaptionBlock> first = layout(p);
    c.phraseTexts = texts(first);
    c.phrases = c.phraseTexts == kPhrases;
    // Timeline time is 5 + (source time - 1): "so" at 1.1 gives 5.1 and "we" at 2.8 gives 6.8. The
    // size is tested first, so a short layout fails without being indexed.
    c.placed = first.size() == 2 && std::abs(first[0].start - 5.1) < 0.001 && std::abs(first[1].start - 6.8) < 0.001;
    // No block may outlast the clip, which ends at 5 + 3 = 8; the tiny excess allows for rounding.
    for (const CaptionBlock& b : first) c.placed = c.placed && b.end <= 8.000000001;

    retime(p, 2, 2, 1.5);
    const std::vector<CaptionBlock> moved = layout(p);
    // From start 7 at double speed, 1.1 lands at 7 + 0.1 / 2 = 7.05 and 2.8 at 7 + 1.8 / 2 = 7.9.
    c.follows =
        moved.size() == 2 && std::abs(moved[0].start - 7.05) < 0.001 && std::abs(moved[1].start - 7.9) < 0.001;
    for (const CaptionBlock& b : moved) c.followStarts.push_back(formatted("%.3f", b.start));
    retime(p, -2, 1, 3);

    c.kept = layout(p);
    if (c.kept.size() >= 2) {
        correct(p, c.kept[1], "we made it!");
        // An emptied block has to vanish from the layout, leaving the other as the only text.
        correct(p, c.kept[0], "");
        c.fixed = texts(layout(p)) == std::vector<std::string>{"we made it!"};
    }

    if (const auto counted = drawCaptions(p)) {
        SelfTest::log("CAPTIONS draw white=" + std::to_string(counted->white) + " yellow=" +
                      std::to_string(counted->yellow) + " elsewhere=" + std::to_string(counted->elsewhere));
        // One pixel in nine is sampled, so 40 white hits stand for some 360 drawn ones.
        c.drawn = counted->white > 40 && counted->yellow > 10 && counted->elsewhere == 0;
    }
}

void removeAndRetype(CaptionState& c, SelfTestRun& run) {
    Project& p = c.project;
    const std::set<Uuid> sound{c.sound};
    removeCaptions(p, sound);
    bool removed = !p.captions && !p.captionFixes;
    // An unset flag and a false one both count as removed.
    for (const Clip& clip : p.clips) removed = removed && clip.captioned != std::optional<bool>(true);

    // A copy, so that emptying the timeline leaves p usable below. With its clips gone, sanitize
    // has to drop the caption track by itself.
    Project tidy = p;
    addCaptions(tidy, sound);
    tidy.clips = CowVector<Clip>{};
    tidy.sanitize();
    const bool trackGoes = !tidy.captions;

    addCaptions(p, sound);
    // Neither correction of the first turn may come back with the new captions.
    const bool afresh = texts(layout(p)) == kPhrases;

    // Typing into the second block: fewer words replace its text; more are
    // spread over its time; its own words put it back.
    c.kept = layout(p);
    bool typingShort = false, typingLong = false;
    if (c.kept.size() >= 2) {
        // Stays the block as first laid out through all three typings, so each replaces the one
        // before it.
        const CaptionBlock block = c.kept[1];
        correct(p, block, "we did");
        const auto after = layout(p);
        typingShort = !after.empty() && after.back().text() == "we did";

        correct(p, block, "and then we finally made it work");
        std::vector<CaptionBlock> spread;
        // The longer text may be split over several blocks, so everything from the old block's
        // start onwards is gathered; the first phrase starts earlier and stays out.
        for (const CaptionBlock& b : layout(p))
            if (b.start >= block.start - 0.000000001) spread.push_back(b);
        std::string joined;
        std::size_t words = 0;
        for (const CaptionBlock& b : spread) {
            joined += (joined.empty() ? "" : " ") + b.text();
            words += b.words.size();
        }
        const double first = spread.empty() ? 0 : spread.front().start;
        const double last = spread.empty() ? 0 : spread.back().end;
        typingLong = joined == "and then we finally made it work" && std::abs(first - block.start) < 0.000001 &&
                     std::abs(last - block.end) < 0.000001 && words == 7;

        correct(p, block, "we made it");
        const auto back = layout(p);
        // Folded into typingLong, so a failed restore shows in the second half of the typing
        // field.
        typingLong = typingLong && !back.empty() && back.back().text() == "we made it";
    }

    const bool ok = c.sound_ && c.phrases && c.placed && c.follows && c.drawn && removed && trackGoes && c.fixed &&
                    afresh && typingShort && typingLong;
    SelfTest::log(ResultLine("CAPTIONS", ok)
                      .field("sound", c.sound_)
                      .field("phrases", c.phrases)
                      .text(" " + list(c.phraseTexts))
                      .field("placed", c.placed)
                      .field("follows", c.follows)
                      .text(" " + list(c.followStarts))
                      .field("fixed", c.fixed)
                      .field("drawn", c.drawn)
                      .field("removed", removed)
                      .field("trackGoes", trackGoes)
                      .field("afresh", afresh)
                      .field("typing", std::string(typingShort ? "true" : "false") + "/" +
                                           (typingLong ? "true" : "false"))
                      .str());
    // The draw turn only logs; its findings reach the verdict here.
    run.verdict.join(ok);
    // The check table's closures share this state, so clearing it releases the project without
    // waiting for the table to go.
    c = CaptionState{};
}

}  // namespace

CaptionPixels countCaptionPixels(const image::Frame& frame) {
    CaptionPixels n;
    // At 720 rows the centre is 561.6, so the band takes the sampled rows 504 to 621.
    const double band = 0.78 * frame.height();
    for (int y = 0; y < frame.height(); y += 3) {
        const std::uint8_t* row = frame.row(y);
        for (int x = 0; x < frame.width(); x += 3) {
            const std::uint8_t* px = row + 4 * static_cast<std::size_t>(x);
            const double b = px[0] / 255.0, g = px[1] / 255.0, r = px[2] / 255.0;
            const bool inBand = std::abs(y - band) < 60;
            // In bytes, white needs every channel at 230 or more; yellow needs red from 230, green
            // from 179 and blue up to 114. Yellow outside the band goes uncounted.
            if (r > 0.9 && g > 0.9 && b > 0.9) {
                ++(inBand ? n.white : n.elsewhere);
            } else if (inBand && r > 0.9 && g > 0.7 && b < 0.45) {
                ++n.yellow;
            }
        }
    }
    return n;
}

void addCaptionChecks(CheckTable& table) {
    // The two turns share the caption project; the first makes it afresh.
    auto state = std::make_shared<CaptionState>();
    table.add({"CAPTIONS draw", "CAPTIONS",
               "captions go on the linked sound, lay out into timed blocks that follow their clip, take "
               "corrections and are drawn white with the spoken word lit, at 0.78 of the height",
               {{[](const SelfTestRun& run) { return run.mainVideo.has_value(); }, "no video asset"}},
               inOneTurn([state](SelfTestRun& run) { layoutAndDraw(*state, run); })});
    // Has to run after the draw entry, whose project and findings it takes over.
    table.add({"CAPTIONS", "CAPTIONS",
               "removing captions leaves nothing behind, adding them again starts afresh, typed text replaces a "
               "block's words within its time",
               {}, inOneTurn([state](SelfTestRun& run) { removeAndRetype(*state, run); })});
}

}  // namespace qf::diagnostics
