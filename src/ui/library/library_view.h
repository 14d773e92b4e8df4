#pragma once

// The media library panel: the header (MEDIA or the open folder's title, the
// import spinner, Add Text, Add Solid, Import), and a scrolling column with
// the missing-folder notice, the search field and the folders, media items
// and files being received of the open folder or the search, as a grid of
// tiles or a list of rows. All of its state but the search text, its size and
// the drop hover lives in the editor model; it rebuilds from the model, the
// media store, the transcript store and the scene-keyword store.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "ui/look/controls.h"
#include "ui/look/rebuild_pace.h"
#include "editor/editor_model.h"
#include "ui/library/library_cells.h"
#include "ui/library/library_logic.h"

class QLabel;
class QLineEdit;

class QMimeData;
class QScrollArea;

namespace qf {
class SceneTagStore;
class Transcripts;
}  // namespace qf

namespace qf::library {

// The dropped files' paths, handed to `done` on the main queue (an empty list too).
void loadURLs(const QMimeData& data, QObject* context, std::function<void(QStringList)> done);

// The search field: symbol, text and clear button on a rounded well.
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    void setPrompt(const QString& prompt);
    QString prompt() const;
    QLineEdit* lineEdit() const { return edit_; }
    QWidget* clearButton() const { return clear_; }
    // "text.bubble" while the text asks for spoken words, else "magnifyingglass".
    QString symbol() const;
    QSize sizeHint() const override { return {200, 26}; }

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    QLineEdit* edit_;
    QWidget* clear_;
};

// The header inside a folder: the back button and the folder's name.
class MediaTitle : public QWidget {
    Q_OBJECT
public:
    explicit MediaTitle(QWidget* parent = nullptr);
    void setFolder(EditorModel* model, const MediaTree& tree, const std::string& folder);
    QWidget* backButton() const { return back_; }
    QLabel* nameLabel() const { return name_; }
    // What the back button does: every pick cleared, then one folder up.
    void goBack();

private:
    QPointer<EditorModel> model_;
    std::optional<std::string> parent_;
    QWidget* back_;
    QLabel* name_;
};

// The notice of a linked folder that can't be found, with "Locate…".
class MissingFolder : public QWidget {
    Q_OBJECT
public:
    explicit MissingFolder(QWidget* parent = nullptr);
    void setFolder(EditorModel* model, const MediaFolder& folder);
    QString text() const { return text_; }
    void locate();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF buttonRect() const;
    QPointer<EditorModel> model_;
    MediaFolder folder_;
    QString text_;
};

class LibraryContent;
class DropHighlight;

class LibraryView : public QWidget {
    Q_OBJECT
public:
    explicit LibraryView(QWidget* parent = nullptr);
    ~LibraryView() override;
    // The tab shown; the shared stores when none are given.
    void setModel(EditorModel* model, Transcripts* transcripts = nullptr, SceneTagStore* scenes = nullptr);
    EditorModel* model() const { return model_; }
    // The panel as made anew: no search, the stored layout, no drop hover.
    void startAfresh();

    QString search() const { return search_; }
    void setSearch(const QString& text);
    MediaLayout layout() const { return layout_; }
    void setLayout(MediaLayout layout);
    bool dropTargeted() const { return dropTargeted_; }

    // What is on screen, for the window and for tests. The list makes a row
    // for every entry; the grid makes only the tiles in and near the visible
    // part, so `cells()` holds those (in display order) and `cell()` is none
    // for an entry scrolled far away.
    const std::vector<MediaPick>& order() const { return order_; }
    std::vector<LibraryCell*> cells() const;
    LibraryCell* cell(const MediaPick& pick) const;
    // Where the entry's cell lies in the scrolling column, made or not.
    std::optional<QRect> cellFrame(const MediaPick& pick) const;
    SearchField* searchField() const { return searchField_; }
    MediaTitle* mediaTitle() const { return title_; }
    MissingFolder* missingFolder() const { return missing_; }
    QLabel* headerLabel() const { return headerLabel_; }
    QLabel* messageLabel() const { return message_; }
    Spinner* spinner() const { return spinner_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* dropHighlight() const;
    // The panel menu (Add Text, Add Solid, Import Media…, View as).
    std::unique_ptr<QMenu> panelMenu();
    // A click on empty space: every pick cleared.
    void clearPicks();
    // Rebuilds at once (the panel otherwise rebuilds on the next turn of the loop).
    void rebuildNow();

signals:
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent*) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the cells in `layout` without storing it.
    void showLayout(MediaLayout layout);
    void scheduleRebuild();
    void dropCells();
    void rebuild();
    void relayout();
    void showVisibleCells();
    void reveal();
    void setDropTargeted(bool on);
    SearchSources sources();
    // One entry of the display order and what its cell shows.
    struct Entry {
        MediaPick pick;
        AssetCellState asset;  // an item's
        bool picked = false;   // a folder's or a received file's
    };
    LibraryCell* cellFor(const Entry& entry);
    void applyState(LibraryCell* cell, const Entry& entry);
    int tileHeight(const Entry& entry, int width) const;

    QPointer<EditorModel> model_;
    Transcripts* transcripts_ = nullptr;
    SceneTagStore* scenes_ = nullptr;
    std::vector<QMetaObject::Connection> watch_;
    QString search_;
    MediaLayout layout_ = MediaLayout::thumbnails;
    bool dropTargeted_ = false;
    bool rebuildQueued_ = false;
    bool relayoutQueued_ = false;
    // While the tab imports, the panel rebuilds a few times a second, not once per file.
    RebuildPace pace_{this, [this] { rebuild(); }};

    QWidget* header_ = nullptr;
    QLabel* headerLabel_ = nullptr;
    MediaTitle* title_ = nullptr;
    Spinner* spinner_ = nullptr;
    AddButton* addText_ = nullptr;
    AddButton* addSolid_ = nullptr;
    IconButton* import_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    LibraryContent* content_ = nullptr;
    MissingFolder* missing_ = nullptr;
    SearchField* searchField_ = nullptr;
    QLabel* message_ = nullptr;
    DropHighlight* highlight_ = nullptr;

    std::vector<MediaPick> order_;
    std::vector<Entry> entries_;
    // The entries' places, from the last layout, and the grid's column count.
    std::vector<QRectF> frames_;
    int columns_ = 1;
    std::optional<MediaTree> tree_;
    int picks_ = 0;
    // The grid's made tiles take the entries' state afresh after a rebuild.
    bool restateTiles_ = false;
    std::vector<LibraryCell*> shownCells_;
    std::map<std::pair<int, std::string>, LibraryCell*> cells_;
    bool emptyLibrary_ = false;
    bool messageShown_ = false;
};

}  // namespace qf::library
