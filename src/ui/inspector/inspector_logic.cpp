/*
 * Turns a selection and a project into the values an inspector column is drawn from, and holds the
 * arithmetic for changing effect records, fades and turns. selectedClips filters the project's
 * clips by page; its result can feed the header functions, column and groups, and the ClipGroups
 * from groups go on to cutPlaces to choose the sections. findCuts pairs clips that touch on a
 * track, and transitionNote then measures the media available at those pairs. Nothing here keeps
 * state between calls: the functions return fresh values, or change the record passed by
 * reference.
 */
#include "ui/inspector/inspector_logic.h"

#include "model/transition_plan.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "editor/import.h"
#include "model/time_text.h"

namespace qf::inspector {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Inspector", text); }

// Solids and titles are left out, so this is narrower than "not sound", which is how the visual
// lists below are built.
bool isPicture(const Clip& c) { return c.kind == ClipKind::video || c.kind == ClipKind::image; }
bool isFramed(const Clip& c) { return c.isTransformable(); }

}  // namespace

// ---- the selection and the header ----------------------------------------------------------

Uuid linkKey(const Clip& clip) { return clip.linkID ? *clip.linkID : clip.id; }

// Counting keys rather than clips makes a video and its linked sound one item: a video, its sound
// and an unlinked photo give 2.
std::size_t distinctCount(const std::vector<Clip>& clips) {
    std::set<Uuid> keys;
    for (const Clip& c : clips) keys.insert(linkKey(c));
    return keys.size();
}

std::optional<Clip> primary(const std::vector<Clip>& clips) {
    for (const Clip& c : clips)
        if (c.kind != ClipKind::audio) return c;
    // The loop falls through for an empty list or one holding only sound; front() is undefined on
    // an empty vector, so the empty case has to leave first.
    if (clips.empty()) return std::nullopt;
    return clips.front();
}

EditorPage servedPage(EditorPage page) { return page == EditorPage::exportPage ? EditorPage::cut : page; }

std::vector<Clip> selectedClips(const Project& project, const std::set<Uuid>& selection, EditorPage page) {
    std::vector<Clip> out;
    // Walking the project rather than the selection gives project order, and ids in the selection
    // that match no clip simply drop out.
    for (const Clip& c : project.clips.get()) {
        if (!selection.contains(c.id)) continue;
        if (page == EditorPage::color && !isPicture(c)) continue;
        if (page == EditorPage::text && c.kind != ClipKind::text) continue;
        out.push_back(c);
    }
    return out;
}

bool showsCaptions(const Project& project, bool captionsFocused, const std::set<std::string>& captionSelection) {
    // Without captions in the project neither focus nor a leftover caption selection can bring the
    // caption column up.
    if (!project.captions) return false;
    return captionsFocused || !captionSelection.empty();
}

bool headerShowsSolid(const std::vector<Clip>& clips) {
    // std::all_of is true for an empty range, so without this test an empty selection would count
    // as solid.
    return !clips.empty() &&
           std::all_of(clips.begin(), clips.end(), [](const Clip& c) { return c.kind == ClipKind::solid; });
}

QString headerSymbol(const std::vector<Clip>& clips, bool captions, EditorPage page) {
    // Selected clips take precedence over captions, here as in headerTitle and column.
    if (clips.empty() && captions) return "captions.bubble";
    const auto first = primary(clips);
    if (!first) {
        if (page == EditorPage::color) return "camera.filters";
        if (page == EditorPage::text) return "textformat";
        return "rectangle.on.rectangle";
    }
    // Uses link keys, so a video selected with its own sound goes on to the switch and still gets
    // the film symbol.
    if (distinctCount(clips) > 1) return "square.stack";
    switch (first->kind) {
        case ClipKind::video: return "film";
        case ClipKind::audio: return "waveform";
        case ClipKind::image: return "photo";
        case ClipKind::solid: return "square.fill";
        case ClipKind::text: return "textformat";
    }
    return "film";
}

