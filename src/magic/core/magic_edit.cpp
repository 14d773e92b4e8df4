/*
 * Carries out one edit on a project at a progress p, so it can be shown part-way or applied at
 * once with p = 1. The edit is a variant: apply, label and clipIDs visit it with one lambda per
 * alternative, and performTime switches on its kind. Trims, moves, typing, gain and fades have
 * in-between states, a transition is set shortly before the end, and the rest change nothing until
 * p reaches 1. A move adds to the clip's present start, so each call needs the project as it was
 * before the edit, not the result of an earlier call.
 */
#include "magic/core/magic_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include <QString>
#include <QTextBoundaryFinder>

#include "model/media_tree.h"

namespace qf {

namespace {

// Where the show leaves a transition's menu and sets the transition.
constexpr double kTransitionSetAt = 0.85;

// Lower bound wins, so a negative room gives 0 instead of an invalid clamp.
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// Rounds a time to the nearest frame: at 30 fps, 1.01 is 30.3 frames and becomes 1.0. Without a
// positive frame rate the time comes back unchanged.
double snap(const Project& p, double t) {
    if (!(p.fps > 0)) return t;
    return std::round(t * p.fps) / p.fps;  // halves away from zero
}

// Ids compared as two words: the show looks clips up by id on every frame,
// over the whole clip list.
bool sameId(const Uuid& a, const Uuid& b) {
    // Copied out with memcpy because the id's bytes need not be aligned for a 64-bit read.
    std::uint64_t x[2], y[2];
    std::memcpy(x, a.bytes().data(), 16);
    std::memcpy(y, b.bytes().data(), 16);
    return x[0] == y[0] && x[1] == y[1];
}

// The first clip with the id, as every edit finds its clips.
Clip* findClip(Project& p, const Uuid& id) {
    // The search reads through a const reference, and only the clip that matches is reached
    // through the mutable list.
    const CowVector<Clip>& clips = p.clips;
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (sameId(clips[i].id, id)) return &p.clips.at(i);
    return nullptr;
}

std::set<Uuid> idSet(const std::vector<Uuid>& ids) { return {ids.begin(), ids.end()}; }

// Shared by both trims: every listed clip gets its edge put at the same time v, whatever its own
// edge was. From 2 to 5 at p = 0.25, the eased progress is 0.0625 and the time 2.1875, which snaps
// to 2.2 at 30 fps. The final time is snapped as well. Overlaps are resolved only at the end, so
// the in-between states change no clip but the trimmed ones.
template <class Trim>
void applyTrim(Project& project, const std::vector<Uuid>& ids, double from, double to, double p, Trim trim) {
    const double e = easeInOut(p);
    const double v = snap(project, from + e * (to - from));
    for (const Uuid& id : ids)
        if (Clip* c = findClip(project, id)) trim(*c, v);
    if (p >= 1) project.resolveOverlaps(idSet(ids));
}

// A clip without a grade starts from the default one.
ColorGrade gradeOf(const Clip& c) { return c.grade.value_or(ColorGrade{}); }

std::string transitionName(TransitionKind kind) {
    switch (kind) {
    case TransitionKind::dissolve: return "Dissolve";
    case TransitionKind::dipToBlack: return "Dip to Black";
    case TransitionKind::wipe: return "Wipe";
    }
    return "Dissolve";
}

// Where the text typed so far ends, in bytes, at progress p. Text of
// single-byte characters (no carriage return, which pairs with a line feed)
// counts a character a byte: a long text is not segmented whole on every
// frame of the show.
std::size_t typedEnd(const std::string& text, double p) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // the test.
    const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x80 && ch != '\r';
    });
    const std::size_t count = plain ? text.size() : characterCount(text);
    // Rounded down, so a character shows only once it is fully due: "Hello" at p = 0.5 gives 2.5,
    // hence 2 characters.
    const auto n = static_cast<std::size_t>(std::floor(clampTo(p, 0, 1) * double(count)));
    // Also covers empty text, where both counts are 0.
    if (n >= count) return text.size();
    return plain ? n : firstCharacters(text, n).size();
}

