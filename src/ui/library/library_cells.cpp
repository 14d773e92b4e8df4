/*
 * Draws the media library's cells and turns mouse input on them into clicks, drags, menus and
 * model calls. DragArea tells a tap from a drag, LibraryCell adds the picked state and context
 * menu, and the asset, folder and incoming cells supply their own painting and actions. An asset
 * cell's MediaThumb shows a frame under the pointer and feeds the source preview. Heights are
 * computed apart from painting, by heightFor and tileHeight, so a spacing changed in one must be
 * changed in the other. Menus copy what they need when they open and hold the model through a
 * QPointer.
 */
#include "ui/library/library_cells.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "ui/look/controls.h"
#include "magic/magic_anchors.h"
#include "media/media_store.h"
#include "media/media_work.h"
#include "media/source_preview_state.h"
#include "ui/library/folder_reveal.h"
#include "ui/library/library_symbols.h"

namespace qf::library {

namespace {

// The offline mark's and badge's fixed colours.
const QColor kBadgeText(242, 242, 240);

QColor hoverWash(double level = 1.0) { return Theme::ink(Theme::palette().hoverAlpha * level); }

// Rounded up to whole pixels, so that summed line heights don't cut off the last row of a line.
double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

QFont nameFont(MediaLayout layout) { return pointFont(layout == MediaLayout::list ? 11.5 : 11, QFont::Medium); }
QFont placeFont() { return pointFont(10.5); }
QFont saidFont() { return pointFont(10); }

// A border `width` wide drawn inside the rounded rectangle.
void innerBorder(QPainter& p, const QRectF& r, double radius, double width, const QColor& color) {
    // A fully transparent colour means no border, which lets callers pass an alpha of 0 for an
    // unpicked cell.
    if (color.alphaF() <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the width to keep the stroke
    // inside: a 1.5 border with radius 6 is drawn 0.75 in with radius 5.25.
    const double h = width / 2;
    p.drawRoundedRect(r.adjusted(h, h, -h, -h), std::max(0.0, radius - h), std::max(0.0, radius - h));
    p.restore();
}

// The spoken-words line: “before **match** after”, at most two lines.
QTextDocument* saidDocument(const Transcript::Snippet& s, double width) {
    // The caller owns the returned document; both callers put it in a unique_ptr at once.
    auto* doc = new QTextDocument;
    doc->setDocumentMargin(0);
    doc->setDefaultFont(saidFont());
    // The words go into HTML, so a "<" or "&" in a transcript has to be escaped or it would be
    // read as markup.
    const auto esc = [](const std::string& t) { return QString::fromStdString(t).toHtmlEscaped(); };
    const QString open = s.before.empty() ? QStringLiteral("\u201C") : QStringLiteral("\u201C") + esc(s.before) + " ";
    const QString close = s.after.empty() ? QStringLiteral("\u201D") : " " + esc(s.after) + QStringLiteral("\u201D");
    // All the values go into a single arg call, which fills the places in one pass. With chained
    // calls, a "%1" spoken or typed in the transcript would be replaced too.
    doc->setHtml(QStringLiteral("<span style=\"color:%1\">%2<b style=\"color:%3\">%4</b>%5</span>")
                     .arg(Theme::textDim().name(QColor::HexArgb), open, Theme::text().name(QColor::HexArgb),
                          esc(s.match), close));
    doc->setTextWidth(width);
    return doc;
}

// Lays out the same document that paintSaid draws, so measured and painted wrapping agree as long
// as both get the same width. Longer text is capped at two lines here.
double saidHeight(const Transcript::Snippet& s, double width) {
    std::unique_ptr<QTextDocument> doc(saidDocument(s, width));
    return std::min(std::ceil(doc->size().height()), 2 * lineHeight(saidFont()));
}

// drawContents clips to the box, so lines past the height given by saidHeight are not drawn.
void paintSaid(QPainter& p, const Transcript::Snippet& s, const QRectF& box) {
    std::unique_ptr<QTextDocument> doc(saidDocument(s, box.width()));
    p.save();
    p.translate(box.topLeft());
    doc->drawContents(&p, QRectF(0, 0, box.width(), box.height()));
    p.restore();
}

void paintElided(QPainter& p, const QString& text, const QRectF& box, const QFont& font, const QColor& color,
                 Qt::TextElideMode mode) {
    p.setFont(font);
    p.setPen(color);
    const QString shown = elidedLine(text, font, box.width(), mode);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// The waiting picture of a file being received.
void paintWaiting(QPainter& p, const QRectF& r, double radius, double borderAlpha, double borderWidth, double scale,
                  int turn) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(r, radius), Theme::ink(0.02));
    innerBorder(p, r, radius, borderWidth, Theme::ink(borderAlpha));
    // The spinner's full size is 20 pixels: a scale of 0.7 gives 14 for tiles and 0.6 gives 12 for
    // rows.
    const double side = 20 * scale;
    Spinner::paintSpinner(p, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), turn,
                          Theme::textDim());
    p.restore();
}

}  // namespace

