#pragma once

// What the media library and the titles library show, worked out without a
// display: the search (phrases in quotation marks, words, scene keywords,
// spoken words), the derived lists and display order of the panel, the drag
// texts, the cells' texts and menus, and the geometry the widgets lay out
// with. The widgets only draw what these functions return.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QString>

#include "analysis/scene_tags.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "model/media_tree.h"
#include "model/project.h"
#include "model/transcript.h"

namespace qf::library {

// A fixed text of the library panels in the interface language (the English
// text is the key, and shows when the table has no entry).
QString libraryText(const char* english);

// ---- search ----------------------------------------------------------------------------

// Where the search finds what it can't read from a name: an item's scene
// keywords and the transcript of its opened sound (none when there is none).
struct SearchSources {
    std::function<std::optional<SceneTags>(const MediaAsset&)> tags;
    std::function<std::optional<Transcript>(const MediaAsset&)> transcript;
};

// The text without space separators and tabs at either end (line breaks stay).
QString trimmed(const QString& text);
bool isSearching(const QString& text);
// The quoted runs, in order; an unclosed quotation runs to the end.
std::vector<QString> phrases(const QString& text);
// The text without its quoted runs, trimmed again.
QString remainingText(const QString& text);
// The remaining text lower-cased and split at spaces.
std::vector<QString> searchWords(const QString& text);
// A straight or opening curly quotation mark: the search is after spoken words.
bool asksForSpeech(const QString& text);

// The items that pass the search, in the order given.
std::vector<MediaAsset> shown(const std::vector<MediaAsset>& candidates, const QString& search,
                              const SearchSources& sources);
// The words around the first place the first phrase is said.
std::optional<Transcript::Snippet> snippet(const MediaAsset& asset, const QString& search,
                                           const SearchSources& sources);
// The folder line of a hit: none unless searching, for an item under no
// linked folder, or for one directly in the open folder.
std::optional<std::string> place(const MediaTree& tree, const MediaAsset& asset,
                                 const std::optional<std::string>& openFolder, bool searching);

// ---- the panel's lists -------------------------------------------------------------------

struct PanelInputs {
    const Project* project = nullptr;
    std::optional<std::string> mediaFolder;
    QString search;
    std::vector<Uuid> incomingFiles;
    // Whether a directory stands at the path.
    std::function<bool(const std::string&)> isDirectory;
    SearchSources sources;
};

struct PanelContents {
    explicit PanelContents(const Project& project) : tree(project) {}
    MediaTree tree;
    std::optional<std::string> openFolder;
    bool searching = false;
    std::vector<MediaAsset> shownAssets;
    std::vector<std::string> folders;
    std::optional<MediaFolder> missingRoot;
    bool incomingListed = false;  // the files being received have cells
    std::vector<MediaPick> order;
    // No media, no folder and nothing arriving: the two-line message alone.
    bool emptyLibrary = false;
    // Nothing listed: the one-line no-match message.
    bool nothingListed = false;
};

PanelContents contents(const PanelInputs& in);

int pickCount(const EditorModel& model);

// "Nothing says …" or "No media matches “…”", from the text as typed.
QString noMatchText(const QString& search);
inline constexpr const char* kEmptyLibraryText = "Imported media\nappears here";

// ---- geometry ----------------------------------------------------------------------------

inline constexpr double kDefaultPanelWidth = 252;
inline constexpr double kHeaderHeight = 44;
inline constexpr double kContentInset = 12;
inline constexpr double kGridMinColumn = 88;
inline constexpr double kGridSpacing = 8;
inline constexpr double kGridRowSpacing = 10;
inline constexpr double kListRowSpacing = 3;

struct GridColumns {
    int count = 1;
    double width = 0;
};
// As many columns of at least 88 pt as fit, sharing the width equally.
GridColumns gridColumns(double contentWidth);
// The list's thumbnail width for a panel width: 64 pt at 252, 0.21 pt more
// per point beyond, at most 104.
double listThumbWidth(double panelWidth);
// A 16:9 picture `width` wide, its height rounded to whole points.
int rowPictureHeight(double width);

// The frames of `count` cells laid from (x, y) across `width`: a grid of
// equal columns whose rows take their tallest cell's height, or a list of
// full-width rows. `heightAt(i, cellWidth)` gives a cell's height. `bottom`
// is where the last cell ends.
struct CellFrames {
    std::vector<QRectF> frames;
    double bottom = 0;
};
CellFrames placeCells(bool grid, double x, double y, double width, std::size_t count,
                      const std::function<double(std::size_t, double)>& heightAt);
// The cells of a grid of `columns` laid out as `frames` (row by row, as
// placeCells lays them) whose rows reach into the band from `top` to
// `bottom`: whole rows, from `first` to one past the last. Empty when no row
// does.
struct CellSpan {
    std::size_t first = 0;
    std::size_t end = 0;
    friend bool operator==(const CellSpan&, const CellSpan&) = default;
};
CellSpan cellsInView(const std::vector<QRectF>& frames, int columns, double top, double bottom);
// The band of the grid whose cells are made: the visible part of the list,
// `scrollTop` down and `viewportHeight` tall, and half a screen on either side.
struct ViewBand {
    double top = 0;
    double bottom = 0;
};
ViewBand gridBand(double scrollTop, double viewportHeight);
// A tile's thumbnail: 3 pt inside, 16:9 across the tile.
QRectF tileThumbRect(double cellWidth);
// A row's thumbnail: 4 pt in from the left, centred down the row.
QRectF rowThumbRect(double thumbWidth, double rowHeight);

// Hover scrubbing over a thumbnail `width` wide of an item `duration` long.
struct Scrub {
    double x = 0;         // the pointer held within the thumbnail
    double fraction = 0;  // x over the width (never divided by less than 1)
    double frameTime = 0;    // where a decoded frame is fetched (61 positions)
    double previewTime = 0;  // what the viewer shows
};
Scrub scrubAt(double pointerX, double width, double duration);
// Only a video that opens and has a length scrubs.
bool scrubs(const MediaAsset& asset, bool offline);

// ---- drag texts --------------------------------------------------------------------------

inline constexpr const char* kDragPrefix = "quillframe:";
// "quillframe:text" or "quillframe:solid".
QString dragText(const DragPayload& payload);
// The ids a media cell's drag carries: every picked asset in library order
// when the dragged one is picked among several picks, else the dragged one.
QString assetDragText(const Project& project, const Uuid& dragged, bool picked, int pickedCount,
                      const std::set<Uuid>& mediaSelection);
// The payloads a drag text stands for; the fallback alone when the text
// gives none.
std::vector<DragPayload> payloads(const std::optional<QString>& text, const std::optional<DragPayload>& fallback);

// ---- cell texts --------------------------------------------------------------------------

// The row's second line: the short duration, with "  ·  Audio" for sound, or "Photo".
QString kindLine(const MediaAsset& asset);
// The row's tooltip: name · duration · size · rate or "Audio".
QString details(const MediaAsset& asset);
// The tile's duration badge; none for photos.
std::optional<QString> durationBadge(const MediaAsset& asset);
QString folderTooltip(const std::string& folder, int count, bool missing);
// The folder row's status line: "Missing", "1 item" or "N items".
QString folderStatus(int count, bool missing);
// A folder is missing unless a directory stands at its path.
bool folderMissing(const std::string& folder);

// ---- menus -------------------------------------------------------------------------------

enum class MenuAction {
    none,
    locate,
    addToTimeline,
    matchSequence,
    showInFolder,
    reload,
    deletePicked,  // the editor's Delete command over every pick
    remove,        // this item or folder alone
    open,
    cancelIncoming,
};

struct MenuEntry {
    QString title;  // empty for a divider
    MenuAction action = MenuAction::none;
    bool enabled = true;
    bool separator() const { return action == MenuAction::none; }
};

struct AssetMenuInputs {
    MediaAsset asset;
    bool offline = false;
    bool picked = false;
    int pickedCount = 0;
    bool matchesSequence = false;
    std::set<Uuid> mediaSelection;
};
std::vector<MenuEntry> assetMenu(const AssetMenuInputs& in);
// What "Reload" reloads: every picked item in a multiple pick, else the item.
std::set<Uuid> reloadSet(const AssetMenuInputs& in);

std::vector<MenuEntry> folderMenu(bool missing, bool hasRoot, bool picked, int pickedCount);

// What cancelling from a placeholder's menu cancels.
std::set<Uuid> incomingTargets(const std::set<Uuid>& selection, const Uuid& id);
QString cancelTitle(std::size_t targets);
inline constexpr const char* kIncomingTooltip =
    "Being written by the app it came from (it may be fetching it from the network). Delete cancels it.";

// ---- header and missing folders ----------------------------------------------------------

// The folder one step up the trail; none for a root or a folder outside the tree.
std::optional<std::string> parentFolder(const MediaTree& tree, const std::string& folder);
QString backTooltip(const std::optional<std::string>& parent);
QString headerName(const std::string& folder);
QString missingFolderText(const std::string& folderPath);

// ---- titles library ------------------------------------------------------------------------

// The title clips by start, equal starts in project order.
std::vector<Clip> titleClips(const Project& project);
// Half a second into the title, or its middle when it is shorter than a second.
double titleSeekTime(const Clip& clip);
// The title's text on one line.
QString titleRowText(const Clip& clip);
QString presetName(EditorModel::TitlePreset preset);
QString captionsButtonTitle(const Project& project, const QString& menuTitle);

inline constexpr double kPreviewWidth = 92;
inline constexpr double kPreviewHeight = 52;
// A style's preview text size and centre in a preview `w` × `h`.
double previewFontSize(double styleSize, double h = kPreviewHeight);
QPointF previewCenter(double styleX, double styleY, double w = kPreviewWidth, double h = kPreviewHeight);
// The two lines of a two-language label, when it has exactly two.
std::optional<std::pair<QString, QString>> bilingualParts(const QString& text);

}  // namespace qf::library
