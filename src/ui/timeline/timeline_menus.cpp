// The timeline's context menus: one built afresh for what lies under the
// pointer (a caption block or the caption lane, a clip, or empty space on a
// lane). Every item runs one editor-model command; enabled and marked states
// are worked out once, when the menu is built.

#include "ui/timeline/timeline_menus.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "model/caption_targets.h"
#include "model/project.h"
#include "render/composition/caption_layout.h"
#include "speech/transcripts.h"
#include "ui/timeline/action_item.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

namespace timeline {

// Content heights are view heights less the ruler plus the scroll. With the lane at content y 100
// and a scroll of 40, the lane takes view heights from kRulerHeight + 60 up to, but not including,
// kRulerHeight + 90.
bool inCaptionLane(double viewY, const std::optional<double>& captionY, double scrollY) {
    // Tested before the arithmetic: a lane scrolled partly beneath the ruler would otherwise
    // answer to points on the ruler.
    if (!captionY || viewY < kRulerHeight) return false;
    const double y = viewY - kRulerHeight + scrollY;
    return *captionY <= y && y < *captionY + kCaptionLaneHeight;
}

// The minimum applies before the reach is added, so the narrowest target is 6 wide. At a pps of
// 100, a caption lasting 0.01 measures 1, is raised to 2 and gets 2 more on each side.
QRectF captionBlockRect(const CaptionBlock& block, double captionY, const ViewGeometry& view) {
    const double width = std::max((block.end - block.start) * view.pps, 2.0);
    return QRectF(view.x(block.start) - kCaptionBlockReach, view.viewY(captionY), width + 2 * kCaptionBlockReach,
                  kCaptionLaneHeight);
}

std::optional<std::size_t> captionBlockAt(const QPointF& point, const std::vector<CaptionBlock>& blocks,
                                          double captionY, const ViewGeometry& view) {
    // Walks backwards so that the later block is met first. The index is tested before it is
    // decremented, so an empty list ends at once and the unsigned value never wraps inside the
    // body.
    for (std::size_t i = blocks.size(); i-- > 0;)
        if (captionBlockRect(blocks[i], captionY, view).contains(point)) return i;
    return std::nullopt;
}

// The set folds linked clips together: a picture, its linked sound and one unlinked clip, all
// selected, give 2. Selected ids that name no clip of the project add nothing, as the walk is over
// the clips.
int linkGroupCount(const Project& project, const std::set<Uuid>& selection) {
    std::set<Uuid> groups;
    for (const Clip& c : project.clips)
        if (selection.contains(c.id)) groups.insert(c.linkID.value_or(c.id));
    return static_cast<int>(groups.size());
}

int pictureClipCount(const Project& project, const std::set<Uuid>& selection) {
    return static_cast<int>(std::count_if(project.clips.begin(), project.clips.end(), [&selection](const Clip& c) {
        return selection.contains(c.id) && c.kind != ClipKind::audio;
    }));
}

QString pasteTitle(const QString& base, int count) {
    if (count < 2) return base;
    return base + QStringLiteral(" to ") + QString::number(count) + QStringLiteral(" Clips");
}

// A speed is stored as a factor, so its percentage may not come out exact: 0.996 gives 99.6 and
// still marks 100. The offered speeds lie at least 25 apart, so no two items can be marked
// together.
bool speedMarked(double speed, int percent) { return std::abs(speed * 100 - percent) < 0.5; }

std::optional<Clip> previousNeighbour(const Project& project, const Clip& clip) {
    return project.previousTouching(clip);
}

std::optional<Clip> nextNeighbour(const Project& project, const Clip& clip) { return project.nextTouching(clip); }

}  // namespace timeline

