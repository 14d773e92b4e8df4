#pragma once

// The inspector panel: a fixed header (icon, title, the add-effect and
// clip-properties buttons) over a scrolling column of sections for what is
// selected on the tab's page. It rebuilds from the editor model after each
// change it publishes, never in the middle of a row's drag.

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "editor/editor_model.h"
#include "ui/inspector/inspector_controls.h"
#include "ui/inspector/inspector_edits.h"
#include "ui/look/rebuild_pace.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace qf {
class LookLibrary;
class Transcripts;
}

namespace qf::inspector {

class HeaderIcon;
class LutLoader;

class InspectorView : public QWidget {
    Q_OBJECT
public:
    explicit InspectorView(QWidget* parent = nullptr);
    ~InspectorView() override;
    // The tab the panel shows; the shared transcript store when none is given.
    void setModel(EditorModel* model, Transcripts* transcripts = nullptr);
    EditorModel* model() const { return model_; }
    InspectorEdits* edits() const { return edits_.get(); }

    // What is on screen, for the window and for tests.
    QString titleText() const;
    QString symbol() const;
    std::vector<InspectorSection*> sections() const;
    InspectorSection* section(const QString& title) const;
    EntryMenuButton* addEffectButton() const { return addEffect_; }
    EntryMenuButton* propertiesButton() const { return properties_; }
    // Rebuilds at once (the panel otherwise rebuilds on the next turn of the loop).
    void rebuildNow();
    // Scrolls the section with this title to the top, once the column is built.
    void reveal(const QString& title);
    QScrollArea* scrollArea() const { return scroll_; }
    // The look library the Look menu lists (the shared one when none is set).
    void setLookLibrary(LookLibrary* library) { looks_ = library; }
    LutLoader* lutLoader() const { return luts_; }
    static constexpr int kHeaderHeight = 44;

signals:
    void rebuilt();

private:
    void scheduleRebuild();
    // A caption's or a title's words are being typed: the panel holds still meanwhile.
    bool captionTyping() const;
    void rebuild();
    void buildHeader(const std::vector<Clip>& clips, bool captions, EditorPage page);
    void buildColumn(const std::vector<Clip>& clips, bool captions, EditorPage page);
    void addHint(const QString& symbol, const QString& text);
    InspectorSection* addSection(const QString& title, bool collapsedByDefault, const QString& key = {});
    // `commits`: the end of an edit commits it (rows of titles settle by themselves instead).
    ParamRow* addRow(InspectorSection* section, ParamRow::Setup setup, bool commits = true);
    // The row's editing callback: counts open edits, commits when one ends.
    std::function<void(bool)> editing(std::function<void(bool)> also = {}, bool commits = true);

    void captionSections();
    void sequenceSections();
    void colorSection(const std::vector<Clip>& clips);
    // The colour section's mask block for one video clip: smart or shape mask.
    void smartMaskRows(InspectorSection* section, const Clip& clip);
    void effectSections(const std::vector<Clip>& clips, EditorPage page);
    void cutSections(const std::vector<Clip>& clips, EditorPage page);
    void textSections(const Clip& clip);
    void solidSection(const Clip& clip);
    void playbackSection(const std::vector<Clip>& clips, const ClipGroups& g);
    void transformSection(const std::vector<Clip>& clips);
    void textTransformSection(const Clip& clip);
    // The zoom move's graph under the Scale row, for the first zoomed clip.
    void zoomGraph(InspectorSection* section, const std::vector<Clip>& clips);
    // The pan move's graph under the X or Y row, for the first clip panned on that axis.
    void panGraph(InspectorSection* section, const std::vector<Clip>& clips, bool isX);
    // What the move graphs share: their editing bracket and the preview of a dragged time.
    std::function<void(bool)> moveGraphEditing();
    std::function<void(double)> movePreview(double clipStart);
    void transitionSection(const std::vector<Clip>& clips);
    void fadeSection(const QString& title, const std::vector<Clip>& clips);
    void voiceIsolationSection(const std::vector<Clip>& audio);

    QPointer<EditorModel> model_;
    Transcripts* transcripts_ = nullptr;
    LookLibrary* looks_ = nullptr;
    LutLoader* luts_ = nullptr;
    std::unique_ptr<InspectorEdits> edits_;
    std::vector<QMetaObject::Connection> watch_;
    HeaderIcon* icon_ = nullptr;
    OneLineLabel* title_ = nullptr;
    EntryMenuButton* addEffect_ = nullptr;
    EntryMenuButton* properties_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    std::optional<QString> reveal_;
    std::optional<QString> sizeError_;
    int editingDepth_ = 0;
    bool rebuildPending_ = false;
    bool rebuildQueued_ = false;
    // The rebuild that falls due once the pace allows: while the tab imports,
    // a few times a second rather than once per file.
    void rebuildWhenFree();
    RebuildPace pace_{this, [this] { rebuildWhenFree(); }};
};

}  // namespace qf::inspector