// Anything other than "list", an empty string included, reads as thumbnails. The two strings must
// match those of rawValue, or a stored layout would not come back.
MediaLayout mediaLayout(const std::string& raw) { return raw == "list" ? MediaLayout::list : MediaLayout::thumbnails; }
std::string rawValue(MediaLayout layout) { return layout == MediaLayout::list ? "list" : "thumbnails"; }

// The caller owns the menu, and the menu owns its actions. Each action keeps its own copy of `run`
// and of the entry's value, so `entries` may go away before the menu is used.
std::unique_ptr<QMenu> buildMenu(const std::vector<MenuEntry>& entries, std::function<void(MenuAction)> run) {
    auto menu = std::make_unique<QMenu>();
    for (const MenuEntry& e : entries) {
        if (e.separator()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(e.title);
        a->setEnabled(e.enabled);
        QObject::connect(a, &QAction::triggered, menu.get(), [run, action = e.action] { run(action); });
    }
    return menu;
}

// ---- ClickArea -----------------------------------------------------------------------------------

ClickArea::ClickArea(std::function<void()> action, QWidget* parent, double easeSeconds)
    : HoverArea(parent, easeSeconds), action_(std::move(action)) {}

// Accepting the press keeps it from going on to the parent and makes Qt send the matching release
// here.
void ClickArea::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ClickArea::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- DragArea ---------------------------------------------------------------------------------------

void DragArea::mousePressEvent(QMouseEvent* event) {
    // Every press stays here, so nothing behind (the empty-space catcher) sees it.
    event->accept();
    // Other buttons are swallowed but arm nothing, so a right press can't start a drag or count as
    // a tap.
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    dragged_ = false;
}

// Starts a drag once the pointer has gone the platform's drag distance from the press, and at most
// once per press.
void DragArea::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_ || dragged_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // The state is settled before startDrag, because QDrag::exec runs an event loop and other
    // events arrive before it returns. dragging_ is true for just that time.
    dragged_ = true;
    pressAt_.reset();
    dragging_ = true;
    startDrag();
    dragging_ = false;
}

// A tap needs a left press here, no drag since, and a release inside the area. The press is
// forgotten in either case, so a release that comes without one does nothing.
void DragArea::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const bool tap = pressAt_.has_value() && !dragged_ && rect().contains(event->position().toPoint());
    pressAt_.reset();
    dragged_ = false;
    if (tap) tapped();
}

// ---- LibraryCell ------------------------------------------------------------------------------

LibraryCell::LibraryCell(MediaPick pick, MediaLayout layout, QWidget* parent)
    : DragArea(parent), pick_(std::move(pick)), layout_(layout) {}

void LibraryCell::setPicked(bool picked) {
    if (picked_ == picked) return;
    picked_ = picked;
    update();
}

// Only repaints. In the list layout heightFor depends on this width, so a height asked for earlier
// has to be asked for again.
void LibraryCell::setThumbWidth(double width) {
    if (thumbWidth_ == width) return;
    thumbWidth_ = width;
    update();
}

void LibraryCell::tapped() {
    if (clicked) clicked(pick_);
}

void LibraryCell::contextMenuEvent(QContextMenuEvent* event) {
    auto menu = makeMenu();
    // With no menu the event is ignored, so that Qt offers it to the parent widget.
    if (!menu) {
        event->ignore();
        return;
    }
    event->accept();
    // exec blocks until the menu closes, and the local unique_ptr keeps the menu alive for that
    // long.
    menu->exec(event->globalPos());
}

void LibraryCell::paintBackground(QPainter& p) {
    const double radius = layout_ == MediaLayout::list ? 7 : 8;
    // The picked fill replaces the hover wash, so a picked cell looks the same with the pointer on
    // it.
    QColor fill = picked_ ? Theme::ink(0.12) : hoverWash(hoverLevel());
    p.fillPath(roundedPath(QRectF(rect()), radius), fill);
}