QString headerTitle(const Project& project, const std::vector<Clip>& clips, bool captions, std::size_t captionCount,
                    EditorPage page) {
    const std::size_t count = distinctCount(clips);
    if (count == 1) {
        // A count of 1 means there is at least one clip, so primary has a value to dereference.
        // For a linked video and sound it picks the video, whose asset then names the pair.
        const Clip first = *primary(clips);
        if (first.kind == ClipKind::solid) return tr("Solid");
        if (first.kind == ClipKind::text) {
            QString words = QString::fromStdString(first.text.string);
            // The two-character line end must be replaced first: "A\r\nB" becomes "A B", while
            // replacing the single characters first would leave two spaces.
            words.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
            return words.isEmpty() ? tr("Text") : words;
        }
        const auto asset = project.asset(first.assetID);
        return asset ? QString::fromStdString(asset->name) : tr("Missing");
    }
    if (count >= 2) return QString::number(count) + " " + tr("clips");
    if (captions) {
        // The number is shown from 2 up: a count of 0 gives "Captions", 1 gives "Caption" and 3
        // gives "3 captions".
        if (captionCount < 2) return captionCount == 1 ? tr("Caption") : tr("Captions");
        return QString::number(captionCount) + " " + tr("captions");
    }
    if (page == EditorPage::text || page == EditorPage::color) return title(page);
    return tr("Sequence");
}

Column column(const std::vector<Clip>& clips, bool captions, EditorPage page) {
    if (!clips.empty()) return Column::clips;
    if (captions) return Column::captions;
    if (page == EditorPage::text) return Column::textHint;
    if (page == EditorPage::color) return Column::colorHint;
    return Column::sequence;
}

QString textHint() { return tr("Add a title from the left, or pick one on the timeline, to change its words and look here."); }
QString colorHint() { return tr("Move the playhead over a video or photo to color it."); }
QString sequenceHint() {
    return tr("Select a clip on the timeline to adjust it here: size, position, rotation, masks, transitions, speed, "
              "and audio (levels, fades, voice isolation to clean up noise). Colors are on the Color page.");
}

std::optional<AddEffectInputs> addEffectInputs(const std::vector<Clip>& clips) {
    AddEffectInputs in;
    for (const Clip& c : clips) (c.kind == ClipKind::audio ? in.sound : in.visual).push_back(c);
    // The visual list is used whole or not at all. A single clip that is not transformable drops
    // the other visual clips too, leaving the sound if there is any. The emptiness test is needed
    // because all_of accepts an empty list.
    const bool framedOnly = !in.visual.empty() && std::all_of(in.visual.begin(), in.visual.end(), isFramed);
    if (framedOnly) return in;
    if (in.sound.empty()) return std::nullopt;
    in.visual.clear();
    return in;
}

// ---- routing ---------------------------------------------------------------------------------------

ClipGroups groups(const std::vector<Clip>& clips) {
    ClipGroups g;
    for (const Clip& c : clips) {
        g.ids.insert(c.id);
        (c.kind == ClipKind::audio ? g.audio : g.visual).push_back(c);
        // sourced overlaps visual and audio: a clip that uses a source is listed here as well as
        // in one of those two.
        if (usesSource(c.kind) && !c.isFreeze()) g.sourced.push_back(c);
    }
    // Only the first clip of each list decides offSpeed and offGain, so a mixed selection follows
    // its front clip. The tolerance absorbs floating-point residue: a speed of 1.0005 still counts
    // as normal, 1.01 does not.
    g.offSpeed = !g.sourced.empty() && std::fabs(g.sourced.front().speed - 1) > 0.001;
    g.offGain = !g.audio.empty() && std::fabs(g.audio.front().gainDB) > 0.001;
    return g;
}

// g must come from groups() on the same clips, since the text and solid places are read from clips
// and the rest from g.
CutPlaces cutPlaces(const std::vector<Clip>& clips, const ClipGroups& g, EditorPage page) {
    CutPlaces p;
    // This counts clips, not link keys, so the text and solid sections need exactly one selected
    // clip.
    if (clips.size() == 1) {
        p.text = clips.front().kind == ClipKind::text;
        p.solid = clips.front().kind == ClipKind::solid;
    }
    p.playback = !g.sourced.empty() || !g.audio.empty();
    for (const Clip& c : g.visual)
        if (isFramed(c)) p.transform.push_back(c);
    // A lone title gets its own transform place only when the loop above found nothing
    // transformable, so transform and textTransform are never both filled.
    if (p.transform.empty() && g.visual.size() == 1 && g.visual.front().kind == ClipKind::text)
        p.textTransform = g.visual.front();
    p.transitions = !g.visual.empty();
    // The label depends on the other group: with both picture and sound selected the two rows read
    // "Video fade" and "Audio fade", while either one alone is plainly "Fade".
    if (!g.visual.empty()) p.visualFade = g.audio.empty() ? tr("Fade") : tr("Video fade");
    if (!g.audio.empty()) p.audioFade = g.visual.empty() ? tr("Fade") : tr("Audio fade");
    p.goToColor = page == EditorPage::cut && std::any_of(g.visual.begin(), g.visual.end(), isPicture);
    // One visual clip that is not transformable hides the effects place for the whole selection,
    // the same rule addEffectInputs applies to its visual list.
    p.effects = !g.visual.empty() && std::all_of(g.visual.begin(), g.visual.end(), isFramed);
    p.voiceIsolation = !g.audio.empty();
    return p;
}