// A typing label holds at most this many bytes of the text, the last ones
// typed, after an ellipsis: the tag of a megabyte title stays a tag.
constexpr std::size_t kLongestTypedLabel = 120;

// Merges several lambdas into one callable for std::visit. An alternative that no lambda accepts
// does not compile, so a new type of edit has to be handled in each visit below.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

MagicGradeRange range(MagicGradeKey key) {
    switch (key) {
    case MagicGradeKey::exposure: return {-2, 2};
    case MagicGradeKey::contrast: return {-50, 50};
    case MagicGradeKey::saturation: return {-100, 100};
    }
    return {0, 0};
}

double easeInOut(double u) {
    if (u < 0) return 0;
    if (u < 0.5) return 4 * u * u * u;
    if (u < 1) {
        const double k = 2 - 2 * u;
        return 1 - k * k * k / 2;
    }
    return 1;
}

// Counts graphemes, what a reader sees as one character, so a letter and its combining accent are
// not parted. The boundaries are positions in UTF-16, which is why the cut is made on the QString
// and then converted back.
std::string firstCharacters(const std::string& text, std::size_t count) {
    const QString q = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    qsizetype at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer characters than asked for, so all of it is returned.
        if (next == -1) return text;
        at = next;
    }
    return q.left(at).toStdString();
}