// ---- MediaThumb ------------------------------------------------------------------------------

MediaThumb::MediaThumb(MediaStore& media, SourcePreviewState* preview, bool compact, QWidget* owner)
    : media_(media), preview_(preview), compact_(compact), owner_(owner) {}

// Whether a running scrub must stop is worked out before the fields change, but hoverEnded runs
// after, so the repaint it asks for sees the new asset. A scrub that is still possible goes on
// undisturbed.
void MediaThumb::setAsset(const MediaAsset& asset, bool offline) {
    const bool stops = scrub_ && !scrubs(asset, offline);
    asset_ = asset;
    offline_ = offline;
    if (stops) hoverEnded();
}

// x is measured from the picture's left edge. A frame that is at hand is shown at once; otherwise
// one is requested and the former picture stays until it comes. The source preview is told in both
// cases.
void MediaThumb::hoverAt(double x, double width) {
    if (!scrubs(asset_, offline_)) return;
    const Scrub s = scrubAt(x, width, asset_.duration);
    scrub_ = s.x;
    if (av::FramePtr f = media_.instantFrame(asset_, s.fraction)) {
        frame_ = imageOf(f);
    } else {
        // The callback may run after the cell is gone. The thumb is a member of its owner widget,
        // so the QPointer is tested first, before scrub_ or any other member is touched.
        QPointer<QWidget> owner = owner_;
        media_.scrubFrame(asset_.id, s.frameTime, [this, owner](av::FramePtr f) {
            // A frame that comes after the pointer left is dropped.
            if (!owner || !scrub_ || !f) return;
            frame_ = imageOf(f);
            owner->update();
        });
    }
    if (preview_) preview_->hover(asset_, s.previewTime, media_);
    if (owner_) owner_->update();
}

// Returns early when nothing is being scrubbed, so it can be called on every move, leave and hide.
// It also means that a cell being hidden doesn't clear a preview that belongs to another cell.
void MediaThumb::hoverEnded() {
    if (!scrub_) return;
    scrub_.reset();
    frame_ = QImage();
    if (preview_) preview_->clear();
    if (owner_) owner_->update();
}

// Prefers the scrubbed frame, then the poster, then a symbol for the kind of media. The offline
// shade goes over whichever was drawn, and the scrub line over everything.
void MediaThumb::paint(QPainter& p, const QRectF& r) const {
    p.save();
    p.fillRect(r, QColor(0, 0, 0, 128));
    QImage picture;
    if (scrub_ && !frame_.isNull()) {
        picture = frame_;
    } else if (auto it = media_.posters().find(asset_.id); it != media_.posters().end()) {
        picture = it->second;
    }
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        // Filled keeping the aspect; the overflow is cropped.
        const double scale = std::max(r.width() / picture.width(), r.height() / picture.height());
        // The part of the picture that fills r, in picture pixels. A 1000 by 1000 picture in a 160
        // by 90 box has scale 0.16, so the middle 1000 by 562.5 is taken, starting at y 218.75.
        const QSizeF shown(r.width() / scale, r.height() / scale);
        const QRectF source((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2,
                            shown.width(), shown.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, picture, source);
    } else {
        const QString symbol = asset_.kind == MediaKind::video   ? QStringLiteral("film")
                               : asset_.kind == MediaKind::audio ? QStringLiteral("waveform")
                                                                 : QStringLiteral("photo");
        const double side = compact_ ? 13 : 20;
        paintSymbol(p, symbol, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
                    asset_.kind == MediaKind::audio ? Theme::textDim() : Theme::textFaint(), QFont::Normal);
    }
    if (offline_) {
        p.fillRect(r, QColor(0, 0, 0, 153));
        paintWarning(p, r.center(), compact_ ? 13 : 18);
    }
    // The line is 1.5 wide, so it starts 0.75 to the left to be centred on the pointer.
    if (scrub_) p.fillRect(QRectF(r.x() + *scrub_ - 0.75, r.y(), 1.5, r.height()), Qt::white);
    p.restore();
}

// ---- AssetCell -------------------------------------------------------------------------------

AssetCell::AssetCell(EditorModel& model, const MediaAsset& asset, MediaLayout layout, QWidget* parent)
    : LibraryCell(MediaPick::asset(asset.id), layout, parent), model_(&model),
      thumb_(model.library().media(), &model.library().sourcePreview(), layout == MediaLayout::list, this) {
    state_.asset = asset;
    thumb_.setAsset(asset, false);
    // Scrubbing works without a pressed button, and Qt reports such moves only with tracking on.
    setMouseTracking(true);
    // Where the Magic show's cursors find this item.
    new MagicAnchor(QString::fromStdString(asset.id.toString()), this);
}

