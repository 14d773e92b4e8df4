#pragma once

// What the inspector shows, worked out without a display: which clips it
// edits on which page, its header, which sections appear, the cuts a
// selection touches, the rows' value texts and the effect rules the sections
// share. The widgets only draw what these functions decide.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "editor/editor_page.h"
#include "model/project.h"

namespace qf::inspector {

using ClipChange = std::function<void(Clip&)>;

// ---- the selection and the header --------------------------------------------------------

// A clip's link key: its link id, else its own id (a video and its sound share one).
Uuid linkKey(const Clip& clip);
// The number of distinct link keys.
std::size_t distinctCount(const std::vector<Clip>& clips);
// The first clip that is not sound, else the first clip.
std::optional<Clip> primary(const std::vector<Clip>& clips);
// The selected clips in project order, kept by page: video and image on the
// colour page, titles on the text page, all on the others.
std::vector<Clip> selectedClips(const Project& project, const std::set<Uuid>& selection, EditorPage page);
// The page the inspector serves: the export page is served as the cut page.
EditorPage servedPage(EditorPage page);
bool showsCaptions(const Project& project, bool captionsFocused, const std::set<std::string>& captionSelection);
// Whether the header draws the solid-clip icon instead of a symbol.
bool headerShowsSolid(const std::vector<Clip>& clips);
QString headerSymbol(const std::vector<Clip>& clips, bool captions, EditorPage page);
// `captionCount` is the number of selected caption blocks.
QString headerTitle(const Project& project, const std::vector<Clip>& clips, bool captions, std::size_t captionCount,
                    EditorPage page);

enum class Column { clips, captions, textHint, colorHint, sequence };
Column column(const std::vector<Clip>& clips, bool captions, EditorPage page);

// The hint texts of the empty column.
QString textHint();
QString colorHint();
QString sequenceHint();

// The visual and sound lists the header's add-effect button is built with;
// absent when the button has nothing to build from.
struct AddEffectInputs {
    std::vector<Clip> visual;
    std::vector<Clip> sound;
};
std::optional<AddEffectInputs> addEffectInputs(const std::vector<Clip>& clips);

// ---- routing the clip sections ---------------------------------------------------------------

struct ClipGroups {
    std::set<Uuid> ids;
    std::vector<Clip> visual;   // not sound
    std::vector<Clip> audio;    // sound
    std::vector<Clip> sourced;  // video and sound that are not freeze frames
    bool offSpeed = false;
    bool offGain = false;
};
ClipGroups groups(const std::vector<Clip>& clips);

// The places of the cut page's column, top to bottom; an empty one is left out.
struct CutPlaces {
    bool text = false;   // the title's text sections
    bool solid = false;  // the "Solid" section
    bool playback = false;
    std::vector<Clip> transform;            // video, image and solid clips
    std::optional<Clip> textTransform;      // a title alone
    bool transitions = false;
    std::optional<QString> visualFade;      // "Video fade" or "Fade"
    std::optional<QString> audioFade;       // "Audio fade" or "Fade"
    bool goToColor = false;
    bool effects = false;
    bool voiceIsolation = false;
};
CutPlaces cutPlaces(const std::vector<Clip>& clips, const ClipGroups& g, EditorPage page);

// ---- value texts ---------------------------------------------------------------------------------

QString fpsLabel(double fps);
// "1920 × 1080".
QString frameSizeLabel(int width, int height);
// The rounded whole number.
QString wholeText(double value);
// The rounded whole number, with "+" from 1 up (negatives keep their "-").
QString signedText(double value);
QString hueText(double value);      // signedText and "°"
QString percentText(double value);  // wholeText and "%"
QString dbText(double gainDB);      // formatDB
// The value a row resets to when it names none, by its label and range.
std::optional<double> standardReset(const QString& label, double lo, double hi);

// ---- the sequence sections ------------------------------------------------------------------------

struct FramePreset {
    QString label;
    int width;
    int height;
};
const std::vector<FramePreset>& framePresets();
// A typed frame side the program takes: 16 … 8192 pixels.
inline constexpr int kMinTypedSide = 16;
inline constexpr int kMaxTypedSide = 8192;
bool typedFrameSizeAccepted(int width, int height);
bool frameRateHintShown(const Project& project);
QString dynamicRangeLabel(const Project& project);
QString dynamicRangeNote(const Project& project);

// ---- transforms --------------------------------------------------------------------------------------------

// How far a picture can be moved and which way its position reads: a picture
// zoomed in past 100 % reads its offset the other way round (where the frame
// looks), held within its overhang; a smaller one moves freely until it has
// left the frame.
struct TransformReach {
    double reach = 1;
    double sign = 1;
    double shownX = 0;
    double shownY = 0;
};
TransformReach transformReach(const ClipTransform& t);
// The Rotation row's value: "Mixed", or the first clip's quarter turns in degrees.
QString rotationText(const std::vector<Clip>& visual);
// A quarter turn left (-1) or right (+1), kept in 0…3; none for 0.
void turnBy(ClipTransform& t, int d);

// ---- transitions and fades -------------------------------------------------------------------------

struct Cut {
    Clip into;
    Clip from;
};
struct Cuts {
    std::vector<Cut> incoming;
    std::vector<Cut> outgoing;
};
// The cuts the inspected clips meet on their tracks.
Cuts findCuts(const Project& project, const std::vector<Clip>& clips);
// A transition kind's shown name.
QString transitionName(TransitionKind kind);
// The note under a Length row when the media around the cuts is too short
// for their transitions; none when every cut has room.
std::optional<QString> transitionNote(const Project& project, const std::vector<Cut>& cuts);
// A fade length v on whole frames of the sequence, at most `room` (what the other fade leaves).
double fadeOnFrames(double v, double fps, double room);
// The fade rows' arrow step: the whole frames nearest a tenth of a second (at
// least one), so that each press moves a fade by frames it can hold.
double fadeStep(double fps);
// The longest fade the rows offer for a clip: its duration held to 0.1 … 10 s.
double fadeMaximum(const Clip& clip);
// Pastes the fade lengths and curves of `stored` into `target`; the two
// lengths together never exceed the target's duration.
void pasteFades(Clip& target, const Clip& stored);

// ---- effect records ----------------------------------------------------------------------------------

// The record written when an effect is added.
HueSaturation newHueSaturation();
LevelsAdjust newLevels();
ClipMask newMask();
ChromaKey newGreenScreen();
VoiceIsolation newVoiceIsolation();

// The Hue/Saturation rows.
enum class ShiftField { hue, saturation, lightness };
// The shift of `range` with `field` set to x rounded; an all-zero shift drops its entry.
void setShift(HueSaturation& record, HueSaturation::Range range, ShiftField field, double x);
QString rangeTitle(HueSaturation::Range range);
// The menu title: marked with "  •" when a non-master range holds a shift.
QString rangeMenuTitle(HueSaturation::Range range, const HueSaturation& first);

// The Levels rows.
void setBlack(LevelsAdjust& levels, double x);  // rounded, below white
void setWhite(LevelsAdjust& levels, double x);  // rounded, above black
// The histogram's black and white: unrounded, each kept 1 from the other.
void setBlackWhite(LevelsAdjust& levels, std::optional<double> black, std::optional<double> white);
// The Midtones row's range: black + e … white − e.
std::pair<double, double> midtonesRange(const LevelsAdjust& levels);

// A title's outline and shadow as they start before first use (off).
TextOutline defaultTitleOutline();
TextShadow defaultTitleShadow();

// The mask's Reset: the default mask with the given `on`.
ClipMask resetMask(bool on);
bool maskResetOffered(const ClipMask& mask);
bool greenScreenResetOffered(const ChromaKey& key);
// Whether the drop-shadow hint shows: the picture fills the frame and is not masked.
bool dropShadowHintShown(const Clip& clip);

// The clips of `clips` that carry the record `has` tests for.
std::vector<Clip> carriers(const std::vector<Clip>& clips, const std::function<bool(const Clip&)>& has);
std::set<Uuid> idsOf(const std::vector<Clip>& clips);

}  // namespace qf::inspector