// ---- value texts --------------------------------------------------------------------------------------

QString fpsLabel(double fps) { return qf::fpsLabel(fps); }

QString frameSizeLabel(int width, int height) {
    return QString::number(width) + QString::fromUtf8(" × ") + QString::number(height);
}

QString wholeText(double value) {
    // Going through an integer drops the sign of small negatives: -0.4 prints as "0", not "-0".
    // Halves round away from zero, so 2.5 gives 3.
    const long long n = std::llround(value);
    return QString::number(n == 0 ? 0 : n);
}

QString signedText(double value) {
    const long long n = std::llround(value);
    // The sign is decided after rounding: 0.4 gives "0" and 0.5 gives "+1".
    if (n >= 1) return "+" + QString::number(n);
    return QString::number(n == 0 ? 0 : n);
}

QString hueText(double value) { return signedText(value) + QString::fromUtf8("°"); }
QString percentText(double value) { return wholeText(value) + "%"; }
QString dbText(double gainDB) { return QString::fromStdString(formatDB(gainDB)); }

// Labels are compared with the English words, so callers must pass the untranslated label; a
// translated one would miss these cases and fall to the range rule at the end.
std::optional<double> standardReset(const QString& label, double lo, double hi) {
    if (label == "Scale" || label == "Speed" || label == "Intensity") return 100;
    if (label == "White balance") return 6500;
    if (label == "Position") return 78;
    // Rows that share a label are told apart by their range: a Size row starting at 12 resets to
    // 110, others to 64. Feather below uses its upper end in the same way.
    if (label == "Size") return lo == 12 ? 110 : 64;
    if (label == "Black" || label == "Corners" || label == "Shadow" || label == "Fade In" || label == "Fade Out") return 0;
    if (label == "White") return 255;
    if (label == "Feather") return hi > 100 ? 0 : 10;
    if (label == "Opacity") return 60;
    if (label == "Blur") return 14;
    if (label == "Distance") return 5;
    if (label == "Length") return 0.5;
    if (label == "Width") return 6;
    // For other labels a range that spans zero, such as -100 to 100, resets to 0. One that starts
    // at zero gives no value.
    if (lo < 0 && hi > 0) return 0;
    return std::nullopt;
}

// ---- the sequence sections ---------------------------------------------------------------------------------

const std::vector<FramePreset>& framePresets() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<FramePreset> presets{
        {QString::fromUtf8("4K  3840 × 2160"), 3840, 2160},
        {QString::fromUtf8("1440p  2560 × 1440"), 2560, 1440},
        {QString::fromUtf8("1080p  1920 × 1080"), 1920, 1080},
        {QString::fromUtf8("720p  1280 × 720"), 1280, 720},
        {QString::fromUtf8("Vertical  1080 × 1920"), 1080, 1920},
        {QString::fromUtf8("Vertical 4K  2160 × 3840"), 2160, 3840},
        {QString::fromUtf8("Square  1080 × 1080"), 1080, 1080},
    };
    return presets;
}

bool typedFrameSizeAccepted(int width, int height) {
    const auto fits = [](int side) { return side >= kMinTypedSide && side <= kMaxTypedSide; };
    return fits(width) && fits(height);
}

bool frameRateHintShown(const Project& project) {
    if (project.settingsLocked) return false;
    const auto& assets = project.assets.get();
    // none_of is true for an empty list, so an unlocked project with no assets shows the hint too.
    return std::none_of(assets.begin(), assets.end(), [](const MediaAsset& a) { return a.kind == MediaKind::video; });
}