namespace {

// A menu whose items keep the enabled states they are given.
QMenu* newMenu(QWidget* parent, const QString& title = {}) {
    auto* menu = new QMenu(title, parent);
    // By default Qt merges neighbouring separators and hides those at either end of a menu; here
    // they stay where they were added.
    menu->setSeparatorsCollapsible(false);
    return menu;
}

// The handler runs long after the function that built the menu has returned. Callers therefore
// capture ids and copies, with a QPointer to the model that each handler tests first, and no
// reference to a clip or a local.
void addItem(QMenu* menu, const QString& title, bool enabled, std::function<void()> handler, bool checked = false) {
    menu->addAction(new ActionItem(title, enabled, checked, std::move(handler), menu));
}

// A submenu of the transitions into `d`, with the one it has marked.
void addTransitionMenu(QMenu* menu, const QString& title, const Clip& d, QPointer<EditorModel> model) {
    // The title is shown as given.
    QMenu* sub = newMenu(menu, title);
    sub->menuAction()->setText(title);
    addItem(sub, QStringLiteral("None"), true, [model, id = d.id] {
        if (model) model->setTransition(id, std::nullopt);
    }, !d.transitionIn.has_value());
    sub->addSeparator();
    // Choosing another kind keeps the length already set: a dissolve of 1.2 becomes a wipe of 1.2.
    // A clip without a transition starts at 0.5.
    const double duration = d.transitionIn ? d.transitionIn->duration : 0.5;
    for (const auto& [kind, name] : timeline::kMenuTransitions) {
        const bool marked = d.transitionIn && d.transitionIn->kind == kind;
        // The id and kind are copied into the handler, because the clip may be a temporary of the
        // caller and the kind is only a loop binding.
        addItem(sub, QString::fromUtf8(name), true, [model, id = d.id, kind = kind, duration] {
            if (model) model->setTransition(id, Transition{kind, duration});
        }, marked);
    }
    // addMenu() does not take ownership; the submenu is deleted with the menu because newMenu()
    // made it a child.
    menu->addMenu(sub);
}

// The items for a single block appear only when the point hits one; the two items for the whole
// lane are added either way.
void buildCaptionMenu(QMenu* menu, EditorModel& m, const QPointF& p, double captionY, const timeline::ViewGeometry& g) {
    QPointer<EditorModel> model(&m);
    const std::vector<CaptionBlock> blocks = m.captionBlocks();
    if (const auto at = timeline::captionBlockAt(p, blocks, captionY, g)) {
        const CaptionBlock block = blocks[*at];
        const std::string key = block.id();
        // A block outside the selection becomes the selection, while one inside it leaves the
        // others selected, so deleting can act on several. This has to come before the delete
        // item, whose title depends on the size of the selection.
        if (!m.state().captionSelection().contains(key)) m.selectCaptions({key});
        addItem(menu, QStringLiteral("Edit Caption"), true, [model, block, key] {
            if (!model) return;
            // The playhead goes to the middle of the caption, 5 for a block from 4 to 6, so that
            // it stands inside the caption being edited.
            model->transport().seek((block.start + block.end) / 2);
            model->state().setCaptionEditRequest(key);
        });
        addItem(menu,
                m.state().captionSelection().size() < 2 ? QStringLiteral("Delete Caption")
                                                        : QStringLiteral("Delete Captions"),
                true, [model] {
                    if (model) model->deleteSelectedCaptions();
                });
        // Works on the one clip the block belongs to, whatever else is selected.
        addItem(menu, QStringLiteral("Remove Captions from Clip"), true, [model, clip = block.clipID] {
            if (!model) return;
            // Nothing to turn off leaves the project as it is.
            if (captionTargets(model->project(), {clip}).empty()) return;
            model->removeCaptions(std::set<Uuid>{clip});
        });
        menu->addSeparator();
    }
    // A project without a caption track counts as not hidden. The handler keeps this value, so it
    // does what the title promised even if the state changes while the menu is open.
    const bool hidden = m.project().captions && m.project().captions->hidden;
    addItem(menu, hidden ? QStringLiteral("Show Captions") : QStringLiteral("Hide Captions"), true, [model, hidden] {
        if (model) model->setCaptionsHidden(!hidden);
    });
    addItem(menu, QStringLiteral("Delete Caption Track"), true, [model] {
        if (!model) return;
        // Emptied along with the track, so the selection does not go on naming captions that are
        // gone.
        model->state().setCaptionSelection({});
        model->removeCaptionTrack();
    });
}

void buildClipMenu(QMenu* menu, EditorModel& m, const Clip& c) {
    QPointer<EditorModel> model(&m);
    // Most commands below take no clip and act on the selection, so it must hold the clicked clip
    // before any enabled state or count is worked out. An unselected clip is selected together
    // with its linked clips; a selected one leaves the selection alone.
    if (!m.state().selection().contains(c.id)) m.state().setSelection(m.project().linked({c.id}));
    const Project& project = m.project();
    const double playhead = m.transport().playhead();
    const double end = c.start + c.duration;
    const bool frozen = c.freeze.value_or(false);

    // Both ends are excluded, since a cut there would leave an empty piece: for a clip from 2 to
    // 5, a playhead at 3 enables the item, and 2 or 5 does not.
    addItem(menu, QStringLiteral("Split at Playhead"), c.start < playhead && playhead < end, [model] {
        if (model) model->splitAtPlayhead();
    });
    addItem(menu, QStringLiteral("Detach Audio"), m.selectionIsLinked(), [model] {
        if (model) model->detachAudio();
    });
    addItem(menu, QStringLiteral("Reveal in Media"), project.asset(c.assetID).has_value(), [model, id = c.id] {
        if (model) model->revealInMedia(id);
    });
    if (usesSource(c.kind)) {
        // Unlike the split, the start counts here, as the clip shows a frame there; the end does
        // not, as the clip is already over.
        const bool freezable = c.kind == ClipKind::video && !frozen && c.start <= playhead && playhead < end;
        addItem(menu, QStringLiteral("Freeze Frame at Playhead"), freezable, [model] {
            if (model) model->freezeFrame(2);
        });
        addItem(menu, c.isReversed() ? QStringLiteral("Play Forwards") : QStringLiteral("Reverse"), !frozen, [model] {
            if (model) model->reverseSelection();
        });
    }
    if (c.playsSource()) {
        QMenu* speeds = newMenu(menu, ActionItem::localized(QStringLiteral("Speed")));
        for (const int v : timeline::kMenuSpeeds)
            addItem(speeds, QString::number(v) + QStringLiteral("%"), true, [model, v] {
                // The divisor is a double on purpose: 25 / 100 in integers would be 0 instead of
                // 0.25.
                if (model) model->setSpeed(v / 100.0);
            }, timeline::speedMarked(c.speed, v));
        menu->addMenu(speeds);
    }
    if (c.kind == ClipKind::audio) {
        addItem(menu, QStringLiteral("Even Out Levels"), true, [model] {
            if (model) model->evenOutLevels();
        });
    } else {
        if (timeline::previousNeighbour(project, c)) addTransitionMenu(menu, QStringLiteral("Transition In"), c, model);
        // A transition is stored on the clip it leads into, so the way out of this clip is the
        // next clip's transitionIn. With no touching neighbour there is nothing to blend with and
        // no submenu.
        if (const auto next = timeline::nextNeighbour(project, c))
            addTransitionMenu(menu, QStringLiteral("Transition Out"), *next, model);
    }
    // Judged for the whole selection, as settled at the top of this function. A selection with no
    // caption targets gets neither item.
    if (!captionTargets(project, m.state().selection()).empty()) {
        if (m.hasCaptions(m.state().selection()))
            addItem(menu, QStringLiteral("Remove Captions"), true, [model] {
                if (model) model->removeCaptions();
            });
        else
            // Transcribing needs the speech recogniser of this computer.
            addItem(menu, QStringLiteral("Add Captions"), Transcripts::available(), [model] {
                if (model) model->addCaptions();
            });
    }
    if (c.fadeIn > 0 || c.fadeOut > 0)
        addItem(menu, QStringLiteral("Remove Fades"), true, [model] {
            if (model) model->removeFades();
        });
    menu->addSeparator();
    addItem(menu, QStringLiteral("Copy Properties"), m.canCopyProperties(), [model] {
        // Asked again when the item runs, because the selection or project may have changed while
        // the menu was open.
        if (model && model->canCopyProperties()) model->copyProperties();
    });
    // Counts link groups, so two pictures selected with their linked sound read "Paste Properties
    // to 2 Clips", not 4.
    addItem(menu,
            timeline::pasteTitle(QStringLiteral("Paste Properties"),
                                 timeline::linkGroupCount(project, m.state().selection())),
            m.canPasteProperties(), [model] {
                if (model) model->pasteProperties();
            });
    if (c.kind != ClipKind::audio) {
        addItem(menu, QStringLiteral("Copy Grade"), m.canCopyGrade(), [model] {
            if (model) model->copyGrade();
        });
        // A grade concerns pictures only, so sound clips are left out of the count, linked or not.
        addItem(menu,
                timeline::pasteTitle(QStringLiteral("Paste Grade"),
                                     timeline::pictureClipCount(project, m.state().selection())),
                m.canPasteGrade(), [model] {
                    if (model) model->pasteGrade();
                });
        const auto asset = c.assetID ? project.asset(c.assetID) : std::nullopt;
        if (c.kind == ClipKind::video && asset) {
            menu->addSeparator();
            // The asset is copied into the handler, since the local optional is gone by the time
            // the item runs.
            addItem(menu, QStringLiteral("Match Sequence to Clip"), !m.sequenceMatches(*asset), [model, a = *asset] {
                if (model) model->matchSequence(a);
            });
        }
    }
    menu->addSeparator();
    addItem(menu, QStringLiteral("Delete"), true, [model] {
        if (model) model->deleteSelection(false);
    });
    addItem(menu, QStringLiteral("Ripple Delete"), true, [model] {
        if (model) model->deleteSelection(true);
    });
}

void buildEmptyMenu(QMenu* menu, EditorModel& m, const timeline::Lane& lane, double t) {
    QPointer<EditorModel> model(&m);
    const Project& project = m.project();
    // The track is tested as well as the kind, because the code below reads through lane.track
    // whenever this holds.
    const bool onTrack = lane.kind == timeline::Lane::Kind::track && lane.track;
    if (onTrack && !lane.track->locked) {
        const Uuid track = lane.track->id;
        // The clicked time is kept, so the command looks for the gap under the click and not at
        // the playhead.
        addItem(menu, QStringLiteral("Delete Gap"), project.gap(track, t).has_value(), [model, track, t] {
            if (model) model->deleteGap(track, t);
        });
        addItem(menu, QStringLiteral("Close All Gaps on Track"), true, [model, track] {
            if (model) model->closeAllGaps(std::vector<Uuid>{track});
        });
        menu->addSeparator();
    }
    addItem(menu, QStringLiteral("Add Video Track"), true, [model] {
        if (model) model->addTrack(TrackKind::video);
    });
    addItem(menu, QStringLiteral("Add Audio Track"), true, [model] {
        if (model) model->addTrack(TrackKind::audio);
    });
    if (onTrack) {
        const bool video = lane.track->kind == TrackKind::video;
        const std::size_t ofKind = video ? project.videoTracks.size() : project.audioTracks.size();
        // The last track of a kind cannot be deleted: with two video tracks and one audio track,
        // the item shows on either video lane but not on the audio lane.
        if (ofKind >= 2) {
            menu->addSeparator();
            addItem(menu, QStringLiteral("Delete Track"), true, [model, track = lane.track->id] {
                if (model) model->removeTrack(track);
            });
        }
    }
}

}  // namespace