// Sets picked_ directly and repaints once at the end. Tiles get an empty tooltip, which also
// clears any earlier one; rows show the asset's details.
void AssetCell::setState(const AssetCellState& state) {
    state_ = state;
    picked_ = state.picked;
    thumb_.setAsset(state.asset, state.offline);
    setToolTip(layout_ == MediaLayout::list ? details(state.asset) : QString());
    update();
}

// Used by both painting and hover, so the area that scrubs is exactly the picture that is drawn.
QRectF AssetCell::thumbRect() const {
    return layout_ == MediaLayout::list ? rowThumbRect(thumbWidth_, height()) : tileThumbRect(width());
}

int AssetCell::heightFor(int width) const {
    const QFont name = nameFont(layout_);
    if (layout_ == MediaLayout::list) {
        // Has to come out the same as the text width in paintEvent, or a snippet could wrap into a
        // different number of lines than the height allows for.
        const double textWidth = std::max(10.0, width - 8 - thumbWidth_ - 9);
        double h = lineHeight(name) + 2 + lineHeight(figureFont(10));
        if (state_.place) h += 2 + lineHeight(placeFont());
        if (state_.snippet) h += 2 + saidHeight(*state_.snippet, textWidth);
        // A row is as tall as the larger of its text and its picture, plus 8 pixels of margin.
        return static_cast<int>(std::ceil(std::max<double>(h, rowPictureHeight(thumbWidth_)) + 8));
    }
    return tileHeight(state_, width);
}

// Static, so that a tile's height can be known before a cell exists. A width of 166 leaves 160
// inside the margins and a 90 pixel picture: 3 + 90 + 5 + the name + 3, with the place and snippet
// added when present.
int AssetCell::tileHeight(const AssetCellState& state, int width) {
    const double inner = width - 6;
    double h = 3 + inner * 9 / 16 + 5 + lineHeight(nameFont(MediaLayout::thumbnails));
    if (state.place) h += 5 - 3 + lineHeight(placeFont());
    if (state.snippet) h += 5 + saidHeight(*state.snippet, inner - 4);
    return static_cast<int>(std::ceil(h + 3));
}

void AssetCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackground(p);
    const QRectF t = thumbRect();
    const double radius = layout_ == MediaLayout::list ? 5 : 6;
    // The clip rounds the picture and the badge together. It is lifted before the picked border is
    // drawn, so the border keeps its full width.
    p.save();
    p.setClipPath(roundedPath(t, radius));
    thumb_.paint(p, t);
    if (layout_ == MediaLayout::thumbnails)
        if (auto badge = durationBadge(state_.asset)) {
            const QFont f = figureFont(9.5);
            const QFontMetricsF fm(f);
            const QSizeF size(fm.horizontalAdvance(*badge) + 8, fm.height() + 3);
            const QRectF box(t.right() - 5 - size.width(), t.bottom() - 5 - size.height(), size.width(), size.height());
            p.fillPath(roundedPath(box, 3), QColor(0, 0, 0, 140));
            p.setFont(f);
            p.setPen(kBadgeText);
            p.drawText(box, Qt::AlignCenter, *badge);
        }
    p.restore();
    if (layout_ == MediaLayout::thumbnails && picked_) innerBorder(p, t, 6, 1.5, Theme::ink(0.85));

    const QColor nameColor = hot() ? Theme::text() : Theme::textDim();
    const QString name = QString::fromStdString(state_.asset.name);
    if (layout_ == MediaLayout::thumbnails) {
        const double x = 3 + 2;
        const double w = width() - 6 - 4;
        double y = t.bottom() + 5;
        const double nh = lineHeight(nameFont(layout_));
        paintElided(p, name, QRectF(x, y, w, nh), nameFont(layout_), nameColor, Qt::ElideMiddle);
        y += nh;
        // The place is cut on the left, which keeps the end of a long path readable, while the
        // name is cut in the middle, so its ending stays visible.
        if (state_.place) {
            const double ph = lineHeight(placeFont());
            paintElided(p, QString::fromStdString(*state_.place), QRectF(x, y + 5 - 3, w, ph), placeFont(),
                        Theme::textFaint(), Qt::ElideLeft);
            y += 5 - 3 + ph;
        }
        if (state_.snippet) paintSaid(p, *state_.snippet, QRectF(x, y + 5, w, saidHeight(*state_.snippet, w)));
        return;
    }
    if (picked_) innerBorder(p, QRectF(rect()), 7, 1, Theme::ink(0.18));
    const double x = t.right() + 9;
    const double w = std::max(10.0, width() - x - 4);
    // Sums the same lines and gaps that are painted below, to centre the text block in the row. A
    // line added below has to be added here and in heightFor too.
    double h = lineHeight(nameFont(layout_)) + 2 + lineHeight(figureFont(10));
    if (state_.place) h += 2 + lineHeight(placeFont());
    if (state_.snippet) h += 2 + saidHeight(*state_.snippet, w);
    // Rounded so that the text starts on a whole pixel.
    double y = std::round((height() - h) / 2);
    paintElided(p, name, QRectF(x, y, w, lineHeight(nameFont(layout_))), nameFont(layout_), nameColor,
                Qt::ElideMiddle);
    y += lineHeight(nameFont(layout_)) + 2;
    paintElided(p, kindLine(state_.asset), QRectF(x, y, w, lineHeight(figureFont(10))), figureFont(10),
                Theme::textFaint(), Qt::ElideRight);
    y += lineHeight(figureFont(10));
    if (state_.place) {
        paintElided(p, QString::fromStdString(*state_.place), QRectF(x, y + 2, w, lineHeight(placeFont())),
                    placeFont(), Theme::textFaint(), Qt::ElideLeft);
        y += 2 + lineHeight(placeFont());
    }
    if (state_.snippet) paintSaid(p, *state_.snippet, QRectF(x, y + 2, w, saidHeight(*state_.snippet, w)));
}

