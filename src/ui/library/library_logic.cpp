/*
 * Turns a project, a search text and the current picks into plain values: lists, frames, texts and
 * menu entries. contents ties the panel together: it builds the media tree, takes candidates from
 * it by open folder and search state, filters them through shown, then derives the display order
 * and the message flags from the result. A search splits in two: quoted runs are checked against
 * transcripts, and the rest against names and then scene keywords. cellsInView depends on the
 * row-by-row frame order that placeCells writes. Nothing is kept between calls except one compiled
 * expression.
 */
#include "ui/library/library_logic.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "model/time_text.h"

namespace qf::library {

// The lookup runs on each call, so a text fetched after a language change comes out in the new
// language, while strings already handed out stay as they were.
QString libraryText(const char* english) { return QCoreApplication::translate("Library", english); }

namespace {

// Separator_Space also covers the no-break space and other wide or thin spaces. Line breaks are in
// other categories, which is why they survive trimming.
bool trims(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// An opening mark (straight, left or right curly), a run without marks, and
// a closing mark when there is one: the marks need not pair up.
const QRegularExpression& phraseExpression() {
    // Capture 1 is the run without its marks. In: beach "good morning" "hi, the first match
    // captures good morning and the second captures hi, its closing mark being optional. The
    // expression is static, so it is compiled once and then shared.
    static const QRegularExpression expression(QStringLiteral("[\"\u201C\u201D]([^\"\u201C\u201D]*)[\"\u201C\u201D]?"));
    return expression;
}

// A plural "s" goes from words longer than three characters; what is left
// must be two characters or more.
std::optional<QString> keywordWord(const QString& word) {
    QString w = word;
    // "cats" becomes "cat", "bus" is too short to lose its s, and "glass" keeps its double s. A
    // chopped word still has at least three characters, so the length test below turns away just
    // words typed with fewer than two.
    if (w.size() > 3 && w.endsWith(u's') && !w.endsWith(QStringLiteral("ss"))) w.chop(1);
    if (w.size() < 2) return std::nullopt;
    return w;
}

// Tries the cheap tests first: the whole remaining text inside the name, then word by word, with
// each word found either in the name or among the scene keywords. One word found in neither place
// rejects the item.
bool wordsPass(const MediaAsset& asset, const QString& remaining, const std::vector<QString>& words,
               const SearchSources& sources) {
    if (remaining.isEmpty()) return true;
    // Both in composed form: a name as a file system spelled it (an accent
    // as a letter of its own, as macOS and many archives write names) reads
    // as what the user types.
    const QString name = QString::fromStdString(asset.name).normalized(QString::NormalizationForm_C);
    // This test takes the text with its spaces, so "red car" matches the name "My Red Car.mov"
    // here without any keyword lookup.
    if (name.contains(remaining, Qt::CaseInsensitive)) return true;
    const QString lowerName = name.toLower();
    // The outer optional says whether the lookup has happened, the inner one whether the item has
    // keywords. Flattening them would repeat the lookup for each word of an item without keywords.
    std::optional<std::optional<SceneTags>> tags;  // looked up once, when a word needs them
    for (const QString& word : words) {
        // The words arrive lower-cased from searchWords, so a plain comparison with the
        // lower-cased name is enough.
        if (lowerName.contains(word)) continue;
        const auto prepared = keywordWord(word);
        // A one-character word can match through the name but not through keywords, so failing the
        // name test is final for it.
        if (!prepared) return false;
        // An unset callback counts as an item without keywords; calling an empty std::function
        // would throw.
        if (!tags) tags = sources.tags ? sources.tags(asset) : std::nullopt;
        if (!*tags || (*tags)->tags.empty()) return false;
        // Compared by value: a word repeated as the last word is matched as a beginning too.
        const bool typing = word == words.back();
        if (!(*tags)->shows(prepared->toStdString(), typing)) return false;
    }
    return true;
}

// Every phrase must be said for the item to pass. Without phrases the transcript isn't asked for
// at all, and with them an item that has no transcript fails.
bool phrasesPass(const MediaAsset& asset, const std::vector<QString>& said, const SearchSources& sources) {
    if (said.empty()) return true;
    const auto transcript = sources.transcript ? sources.transcript(asset) : std::nullopt;
    if (!transcript) return false;
    return std::all_of(said.begin(), said.end(),
                       [&](const QString& phrase) { return transcript->says(phrase.toStdString(), true); });
}

QString fromUtf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- search ----------------------------------------------------------------------------

QString trimmed(const QString& text) {
    // from and to bound a half-open range. For text made of spaces alone, from reaches to, the
    // second loop stops at once and the result is empty.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && trims(text[from])) ++from;
    while (to > from && trims(text[to - 1])) --to;
    return text.mid(from, to - from);
}

bool isSearching(const QString& text) { return !trimmed(text).isEmpty(); }

// Each run is trimmed, and one that is empty after that is dropped, so a pair of marks with
// nothing between them asks for no phrase.
std::vector<QString> phrases(const QString& text) {
    std::vector<QString> out;
    auto it = phraseExpression().globalMatch(trimmed(text));
    while (it.hasNext()) {
        const QString run = trimmed(it.next().captured(1));
        if (!run.isEmpty()) out.push_back(run);
    }
    return out;
}

QString remainingText(const QString& text) {
    QString rest = trimmed(text);
    // Taking out a run leaves the spaces on both sides of it: red "hi" car becomes red and car
    // with two spaces between.
    rest.remove(phraseExpression());
    return trimmed(rest);
}

std::vector<QString> searchWords(const QString& text) {
    std::vector<QString> out;
    // SkipEmptyParts drops the empty pieces that doubled spaces would give. The split is at the
    // ordinary space alone, so a tab or no-break space inside the text stays part of its word.
    for (const QString& piece : remainingText(text).toLower().split(u' ', Qt::SkipEmptyParts)) out.push_back(piece);
    return out;
}

bool asksForSpeech(const QString& text) { return text.contains(u'"') || text.contains(QChar(0x201C)); }

// A search of two quotation marks and nothing else isn't blank, yet it gives neither phrases nor
// words, so every candidate passes both tests.
std::vector<MediaAsset> shown(const std::vector<MediaAsset>& candidates, const QString& search,
                              const SearchSources& sources) {
    if (trimmed(search).isEmpty()) return candidates;
    const auto said = phrases(search);
    // Composed once here, to match the composed names in wordsPass. The phrases above are taken
    // from the text as typed.
    const QString typed = search.normalized(QString::NormalizationForm_C);
    const QString remaining = remainingText(typed);
    const auto words = searchWords(typed);
    std::vector<MediaAsset> out;
    // The words are tested before the phrases, so a transcript is fetched just for items whose
    // name or keywords already passed.
    for (const MediaAsset& asset : candidates)
        if (wordsPass(asset, remaining, words, sources) && phrasesPass(asset, said, sources)) out.push_back(asset);
    return out;
}

// Works from the first phrase alone, however many were typed. A search without quoted text gives
// no snippet.
std::optional<Transcript::Snippet> snippet(const MediaAsset& asset, const QString& search,
                                           const SearchSources& sources) {
    const auto said = phrases(search);
    if (said.empty()) return std::nullopt;
    const auto transcript = sources.transcript ? sources.transcript(asset) : std::nullopt;
    if (!transcript) return std::nullopt;
    return transcript->snippet(said.front().toStdString(), true);
}

std::optional<std::string> place(const MediaTree& tree, const MediaAsset& asset,
                                 const std::optional<std::string>& openFolder, bool searching) {
    if (!searching) return std::nullopt;
    const auto it = tree.place.find(asset.id);
    if (it == tree.place.end()) return std::nullopt;
    // A search in an open folder also reaches its subfolders, so a hit from a subfolder still gets
    // its line while one directly in the open folder doesn't.
    if (openFolder && sameText(it->second, *openFolder)) return std::nullopt;
    return tree.label(it->second);
}

// ---- the panel's lists -------------------------------------------------------------------

PanelContents contents(const PanelInputs& in) {
    // The pointer starts out null and isn't checked here: the caller must set it before calling.
    const Project& project = *in.project;
    PanelContents out(project);
    const MediaTree& tree = out.tree;
    // A folder that isn't in the tree is ignored, which leaves openFolder empty and makes the rest
    // of the function list the top level.
    if (in.mediaFolder && tree.exists(*in.mediaFolder)) out.openFolder = in.mediaFolder;
    out.searching = isSearching(in.search);

    // Browsing lists what lies directly in the open folder or at the top level. Searching widens
    // that to everything under the open folder, or to the whole project when none is open.
    std::vector<MediaAsset> candidates;
    if (!out.searching)
        candidates = tree.assetsIn(out.openFolder, project.assets);
    else if (out.openFolder)
        candidates = tree.assetsUnder(*out.openFolder, project.assets);
    else
        candidates = project.assets.toVector();
    out.shownAssets = shown(candidates, in.search, in.sources);
    // Folders are left out during a search, so the order and the flags below see an empty folder
    // list then.
    if (!out.searching) out.folders = tree.folders(out.openFolder);
    // Looks at the root above the open folder, not at the open folder itself. With no isDirectory
    // callback the root is reported as missing.
    if (out.openFolder)
        if (auto root = tree.root(*out.openFolder); root && !(in.isDirectory && in.isDirectory(root->path)))
            out.missingRoot = root;
    out.incomingListed = !out.searching && !out.openFolder;

    // The order follows the cells: folders, then media, then arriving files. It must be built
    // after the three lists are settled, because it holds just what they list.
    for (const auto& f : out.folders) out.order.push_back(MediaPick::folder(f));
    for (const auto& a : out.shownAssets) out.order.push_back(MediaPick::asset(a.id));
    if (out.incomingListed)
        for (const Uuid& id : in.incomingFiles) out.order.push_back(MediaPick::incoming(id));

    out.emptyLibrary = project.assets.empty() && out.folders.empty() && in.incomingFiles.empty();
    // Excludes emptyLibrary, so the two messages can't both be asked for. Arriving files have no
    // cells during a search, so they don't hold the no-match message back then.
    out.nothingListed = !out.emptyLibrary && out.folders.empty() && out.shownAssets.empty() &&
                        (in.incomingFiles.empty() || out.searching);
    return out;
}

// Adds up three separate selections: two media items, one folder and one arriving file count as 4.
int pickCount(const EditorModel& model) {
    return static_cast<int>(model.state().mediaSelection().size() + model.state().folderSelection().size() +
                            model.library().incomingSelection().size());
}

QString noMatchText(const QString& search) {
    // The search goes in as typed with its own quotation marks, so this text adds none, unlike the
    // one below.
    if (asksForSpeech(search)) return libraryText("Nothing says %1").arg(search);
    return libraryText("No media matches \u201C%1\u201D").arg(search);
}

// ---- geometry ----------------------------------------------------------------------------

GridColumns gridColumns(double contentWidth) {
    const double w = std::max(0.0, contentWidth);
    // n columns need 88n + 8(n - 1) points, so n is the whole part of (w + 8) / 96. A width of 228
    // gives 236 / 96, so 2 columns of (228 - 8) / 2 = 110. Below 88 there is still one column,
    // narrower than the minimum, which also keeps the division safe from zero.
    const int count = std::max(1, static_cast<int>(std::floor((w + kGridSpacing) / (kGridMinColumn + kGridSpacing))));
    return {count, std::max(0.0, (w - kGridSpacing * (count - 1)) / count)};
}

double listThumbWidth(double panelWidth) {
    // A panel 352 wide gives 100 * 0.21 + 64 = 85. The upper limit takes over at about 442, and
    // panels narrower than 252 stay at 64.
    return std::min(std::max((panelWidth - kDefaultPanelWidth) * 0.21 + 64, 64.0), 104.0);
}

int rowPictureHeight(double width) { return static_cast<int>(std::lround(width * 9 / 16)); }

// Frames are added in cell order, one per cell, so frames[i] belongs to cell i. With no cells,
// bottom stays at y.
CellFrames placeCells(bool grid, double x, double y, double width, std::size_t count,
                      const std::function<double(std::size_t, double)>& heightAt) {
    CellFrames out;
    out.bottom = y;
    if (!grid) {
        for (std::size_t i = 0; i < count; ++i) {
            const double h = heightAt(i, width);
            out.frames.emplace_back(x, y, width, h);
            // Taken before the spacing is added, so no gap trails the last cell.
            out.bottom = y + h;
            y += h + kListRowSpacing;
        }
        return out;
    }
    const GridColumns g = gridColumns(width);
    const auto columns = static_cast<std::size_t>(g.count);
    for (std::size_t first = 0; first < count; first += columns) {
        // The last row may be short; its cells keep the column width and don't stretch to fill it.
        const std::size_t end = std::min(count, first + columns);
        double rowHeight = 0;
        for (std::size_t i = first; i < end; ++i) {
            const double h = heightAt(i, g.width);
            rowHeight = std::max(rowHeight, h);
            // Each cell keeps its own height, aligned to the top of its row.
            out.frames.emplace_back(x + static_cast<double>(i - first) * (g.width + kGridSpacing), y, g.width, h);
        }
        // With cells 80 and 95 tall in a row at y 0, the bottom is 95 and the next row starts at
        // 105.
        out.bottom = y + rowHeight;
        y += rowHeight + kGridRowSpacing;
    }
    return out;
}

// columns must be the count the frames were laid out with, or cells are assigned to the wrong
// rows. A list works as one column.
CellSpan cellsInView(const std::vector<QRectF>& frames, int columns, double top, double bottom) {
    const std::size_t count = frames.size();
    if (count == 0 || bottom <= top) return {};
    const auto perRow = static_cast<std::size_t>(std::max(1, columns));
    // Rounds up, so 7 cells in 3 columns make 3 rows.
    const std::size_t rows = (count + perRow - 1) / perRow;
    const auto rowTop = [&](std::size_t r) { return frames[r * perRow].top(); };
    // Cells keep their own heights: a row ends where its tallest cell does.
    const auto rowBottom = [&](std::size_t r) {
        double b = frames[r * perRow].bottom();
        for (std::size_t i = r * perRow + 1; i < std::min(count, (r + 1) * perRow); ++i) b = std::max(b, frames[i].bottom());
        return b;
    };
    // Rows go down the list one under the other, so both ends are found by halving.
    std::size_t lo = 0, hi = rows;
    // Finds the first row that ends below the band's top. A row that ends exactly at the top is
    // out. With rows 95 tall at 0, 105 and 210 and a band from 100 to 210, row 0 ends at 95, so
    // the answer is row 1.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rowBottom(mid) <= top) lo = mid + 1;
        else hi = mid;
    }
    const std::size_t firstRow = lo;
    // Searches on from the first row for the first one that starts at or past the band's bottom.
    // In the same example row 2 starts at 210 and is out, so for 7 cells in 3 columns the span is
    // cells 3 to 6, the end not included.
    hi = rows;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rowTop(mid) < bottom) lo = mid + 1;
        else hi = mid;
    }
    const std::size_t endRow = lo;
    // Happens when the band lies wholly in the gap between two rows, or past either end of the
    // grid.
    if (endRow <= firstRow) return {};
    return {firstRow * perRow, std::min(count, endRow * perRow)};
}