// Building a menu can already change the selection, so call this only when the menu is about to be
// shown. The result is a child of the canvas, and the caller decides when it closes.
QMenu* TimelineCanvas::menu(const QPointF& p) {
    QMenu* out = newMenu(this);
    const timeline::ViewGeometry g = geometry();
    // The caption lane is asked first, then clips, and what remains counts as empty space. A true
    // answer also means captionY holds a value, which the next line relies on.
    if (timeline::inCaptionLane(p.y(), layout_.captionY, g.scrollY)) {
        buildCaptionMenu(out, model_, p, *layout_.captionY, g);
    } else if (const auto h = hit(p)) {
        buildClipMenu(out, model_, h->clip);
    } else {
        buildEmptyMenu(out, model_, lane(p.y()), time(p.x()));
    }
    return out;
}

void TimelineCanvas::contextMenuEvent(QContextMenuEvent* event) {
    // The menu takes the pointer, so the release of a gesture still running
    // would never come here: the gesture ends first, where it was last seen,
    // rather than staying drawn over a project it never reaches.
    if (drag.kind != Drag::Kind::none) endDrag(lastDragPoint, event->modifiers());
    QMenu* shown = menu(event->pos());
    // popup() returns at once, so the menu has to outlive this function; it deletes itself when it
    // closes.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
    event->accept();
}

}  // namespace qf