// Scrubs while the pointer is over the picture and stops when it moves off it. The base class
// comes last because it may start a drag, which doesn't return until the drop.
void AssetCell::mouseMoveEvent(QMouseEvent* event) {
    const QRectF t = thumbRect();
    if (t.contains(event->position()))
        thumb_.hoverAt(event->position().x() - t.x(), t.width());
    else
        thumb_.hoverEnded();
    DragArea::mouseMoveEvent(event);
}

void AssetCell::leaveEvent(QEvent* event) {
    thumb_.hoverEnded();
    LibraryCell::leaveEvent(event);
}

// A cell can be hidden while the pointer rests on it, for instance by scrolling or a rebuild, so
// the scrub is ended here as well as on leaving.
void AssetCell::hideEvent(QHideEvent* event) {
    thumb_.hoverEnded();
    LibraryCell::hideEvent(event);
}

// The base handling isn't called, so no new press is recorded and the second release of a double
// click doesn't count as another tap.
void AssetCell::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // This item alone, however many are picked.
    if (event->button() == Qt::LeftButton && model_) model_->addAtPlayhead(DragPayload::asset(state_.asset.id));
}

// Besides returning the text, this stores the payload in the editor state. The payload names this
// asset alone, while the text is also built from the selection and picked count.
QString AssetCell::dragTextNow() {
    if (!model_) return {};
    model_->state().setDragPayload(DragPayload::asset(state_.asset.id));
    return assetDragText(model_->project(), state_.asset.id, state_.picked, state_.pickedCount,
                         model_->state().mediaSelection());
}

bool AssetCell::startDrag() {
    // Ended before the drag begins, so that no scrub line or preview is left standing while the
    // drag holds the mouse.
    thumb_.hoverEnded();
    const QString text = dragTextNow();
    if (text.isEmpty()) return false;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(text);
    // The drag takes over the mime data, and Qt deletes the drag object itself once it has
    // finished.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    return true;
}

std::unique_ptr<QMenu> AssetCell::makeMenu() {
    if (!model_) return nullptr;
    // A copy of the state as it is when the menu opens. The chosen action works on this copy, so a
    // rebuild of the cells in the meantime doesn't change its target.
    AssetMenuInputs in{state_.asset, state_.offline, state_.picked, state_.pickedCount, state_.matchesSequence,
                       model_->state().mediaSelection()};
    QPointer<EditorModel> model = model_;
    return buildMenu(assetMenu(in), [model, in](MenuAction action) {
        if (!model) return;
        const Uuid id = in.asset.id;
        switch (action) {
            case MenuAction::locate: model->library().locate(id, false); break;
            case MenuAction::addToTimeline: model->addAtPlayhead(DragPayload::asset(id)); break;
            case MenuAction::matchSequence: model->matchSequence(in.asset); break;
            // The file as imported, not its playable copy.
            case MenuAction::showInFolder: showInFolder(QString::fromStdString(in.asset.path)); break;
            case MenuAction::reload: model->library().reloadMedia(reloadSet(in)); break;
            case MenuAction::deletePicked: model->deleteSelected(false); break;
            case MenuAction::remove: model->removeAssets({id}, {}); break;
            default: break;
        }
    });
}