ViewBand gridBand(double scrollTop, double viewportHeight) {
    // A viewport without height counts as 1 point, because cellsInView returns nothing for a band
    // whose bottom isn't below its top.
    const double screen = std::max(1.0, viewportHeight);
    // Scrolled to 1000 with a viewport of 400, the band runs from 800 to 1600. Near the start its
    // top goes negative, which cellsInView accepts.
    return {scrollTop - screen / 2, scrollTop + screen + screen / 2};
}

QRectF tileThumbRect(double cellWidth) {
    // The 6 is the 3 point margin on both sides: a cell 110 wide gets a picture of 104 by 58.5.
    const double w = std::max(0.0, cellWidth - 6);
    return {3, 3, w, w * 9 / 16};
}

QRectF rowThumbRect(double thumbWidth, double rowHeight) {
    const double h = rowPictureHeight(thumbWidth);
    // Position and size are whole points: a thumbnail 85 wide is 48 high, and in a row of 60 it
    // sits 6 down.
    return {4, std::round((rowHeight - h) / 2), std::round(thumbWidth), h};
}

Scrub scrubAt(double pointerX, double width, double duration) {
    Scrub s;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // doesn't allow.
    s.x = std::clamp(pointerX, 0.0, std::max(0.0, width));
    s.fraction = s.x / std::max(width, 1.0);
    // One of 61 positions, so decoded frames are shared between nearby pointer places.
    const double g = std::round(s.fraction * 60) / 60;
    // With the pointer at 33 of 100 over a 10 second item, 0.33 * 60 rounds to 20, so the frame
    // comes from 3.33 s while the preview shows 3.3 s. At the right edge they stop at 9.95 and
    // 9.98, short of the end. An item shorter than these margins gives 0.
    s.frameTime = std::max(0.0, std::min(duration * g, duration - 0.05));
    s.previewTime = std::max(0.0, std::min(duration * s.fraction, duration - 0.02));
    return s;
}