void MagicEdit::apply(Project& project, double p) const {
    const bool done = p >= 1;
    std::visit(Overloaded{
                   [&](const Place& e) {
                       if (!done) return;
                       std::set<Uuid> placed;
                       for (const Clip& c : e.clips) {
                           project.clips.push_back(c);
                           placed.insert(c.id);
                       }
                       // Resolved once, after the whole group is in, with all the new ids
                       // together.
                       project.resolveOverlaps(placed);
                   },
                   [&](const TrimHead& e) {
                       applyTrim(project, e.ids, e.from, e.to, p, [](Clip& c, double v) { c.trimHead(v); });
                   },
                   [&](const TrimTail& e) {
                       applyTrim(project, e.ids, e.from, e.to, p, [](Clip& c, double v) { c.trimTail(v); });
                   },
                   [&](const Move& e) {
                       const double eased = easeInOut(p);
                       // One offset for the whole group, so linked clips keep their distances even
                       // when they are not on frame boundaries. From 1 to 3 at p = 0.5, the eased
                       // time is 2 and every clip shifts by 1.
                       const double d = snap(project, e.from + eased * (e.to - e.from)) - e.from;
                       for (const Uuid& id : e.ids) {
                           Clip* c = findClip(project, id);
                           if (!c) continue;
                           c->start += d;
                           // The clip hops tracks half-way through the slide.
                           if (eased >= 0.5)
                               if (auto t = e.tracks.find(id); t != e.tracks.end()) c->trackID = t->second;
                       }
                       // Left to the end, so a clip sliding past others does not alter them on the
                       // way.
                       if (done) project.resolveOverlaps(idSet(e.ids));
                   },
                   [&](const Blade& e) {
                       if (!done) return;
                       for (const Uuid& id : e.ids) {
                           Clip* c = findClip(project, id);
                           auto piece = e.pieces.find(id);
                           if (!c || piece == e.pieces.end()) continue;
                           // Strictly inside: a cut on either edge would leave an empty piece.
                           if (!(c->start < e.at && e.at < c->start + c->duration)) continue;
                           // Copied before the left part is changed, so the right piece keeps the
                           // clip's fade-out and the left one its fade-in; neither fades at the
                           // cut.
                           Clip right = *c;
                           right.id = piece->second;
                           // Right pieces of linked clips share the edit's new link and so are
                           // grouped apart from the left ones. A clip that had no link gets none.
                           right.linkID = c->linkID ? e.link : std::nullopt;
                           right.fadeIn = 0;
                           right.trimHead(e.at);
                           c->fadeOut = 0;
                           c->trimTail(e.at);
                           // Last, because adding to the list may move its clips, and c is not
                           // used after this.
                           project.clips.push_back(std::move(right));
                       }
                   },
                   [&](const Remove& e) {
                       if (done) project.remove(idSet(e.ids), e.ripple);
                   },
                   [&](const Change& e) {
                       // A change that holds no function does nothing.
                       if (done && e.change) e.change(project);
                   },
                   [&](const Type& e) {
                       Clip* c = findClip(project, e.clip);
                       if (!c) return;
                       if (done) {
                           c->text.string = e.text;
                           return;
                       }
                       // The end falls between characters, so a multi-byte one is not cut in half.
                       c->text.string = e.text.substr(0, typedEnd(e.text, p));
                   },
                   [&](const Gain& e) {
                       if (Clip* c = findClip(project, e.clip)) {
                           const double eased = easeInOut(p);
                           // Kept to tenths of a decibel: from 0 to -6 at p = 0.25 is -0.375,
                           // stored as -0.4. The final level is rounded in the same way.
                           c->gainDB = std::round(10 * (e.from + eased * (e.to - e.from))) / 10;
                       }
                   },
                   [&](const FadeIn& e) {
                       if (Clip* c = findClip(project, e.clip)) {
                           c->fadeIn = clampTo(easeInOut(p) * e.to, 0, c->duration);
                           // The two fades may not add up to more than the clip, and here the
                           // fade-out yields: in a clip of 4 with a fade-out of 3, a fade-in of 2
                           // cuts it to 2.
                           c->fadeOut = clampTo(c->fadeOut, 0, c->duration - c->fadeIn);
                       }
                   },
                   [&](const FadeOut& e) {
                       if (Clip* c = findClip(project, e.clip)) {
                           c->fadeIn = clampTo(c->fadeIn, 0, c->duration);
                           // The reverse of the case above: the existing fade-in keeps its length
                           // and the new fade-out takes at most what remains.
                           c->fadeOut = clampTo(easeInOut(p) * e.to, 0, c->duration - c->fadeIn);
                       }
                   },
                   [&](const Look& e) {
                       if (!done) return;
                       if (Clip* c = findClip(project, e.clip)) {
                           // Starting from the clip's own grade keeps its other values.
                           ColorGrade g = gradeOf(*c);
                           g.look = e.name;
                           c->grade = g;
                       }
                   },
                   [&](const Grade& e) {
                       if (!done) return;
                       if (Clip* c = findClip(project, e.clip)) {
                           ColorGrade g = gradeOf(*c);
                           switch (e.key) {
                           case MagicGradeKey::exposure: g.exposure = e.to; break;
                           case MagicGradeKey::contrast: g.contrast = e.to; break;
                           case MagicGradeKey::saturation: g.saturation = e.to; break;
                           }
                           c->grade = g;
                       }
                   },
                   [&](const SetTransition& e) {
                       // Every later p sets the same transition again, so no state is needed to
                       // know whether it is already there.
                       if (p < kTransitionSetAt) return;
                       if (Clip* c = findClip(project, e.clip)) c->transitionIn = e.transition;
                   },
               },
               value_);
}