QString dynamicRangeLabel(const Project& project) {
    // An unset hdr counts as SDR, here and in dynamicRangeNote.
    return project.hdr.value_or(false) ? tr("HDR (HLG)") : tr("SDR (Rec. 709)");
}

QString dynamicRangeNote(const Project& project) {
    return project.hdr.value_or(false)
               ? tr("HDR footage keeps its bright highlights and exports as 10\u2011bit HEVC.")
               : tr("HDR footage is converted to SDR.");
}

// ---- transitions and fades -------------------------------------------------------------------------------

Cuts findCuts(const Project& project, const std::vector<Clip>& clips) {
    // Half a frame either way, so rounding in stored times does not hide a cut: at 25 fps, gaps or
    // overlaps up to 0.02 s still meet. project.fps must be above zero.
    const double tolerance = 0.5 / project.fps;
    const auto& all = project.clips.get();
    // neighbour is whichever of the two clips is not the inspected one, and the sound test looks
    // at that clip alone. Comparing ids stops a clip no longer than the tolerance from meeting
    // itself.
    const auto meets = [&](const Clip& earlier, const Clip& later, const Clip& neighbour) {
        return earlier.trackID == later.trackID && earlier.id != later.id && neighbour.kind != ClipKind::audio &&
               std::fabs(earlier.end() - later.start) <= tolerance;
    };
    Cuts cuts;
    for (const Clip& c : clips)
        for (const Clip& before : all)
            if (meets(before, c, before)) {
                cuts.incoming.push_back({c, before});
                // Stops at the first neighbour found, so each inspected clip adds at most one
                // incoming cut.
                break;
            }
    std::set<Uuid> seen;
    for (const Clip& c : clips)
        for (const Clip& after : all)
            if (meets(c, after, after)) {
                // seen keeps a cut from being listed twice when two inspected clips lead into the
                // same one. It covers outgoing only: if two adjoining clips are both inspected,
                // their shared cut appears in incoming and in outgoing.
                if (seen.insert(after.id).second) cuts.outgoing.push_back({after, c});
                break;
            }
    return cuts;
}

// The width matches what standardReset returns for "Width"; change both together.
TextOutline defaultTitleOutline() { return TextOutline{.on = false, .color = RGBA{0, 0, 0, 1}, .width = 6}; }

TextShadow defaultTitleShadow() {
    // These match the standardReset values for Opacity, Blur and Distance, except that opacity is
    // a fraction here (0.6) and a percentage there (60).
    return TextShadow{.on = false, .color = RGBA{0, 0, 0, 1}, .opacity = 0.6, .blur = 14, .distance = 5};
}

TransformReach transformReach(const ClipTransform& t) {
    TransformReach r;
    // The margin treats a scale a hair over 1 as unzoomed; otherwise the reach would shrink to
    // almost nothing. At scale 1.5 the reach is 0.25, so an x of 0.4 is shown as 0.25. At 0.5 the
    // reach is 0.75 and x is passed on unclamped. shownX and shownY do not have sign applied.
    if (t.scale > 1.001) {
        r.reach = (t.scale - 1) / 2;
        r.sign = -1;
        r.shownX = std::clamp(t.x, -r.reach, r.reach);
        r.shownY = std::clamp(t.y, -r.reach, r.reach);
    } else {
        r.reach = (t.scale + 1) / 2;
        r.shownX = t.x;
        r.shownY = t.y;
    }
    return r;
}

namespace {
int quarterTurnsOf(const Clip& c) {
    const int q = c.transform ? c.transform->quarterTurns.value_or(0) : 0;
    // C++ keeps the dividend's sign in %, so the second step is needed: -1 stays -1, becomes 3
    // after adding 4, and the last % brings 4 back to 0.
    return ((q % 4) + 4) % 4;
}
}  // namespace

QString rotationText(const std::vector<Clip>& visual) {
    if (visual.empty()) return QString::fromUtf8("0°");
    // Normalised turns are compared, so stored values of -1 and 3 agree and both read 270°.
    const int first = quarterTurnsOf(visual.front());
    for (const Clip& c : visual)
        if (quarterTurnsOf(c) != first) return tr("Mixed");
    return QString::number(first * 90) + QString::fromUtf8("°");
}