bool scrubs(const MediaAsset& asset, bool offline) {
    return asset.kind == MediaKind::video && !offline && asset.duration > 0;
}

// ---- drag texts --------------------------------------------------------------------------

QString dragText(const DragPayload& payload) {
    // Any kind other than text is written as solid, so media drags have to go through
    // assetDragText.
    return QString::fromLatin1(kDragPrefix) +
           (payload.kind == DragPayload::Kind::text ? QStringLiteral("text") : QStringLiteral("solid"));
}

QString assetDragText(const Project& project, const Uuid& dragged, bool picked, int pickedCount,
                      const std::set<Uuid>& mediaSelection) {
    QStringList ids;
    if (picked && pickedCount > 1) {
        // Walking the project's assets gives library order, which the set of ids doesn't hold.
        // Picks that aren't in mediaSelection add no id, so the list can be shorter than
        // pickedCount.
        for (const MediaAsset& a : project.assets)
            if (mediaSelection.contains(a.id)) ids << fromUtf8(a.id.toString());
    } else {
        ids << fromUtf8(dragged.toString());
    }
    return QString::fromLatin1(kDragPrefix) + ids.join(u',');
}

std::vector<DragPayload> payloads(const std::optional<QString>& text, const std::optional<DragPayload>& fallback) {
    const QString prefix = QString::fromLatin1(kDragPrefix);
    if (text && text->startsWith(prefix)) {
        // The two fixed words are compared before the rest is read as ids. Pieces that don't parse
        // are skipped, and when none parses the fallback below is used, as it is for text without
        // the prefix.
        const QString rest = text->mid(prefix.size());
        if (rest == u"solid") return {DragPayload::solid()};
        if (rest == u"text") return {DragPayload::text()};
        std::vector<DragPayload> out;
        for (const QString& piece : rest.split(u',', Qt::SkipEmptyParts))
            if (auto id = Uuid::parse(piece.toStdString())) out.push_back(DragPayload::asset(*id));
        if (!out.empty()) return out;
    }
    if (fallback) return {*fallback};
    return {};
}