// The lambdas spell out their return type because std::visit needs the same one from all of them,
// and a bare literal would give a const char*.
std::string MagicEdit::label(double p) const {
    return std::visit(Overloaded{
                          [](const Place& e) -> std::string {
                              // The first clip names the whole group.
                              if (!e.clips.empty() && e.clips.front().kind == ClipKind::audio) return "Music";
                              if (!e.clips.empty() && e.clips.front().kind == ClipKind::text) return "Title";
                              return "Place";
                          },
                          [](const TrimHead&) -> std::string { return "Trim"; },
                          [](const TrimTail&) -> std::string { return "Trim"; },
                          [](const Move&) -> std::string { return "Move"; },
                          [](const Blade&) -> std::string { return "\u2702 Cut"; },
                          [](const Remove&) -> std::string { return "Delete"; },
                          [](const Change& e) -> std::string { return e.label; },
                          [&](const Type& e) -> std::string {
                              const std::size_t end = typedEnd(e.text, p);
                              // With 200 plain characters at p = 0.75, end is 150 and the label
                              // starts at byte 30.
                              std::size_t from = end > kLongestTypedLabel ? end - kLongestTypedLabel : 0;
                              // Start on a character's first byte.
                              while (from > 0 && (static_cast<unsigned char>(e.text[from]) & 0xC0) == 0x80) --from;
                              std::string shown = from > 0 ? "\u2026" : "";
                              shown.append(e.text, from, end - from);
                              // A bar stands for the typing cursor until the text is complete.
                              if (end < e.text.size()) shown += "|";
                              return shown;
                          },
                          [](const Gain& e) -> std::string {
                              char buf[64];
                              // Shows the level the edit ends at, not the one at p, in whole
                              // decibels with a true minus sign.
                              std::snprintf(buf, sizeof buf, "%.0f dB", e.to);
                              std::string out;
                              for (const char* s = buf; *s; ++s) {
                                  if (*s == '-') out += "\u2212";
                                  else out += *s;
                              }
                              return out;
                          },
                          [](const FadeIn&) -> std::string { return "Fade in"; },
                          [](const FadeOut&) -> std::string { return "Fade out"; },
                          [](const Look& e) -> std::string { return e.name; },
                          [](const Grade& e) -> std::string {
                              switch (e.key) {
                              case MagicGradeKey::exposure: return "Exposure";
                              case MagicGradeKey::contrast: return "Contrast";
                              case MagicGradeKey::saturation: return "Saturation";
                              }
                              return "Exposure";
                          },
                          [](const SetTransition& e) -> std::string { return transitionName(e.transition.kind); },
                      },
                      value_);
}

// The clips the edit names, not all it may touch: the new right pieces of a cut are not listed. A
// change without a clip gives an empty list, and the draft planner treats such a change as
// conflicting with every other step.
std::vector<Uuid> MagicEdit::clipIDs() const {
    return std::visit(Overloaded{
                          [](const Place& e) {
                              std::vector<Uuid> ids;
                              ids.reserve(e.clips.size());
                              for (const Clip& c : e.clips) ids.push_back(c.id);
                              return ids;
                          },
                          [](const TrimHead& e) { return e.ids; },
                          [](const TrimTail& e) { return e.ids; },
                          [](const Move& e) { return e.ids; },
                          [](const Blade& e) { return e.ids; },
                          [](const Remove& e) { return e.ids; },
                          [](const Change& e) { return e.clip ? std::vector<Uuid>{*e.clip} : std::vector<Uuid>{}; },
                          [](const Type& e) { return std::vector<Uuid>{e.clip}; },
                          [](const Gain& e) { return std::vector<Uuid>{e.clip}; },
                          [](const FadeIn& e) { return std::vector<Uuid>{e.clip}; },
                          [](const FadeOut& e) { return std::vector<Uuid>{e.clip}; },
                          [](const Look& e) { return std::vector<Uuid>{e.clip}; },
                          [](const Grade& e) { return std::vector<Uuid>{e.clip}; },
                          [](const SetTransition& e) { return std::vector<Uuid>{e.clip}; },
                      },
                      value_);
}

// How long the show spends on the edit. It depends on the kind alone, except that typing grows
// with the text.
double MagicEdit::performTime() const {
    switch (kind()) {
    case Kind::place: return 0.5;
    case Kind::trimHead:
    case Kind::trimTail: return 0.28;
    case Kind::move: return 0.42;
    case Kind::blade: return 0.16;
    case Kind::remove: return 0.14;
    case Kind::change: return 0.16;
    // Ten characters come to 0.12 + 0.45 = 0.57. Characters are counted, not bytes, so accented
    // text takes no longer than plain text.
    case Kind::type: return 0.12 + 0.045 * double(characterCount(as<Type>()->text));
    case Kind::gain: return 0.24;
    case Kind::fadeIn:
    case Kind::fadeOut: return 0.22;
    case Kind::look: return 0.1;
    case Kind::grade: return 0.2;
    case Kind::transition: return 0.46;
    }
    return 0;
}

}  // namespace qf