void turnBy(ClipTransform& t, int d) {
    // The stored turns are brought into 0…3 before d is added, then the sum is wrapped again: a
    // left turn from 0 gives -1 and ends as 3, a right turn from 3 gives 4 and ends as 0.
    const int q = (((d + ((t.quarterTurns.value_or(0) % 4) + 4) % 4) % 4) + 4) % 4;
    if (q == 0)
        t.quarterTurns.reset();
    else
        t.quarterTurns = q;
}

QString transitionName(TransitionKind kind) {
    switch (kind) {
        case TransitionKind::dissolve: return tr("Dissolve");
        case TransitionKind::dipToBlack: return tr("Dip to Black");
        case TransitionKind::wipe: return tr("Wipe");
    }
    return tr("None");
}

std::optional<QString> transitionNote(const Project& project, const std::vector<Cut>& cuts) {
    if (cuts.empty()) return std::nullopt;
    const auto available = [&](const Cut& c) {
        const auto span = project.transitionSpan(c.from, c.into);
        return span ? std::optional<double>(span->end - span->start) : std::nullopt;
    };
    if (cuts.size() == 1) {
        const Cut& c = cuts.front();
        if (!c.into.transitionIn) return std::nullopt;
        const double d = c.into.transitionIn->duration;
        // With a single cut, a missing span counts as no media at all and leads to the Dip to
        // Black advice below.
        const double a = available(c).value_or(0);
        // A shortfall of up to 0.01 s is ignored. For a 1 s transition, 0.995 s available gives no
        // note and 0.4 s gives "Shortened to 0.40s".
        if (a >= d - 0.01) return std::nullopt;
        if (a > 0) return tr("Shortened to %1s: no more media beyond the cut.").arg(QString::asprintf("%.2f", a));
        return tr("Needs media beyond the cut to blend; try Dip to Black.");
    }
    int shorter = 0;
    for (const Cut& c : cuts) {
        // Cuts without a transition are not counted as shorter, so a selection of plain cuts
        // yields no note.
        if (!c.into.transitionIn) continue;
        const double e = c.into.transitionIn->duration;
        const auto a = available(c);
        if ((!a && e - 0.01 > 0) || (a && *a < e - 0.01)) ++shorter;
    }
    if (shorter == 0) return std::nullopt;
    // Each arg fills the lowest marker still open, so the number must come before the verb: "1 of
    // these is shorter", "3 of these are shorter".
    return tr("%1 of these %2 shorter: no more media beyond the cut.")
        .arg(shorter)
        .arg(shorter == 1 ? tr("is") : tr("are"));
}

double fadeOnFrames(double v, double fps, double room) {
    // A rate of zero or less falls back to 30, which also avoids dividing by zero.
    const double rate = fps > 0 ? fps : 30;
    // room is applied after rounding and wins over the frame grid: at 30 fps, 0.52 s rounds to 16
    // frames, or 0.533 s, and a room of 0.5 cuts that to 0.5. The outer max turns a negative room
    // into 0.
    return std::max(0.0, std::min(room, std::round(v * rate) / rate));
}

double fadeStep(double fps) {
    const double rate = fps > 0 ? fps : 30;
    // At 24 fps 2.4 rounds to 2 frames, a step of about 0.083 s. At 4 fps 0.4 would round to 0, so
    // the minimum of one frame gives 0.25 s.
    return double(std::max(1LL, std::llround(rate / 10))) / rate;
}

double fadeMaximum(const Clip& clip) { return std::clamp(clip.duration, 0.1, 10.0); }

void pasteFades(Clip& target, const Clip& stored) {
    // std::clamp needs its upper bound to be no lower than its lower one, so a negative duration
    // is raised to 0 first.
    const double length = std::max(target.duration, 0.0);
    target.fadeIn = std::clamp(stored.fadeIn, 0.0, length);
    // The fade in is settled first and keeps its length, and the fade out takes what remains: 1.5
    // s and 1 s pasted into a 2 s clip become 1.5 s and 0.5 s.
    target.fadeOut = std::clamp(stored.fadeOut, 0.0, length - target.fadeIn);
    target.fadeInCurve = stored.fadeInCurve;
    target.fadeOutCurve = stored.fadeOutCurve;
}

// ---- effect records -----------------------------------------------------------------------------------------