// ---- cell texts --------------------------------------------------------------------------

QString kindLine(const MediaAsset& asset) {
    switch (asset.kind) {
        case MediaKind::image: return libraryText("Photo");
        case MediaKind::audio: return libraryText("%1  \u00B7  Audio").arg(fromUtf8(Timecode::shortForm(asset.duration)));
        case MediaKind::video: break;
    }
    return fromUtf8(Timecode::shortForm(asset.duration));
}

QString details(const MediaAsset& asset) {
    QStringList parts{fromUtf8(asset.name)};
    if (asset.kind != MediaKind::image) parts << fromUtf8(Timecode::shortForm(asset.duration));
    // The size is left out when the width isn't known, as for sound.
    if (asset.width > 0) parts << QStringLiteral("%1\u00D7%2").arg(asset.width).arg(asset.height);
    // The rate is rounded to hundredths and %g drops trailing zeros: 29.97003 reads 29.97 fps and
    // 30 reads 30 fps.
    if (asset.kind == MediaKind::audio)
        parts << QStringLiteral("Audio");
    else if (asset.kind == MediaKind::video && asset.fps > 0)
        parts << QString::asprintf("%g fps", std::round(asset.fps * 100) / 100);
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<QString> durationBadge(const MediaAsset& asset) {
    if (asset.kind == MediaKind::image) return std::nullopt;
    return fromUtf8(Timecode::shortForm(asset.duration));
}

QString folderTooltip(const std::string& folder, int count, bool missing) {
    const QString name = fromUtf8(lastPathComponent(folder));
    if (missing) return libraryText("%1 can't be found. Right-click to locate it.").arg(name);
    if (count == 1) return libraryText("%1 \u00B7 1 item. Double-click to open; it follows the folder on this computer.").arg(name);
    return libraryText("%1 \u00B7 %2 items. Double-click to open; it follows the folder on this computer.").arg(name).arg(count);
}

QString folderStatus(int count, bool missing) {
    if (missing) return libraryText("Missing");
    if (count == 1) return libraryText("1 item");
    return libraryText("%1 items").arg(count);
}

bool folderMissing(const std::string& folder) {
    // A fresh QFileInfo asks the disk on each call. It follows symbolic links, so a link to a
    // directory counts as present and a broken link as missing.
    const QFileInfo info(fromUtf8(folder));
    return !(info.exists() && info.isDir());
}

// ---- menus -------------------------------------------------------------------------------

namespace {
// A menu opened on an item outside the selection acts on that item alone, however many others are
// picked.
bool multiplePick(bool picked, int pickedCount) { return picked && pickedCount > 1; }
// A default entry has the action none, which is what separator() tests.
MenuEntry divider() { return {}; }
}  // namespace

std::set<Uuid> reloadSet(const AssetMenuInputs& in) {
    if (multiplePick(in.picked, in.pickedCount)) return in.mediaSelection;
    return {in.asset.id};
}

std::vector<MenuEntry> assetMenu(const AssetMenuInputs& in) {
    std::vector<MenuEntry> out;
    if (in.offline) {
        out.push_back({libraryText("Locate\u2026"), MenuAction::locate});
        out.push_back(divider());
    }
    out.push_back({libraryText("Add to Timeline"), MenuAction::addToTimeline});
    if (in.asset.kind == MediaKind::video)
        out.push_back({libraryText("Match Sequence to Clip"), MenuAction::matchSequence, !in.matchesSequence});
    out.push_back({libraryText("Show in Folder"), MenuAction::showInFolder});
    if (!in.offline) {
        // The count comes from the set, not from pickedCount: with one media item and two folders
        // picked, this reads "Reload from Disk" while the delete entry below says 3 items.
        const auto reloading = reloadSet(in);
        out.push_back({reloading.size() < 2 ? libraryText("Reload from Disk")
                                            : libraryText("Reload %1 Items from Disk").arg(reloading.size()),
                       MenuAction::reload});
    }
    out.push_back(divider());
    if (multiplePick(in.picked, in.pickedCount))
        out.push_back({libraryText("Delete %1 Items").arg(in.pickedCount), MenuAction::deletePicked});
    else
        out.push_back({libraryText("Delete"), MenuAction::remove});
    return out;
}

// Locate needs both a missing folder and a root to point elsewhere. A missing folder loses the two
// entries that need it on disk but can still be opened and deleted.
std::vector<MenuEntry> folderMenu(bool missing, bool hasRoot, bool picked, int pickedCount) {
    std::vector<MenuEntry> out;
    if (missing && hasRoot) {
        out.push_back({libraryText("Locate\u2026"), MenuAction::locate});
        out.push_back(divider());
    }
    out.push_back({libraryText("Open"), MenuAction::open});
    if (!missing) {
        out.push_back({libraryText("Reload Folder from Disk"), MenuAction::reload});
        out.push_back({libraryText("Show in Folder"), MenuAction::showInFolder});
    }
    out.push_back(divider());
    if (multiplePick(picked, pickedCount))
        out.push_back({libraryText("Delete %1 Items").arg(pickedCount), MenuAction::deletePicked});
    else
        out.push_back({libraryText("Delete Folder"), MenuAction::remove});
    return out;
}

std::set<Uuid> incomingTargets(const std::set<Uuid>& selection, const Uuid& id) {
    // Cancelling from an unselected placeholder leaves the selected ones running.
    if (selection.contains(id)) return selection;
    return {id};
}

QString cancelTitle(std::size_t targets) {
    if (targets < 2) return libraryText("Cancel Import");
    return libraryText("Cancel %1 Imports").arg(targets);
}

// ---- header and missing folders ----------------------------------------------------------

std::optional<std::string> parentFolder(const MediaTree& tree, const std::string& folder) {
    const auto trail = tree.trail(folder);
    // For a trail of root, A, B the parent is A. The test also keeps size() - 2 from wrapping
    // round on an empty trail.
    if (trail.size() < 2) return std::nullopt;
    return trail[trail.size() - 2];
}

QString backTooltip(const std::optional<std::string>& parent) {
    if (!parent) return libraryText("Back to Media");
    return libraryText("Back to %1").arg(fromUtf8(lastPathComponent(*parent)));
}

QString headerName(const std::string& folder) { return fromUtf8(lastPathComponent(folder)).toUpper(); }

QString missingFolderText(const std::string& folderPath) {
    return libraryText("\u201C%1\u201D can't be found").arg(fromUtf8(lastPathComponent(folderPath)));
}

// ---- titles library ------------------------------------------------------------------------

std::vector<Clip> titleClips(const Project& project) {
    std::vector<Clip> out;
    for (const Clip& c : project.clips)
        if (c.kind == ClipKind::text) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

// A 4 second title is shown 0.5 s in and a 0.6 s one 0.3 s in, so the time stays within the clip.
double titleSeekTime(const Clip& clip) { return clip.start + std::min(clip.duration * 0.5, 0.5); }

QString titleRowText(const Clip& clip) {
    QString text = fromUtf8(clip.text.string);
    // Replaced before the single characters, or a Windows line ending would turn into two spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)}) text.replace(lineBreak, u' ');
    return text;
}

QString presetName(EditorModel::TitlePreset preset) {
    switch (preset) {
        case EditorModel::TitlePreset::title: return libraryText("Main title");
        case EditorModel::TitlePreset::subtitle: return libraryText("Subtitle");
        case EditorModel::TitlePreset::lowerThird: return libraryText("Lower third");
        case EditorModel::TitlePreset::corner: return libraryText("Corner note");
    }
    return {};
}

QString captionsButtonTitle(const Project& project, const QString& menuTitle) {
    if (!project.captions) return libraryText("Make captions from speech");
    return menuTitle;
}

// At the default height a size of 100 gives about 8.2, and sizes below about 73 all come out at
// the minimum of 6.
double previewFontSize(double styleSize, double h) { return std::max(styleSize / 1080 * h * 1.7, 6.0); }

QPointF previewCenter(double styleX, double styleY, double w, double h) {
    // Keeps the centre 16 points from either side: between 16 and 76 at the default width. In a
    // preview narrower than 32 the limits cross and w - 16 wins, a case std::clamp leaves
    // undefined. The height isn't limited.
    return {std::min(std::max(w * styleX, 16.0), w - 16), h * styleY};
}

std::optional<std::pair<QString, QString>> bilingualParts(const QString& text) {
    // The separator is a thin space followed by a left-to-right mark, so an ordinary space doesn't
    // split a label. Empty parts are kept and count towards the two.
    const QStringList parts = text.split(QStringLiteral("\u2009\u200E"));
    if (parts.size() != 2) return std::nullopt;
    return std::make_pair(parts[0], parts[1]);
}

}  // namespace qf::library