// ---- FolderCell ------------------------------------------------------------------------------

FolderCell::FolderCell(EditorModel& model, std::string folder, MediaLayout layout, QWidget* parent)
    : LibraryCell(MediaPick::folder(folder), layout, parent), model_(&model), folder_(std::move(folder)) {}

// Must be called again when the tree changes, since the count, the missing mark and root_ are all
// stored here and not looked up while painting.
void FolderCell::setState(const MediaTree& tree, bool picked, int pickedCount) {
    picked_ = picked;
    pickedCount_ = pickedCount;
    // Read from disk at every rebuild: a folder that goes or comes back shows it.
    missing_ = folderMissing(folder_);
    count_ = tree.count(folder_);
    // Cleared first, so a folder that is no longer one of the roots loses its entry. root_ decides
    // what folderMenu offers and what Locate acts on.
    root_.reset();
    for (const MediaFolder& r : tree.roots)
        if (r.path == folder_) {
            root_ = r;
            break;
        }
    setToolTip(folderTooltip(folder_, count_, missing_));
    update();
}

int FolderCell::heightFor(int width) const {
    if (layout_ == MediaLayout::list) {
        const double h = lineHeight(nameFont(layout_)) + 2 + lineHeight(figureFont(10));
        return static_cast<int>(std::ceil(std::max<double>(h, rowPictureHeight(thumbWidth_)) + 8));
    }
    return tileHeight(width);
}

// The same sum as an asset tile with neither place nor snippet, which keeps folders and plain
// assets equally tall in the grid.
int FolderCell::tileHeight(int width) {
    const double inner = width - 6;
    return static_cast<int>(std::ceil(3 + inner * 9 / 16 + 5 + lineHeight(nameFont(MediaLayout::thumbnails)) + 3));
}

void FolderCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackground(p);
    const bool compact = layout_ == MediaLayout::list;
    const QRectF pic = compact ? rowThumbRect(thumbWidth_, height()) : tileThumbRect(width());
    const double radius = compact ? 5 : 6;
    p.fillPath(roundedPath(pic, radius), Theme::ink(0.02));
    QColor symbolColor = Theme::textDim();
    symbolColor.setAlphaF(symbolColor.alphaF() * 0.8);
    const double side = compact ? 14 : 21;
    paintSymbol(p, QStringLiteral("folder"), QRectF(pic.center().x() - side / 2, pic.center().y() - side / 2, side, side),
                symbolColor, QFont::Light);
    // Drawn after the symbol, so that the shade dims the folder and the warning stays bright on
    // top.
    if (missing_) {
        p.fillPath(roundedPath(pic, radius), QColor(0, 0, 0, 115));
        paintWarning(p, pic.center(), compact ? 13 : 18);
    }
    const QString name = QString::fromStdString(lastPathComponent(folder_));
    const QColor nameColor = hot() ? Theme::text() : Theme::textDim();
    if (!compact) {
        if (picked_) innerBorder(p, pic, 6, 1.5, Theme::ink(0.85));
        const double y = pic.bottom() + 5;
        const double nh = lineHeight(nameFont(layout_));
        double right = width() - 3 - 2;
        // A missing folder shows no count, and its name gets the whole width. Otherwise, in a tile
        // 166 wide with a count 12 wide, the count ends at 161 and the name runs from 5 to 143.
        if (!missing_) {
            // The count is never cut short; the name gives way.
            const QString count = QString::number(count_);
            const QFont f = figureFont(10);
            const double cw = std::ceil(QFontMetricsF(f).horizontalAdvance(count));
            p.setFont(f);
            p.setPen(Theme::textFaint());
            p.drawText(QRectF(right - cw, y, cw, nh), Qt::AlignRight | Qt::AlignVCenter, count);
            right -= cw + 6;
        }
        paintElided(p, name, QRectF(5, y, std::max(0.0, right - 5), nh), nameFont(layout_), nameColor, Qt::ElideMiddle);
        return;
    }
    // An unpicked row passes an alpha of 0, for which innerBorder draws nothing.
    innerBorder(p, QRectF(rect()), 7, 1, Theme::ink(picked_ ? 0.18 : 0));
    const double x = pic.right() + 9;
    const double w = std::max(10.0, width() - x - 4);
    const double h = lineHeight(nameFont(layout_)) + 2 + lineHeight(figureFont(10));
    double y = std::round((height() - h) / 2);
    paintElided(p, name, QRectF(x, y, w, lineHeight(nameFont(layout_))), nameFont(layout_), nameColor, Qt::ElideMiddle);
    y += lineHeight(nameFont(layout_)) + 2;
    paintElided(p, folderStatus(count_, missing_), QRectF(x, y, w, lineHeight(figureFont(10))), figureFont(10),
                Theme::textFaint(), Qt::ElideRight);
}