HueSaturation newHueSaturation() { return HueSaturation{.on = true, .shifts = {}}; }
LevelsAdjust newLevels() { return LevelsAdjust{.on = true, .black = 0, .white = 255, .midtones = std::nullopt}; }
ClipMask newMask() { return ClipMask{}; }
// greenScreenResetOffered repeats these values; change them together or Reset will be offered on a
// fresh key.
ChromaKey newGreenScreen() { return ChromaKey{.on = true, .blue = false, .threshold = 40, .feather = 10}; }
VoiceIsolation newVoiceIsolation() { return VoiceIsolation{.on = true, .amount = 100}; }

void setShift(HueSaturation& record, HueSaturation::Range range, ShiftField field, double x) {
    HueSaturation::Shift s = record.shift(range);
    const double v = std::round(x);
    switch (field) {
        case ShiftField::hue: s.hue = v; break;
        case ShiftField::saturation: s.saturation = v; break;
        case ShiftField::lightness: s.lightness = v; break;
    }
    // The test follows the rounding, so 0.3 in the last non-zero field becomes 0 and removes the
    // entry instead of leaving an empty shift in the map.
    if (s.isZero())
        record.shifts.erase(range);
    else
        record.shifts[range] = s;
}

QString rangeTitle(HueSaturation::Range range) {
    switch (range) {
        case HueSaturation::Range::master: return tr("Master");
        case HueSaturation::Range::reds: return tr("Reds");
        case HueSaturation::Range::yellows: return tr("Yellows");
        case HueSaturation::Range::greens: return tr("Greens");
        case HueSaturation::Range::cyans: return tr("Cyans");
        case HueSaturation::Range::blues: return tr("Blues");
        case HueSaturation::Range::magentas: return tr("Magentas");
    }
    return {};
}

QString rangeMenuTitle(HueSaturation::Range range, const HueSaturation& first) {
    QString t = rangeTitle(range);
    if (range != HueSaturation::Range::master && !first.shift(range).isZero()) t += QString::fromUtf8("  •");
    return t;
}

// Black stops one below white: with white at 255 it can reach 254. The lower end is not limited
// here, nor is the upper end in setWhite.
void setBlack(LevelsAdjust& levels, double x) { levels.black = std::min(std::round(x), levels.white - 1); }
void setWhite(LevelsAdjust& levels, double x) { levels.white = std::max(std::round(x), levels.black + 1); }

void setBlackWhite(LevelsAdjust& levels, std::optional<double> black, std::optional<double> white) {
    const double oldBlack = levels.black;
    const double oldWhite = levels.white;
    if (black) levels.black = std::min(*black, oldWhite - 1);
    if (white) levels.white = std::max(*white, oldBlack + 1);
}

std::pair<double, double> midtonesRange(const LevelsAdjust& levels) {
    // The margin is 2 at most and never more than a quarter of the span, so the range cannot turn
    // inside out: 0 to 255 gives 2 to 253, and 100 to 104 gives 101 to 103.
    const double e = std::min((levels.white - levels.black) * 0.25, 2.0);
    return {levels.black + e, levels.white - e};
}

ClipMask resetMask(bool on) {
    ClipMask m;
    m.on = on;
    return m;
}

// Comparing with a default that has the same on means that switching the mask on or off does not
// by itself offer a reset.
bool maskResetOffered(const ClipMask& mask) { return !(mask == resetMask(mask.on)); }

// The on flag is left out of the test, as with the mask.
bool greenScreenResetOffered(const ChromaKey& key) { return key.blue || key.threshold != 40 || key.feather != 10; }

bool dropShadowHintShown(const Clip& clip) {
    if (clip.mask) return false;
    // No stored transform counts as a picture at full size. The 0.999 below allows for rounding in
    // the scale.
    if (!clip.transform) return true;
    return clip.transform->scale >= 0.999 && !clip.transform->zoom;
}

std::vector<Clip> carriers(const std::vector<Clip>& clips, const std::function<bool(const Clip&)>& has) {
    // Holds copies in input order, so changing a returned clip leaves the one in the given list as
    // it was.
    std::vector<Clip> out;
    for (const Clip& c : clips)
        if (has(c)) out.push_back(c);
    return out;
}

std::set<Uuid> idsOf(const std::vector<Clip>& clips) {
    std::set<Uuid> ids;
    for (const Clip& c : clips) ids.insert(c.id);
    return ids;
}

}  // namespace qf::inspector