void FolderCell::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) open();
}

// The search and all three selections are cleared before the folder changes, so nothing picked in
// the old view stays selected in the new one, where a delete would still act on it.
void FolderCell::open() {
    if (!model_) return;
    if (clearSearch) clearSearch();
    model_->state().setMediaSelection({});
    model_->state().setFolderSelection({});
    model_->library().setIncomingSelection({});
    model_->state().setMediaFolder(folder_);
}

std::unique_ptr<QMenu> FolderCell::makeMenu() {
    if (!model_) return nullptr;
    // The cell can be rebuilt while its menu is open, so it is held through a QPointer. Only Open
    // needs it; the other actions use the copied folder path and root.
    QPointer<FolderCell> self = this;
    QPointer<EditorModel> model = model_;
    const std::string folder = folder_;
    const std::optional<MediaFolder> root = root_;
    return buildMenu(folderMenu(missing_, root_.has_value(), picked_, pickedCount_),
                     [self, model, folder, root](MenuAction action) {
                         if (!model) return;
                         switch (action) {
                             case MenuAction::locate:
                                 if (root) model->library().locateFolder(root->id);
                                 break;
                             case MenuAction::open:
                                 if (self) self->open();
                                 break;
                             case MenuAction::reload: model->library().reloadFolder(folder); break;
                             case MenuAction::showInFolder: showInFolder(QString::fromStdString(folder)); break;
                             case MenuAction::deletePicked: model->deleteSelected(false); break;
                             case MenuAction::remove: model->removeAssets({}, {folder}); break;
                             default: break;
                         }
                     });
}

// ---- IncomingCell ------------------------------------------------------------------------------

IncomingCell::IncomingCell(EditorModel& model, const Uuid& id, MediaLayout layout, QWidget* parent)
    : LibraryCell(MediaPick::incoming(id), layout, parent), model_(&model) {
    setToolTip(libraryText(kIncomingTooltip));
    // Advances the spinner every 80 ms, so a full turn of 8 steps takes 640 ms.
    startTimer(80);
}

int IncomingCell::heightFor(int width) const {
    if (layout_ == MediaLayout::list)
        return static_cast<int>(
            std::ceil(std::max<double>(lineHeight(nameFont(layout_)), rowPictureHeight(thumbWidth_)) + 8));
    return tileHeight(width);
}

int IncomingCell::tileHeight(int width) {
    // Writing 9.0 keeps the division from being done in integers: a width of 165 gives 89.4375
    // instead of 89, the same as in the other tiles.
    return static_cast<int>(std::ceil(3 + (width - 6) * 9.0 / 16 + 5 + lineHeight(nameFont(MediaLayout::thumbnails)) + 3));
}

void IncomingCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool row = layout_ == MediaLayout::list;
    // Unlike the other cells this one shows no hover wash; it is filled only when picked.
    p.fillPath(roundedPath(QRectF(rect()), row ? 7 : 8), picked_ ? Theme::ink(0.12) : QColor(Qt::transparent));
    const QString text = libraryText("Importing\u2026");
    if (!row) {
        const QRectF pic = tileThumbRect(width());
        const double w = pic.width();
        paintWaiting(p, pic, 6, picked_ ? 0.85 : 0.06, picked_ ? 1.5 : 1, 0.7, turn_);
        paintElided(p, text, QRectF(5, pic.bottom() + 5, w - 4, lineHeight(nameFont(layout_))), nameFont(layout_),
                    Theme::textFaint(), Qt::ElideRight);
        return;
    }
    innerBorder(p, QRectF(rect()), 7, 1, Theme::ink(picked_ ? 0.18 : 0));
    const QRectF pic = rowThumbRect(thumbWidth_, height());
    paintWaiting(p, pic, 5, 0.06, 1, 0.6, turn_);
    const double x = pic.right() + 9;
    paintElided(p, text, QRectF(x, 0, std::max(0.0, width() - x - 4), height()), nameFont(layout_), Theme::textFaint(),
                Qt::ElideRight);
}

void IncomingCell::timerEvent(QTimerEvent*) {
    // The timer runs for the cell's whole life, so a hidden cell skips the step and the repaint.
    if (!isVisible()) return;
    turn_ = (turn_ + 1) % 8;
    update();
}

std::unique_ptr<QMenu> IncomingCell::makeMenu() {
    if (!model_) return nullptr;
    // The targets are fixed when the menu opens, so the number in the title and the imports that
    // get cancelled stay the same even if the selection changes.
    const auto targets = incomingTargets(model_->library().incomingSelection(), pick_.id());
    QPointer<EditorModel> model = model_;
    // There is only one entry, so the callback has no need to look at the action.
    return buildMenu({{cancelTitle(targets.size()), MenuAction::cancelIncoming}}, [model, targets](MenuAction) {
        if (model) model->library().cancelIncoming(targets);
    });
}

// ---- AddButton ---------------------------------------------------------------------------------

AddButton::AddButton(EditorModel* model, QString symbol, DragPayload payload, QString help, QWidget* parent)
    : DragArea(parent), model_(model), symbol_(std::move(symbol)), payload_(payload) {
    setFixedSize(26, 26);
    setToolTip(libraryText(help.toUtf8().constData()));
    new MagicAnchor(payload.kind == DragPayload::Kind::text ? QStringLiteral("addText") : QStringLiteral("addSolid"),
                    this);
}

// The payload goes into the editor state as well as into the text; without a model only the text
// is made.
QString AddButton::dragTextNow() {
    if (model_) model_->state().setDragPayload(payload_);
    return dragText(payload_);
}

void AddButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(QRectF(rect()), 7), hoverWash(hoverLevel()));
    const double g = 12 * 1.15;
    Glyph::paint(p, symbol_, QRectF((width() - g) / 2, (height() - g) / 2, g, g),
                 mixColor(Theme::textDim(), Theme::text(), hoverLevel()), QFont::Medium);
}

// Qt deletes the drag after it finishes, along with the mime data it was given. The text is made
// at this moment, so the stored payload belongs to this drag.
bool AddButton::startDrag() {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(dragTextNow());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    return true;
}

// A plain click adds the item at the playhead; DragArea doesn't call this once a drag has begun.
void AddButton::tapped() {
    if (model_) model_->addAtPlayhead(payload_);
}

// ---- Spinner ---------------------------------------------------------------------------------------

Spinner::Spinner(double scale, QWidget* parent) : QWidget(parent), scale_(scale) {
    setFixedSize(14, 14);
    // Clicks pass through to the widget beneath, so the spinner never blocks what it lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Draws eight spokes 45 degrees apart, fading from full strength to 20%. `turn` is expected to be
// 0 to 7.
void Spinner::paintSpinner(QPainter& p, const QRectF& box, int turn, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    const double r = std::min(box.width(), box.height()) / 2;
    for (int i = 0; i < 8; ++i) {
        const double angle = (i * 45.0) * M_PI / 180;
        QColor spoke = color;
        // Adding 8 keeps the remainder from being negative. For turn 3, spoke 2 gets 7 and so full
        // alpha, while spoke 3 gets 0 and so 0.2; as turn rises, the brightest spoke moves
        // clockwise.
        spoke.setAlphaF(color.alphaF() * (0.2 + 0.8 * ((i - turn + 8) % 8) / 7.0));
        p.setPen(QPen(spoke, std::max(1.0, r * 0.22), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() + std::cos(angle) * r * 0.45, c.y() + std::sin(angle) * r * 0.45),
                   QPointF(c.x() + std::cos(angle) * r, c.y() + std::sin(angle) * r));
    }
    p.restore();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double side = 20 * scale_;
    paintSpinner(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side), turn_, Theme::textDim());
}

void Spinner::showEvent(QShowEvent*) {
    // An id of 0 means that no timer runs, so a second show event doesn't start another one.
    if (!timer_) timer_ = startTimer(80);
}

// Stops the timer, so a hidden spinner causes no wake-ups. The id has to go back to 0, or the next
// showEvent would not start it again.
void Spinner::hideEvent(QHideEvent*) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void Spinner::timerEvent(QTimerEvent*) {
    turn_ = (turn_ + 1) % 8;
    update();
}

}  // namespace qf::library
