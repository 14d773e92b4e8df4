#pragma once

// The export page of an editor window, shown in place of the editing area
// while the editor's page is export: the presets list on the left, the
// summary with the export preview in the middle, and on the right the
// settings form, the list of queued exports and the Export button. Made
// afresh each time the page opens; the tab's last choices come back from
// `EditorState::exportDraft`, the file name and folder from the project's
// last export.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "editor/editor_state.h"
#include "model/project.h"
#include "ui/look/controls.h"
#include "export/export_settings.h"

class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace qf {

class EditorModel;
class ExportList;
class PreviewPlayer;
class PreviewPlayerBox;
class SheetMenu;

// One row of the presets list: badge, title, and, while on, its size choices.
class PresetRow : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 42;
    static constexpr double kChipHeight = 24;

    PresetRow(QString title, QImage icon, std::vector<ExportPreset> sizes, std::function<void()> choose,
              std::function<void(ExportPreset)> chooseSize, QWidget* parent = nullptr);

    // Whether the row holds the preset in force, and which one.
    void setState(bool on, std::optional<ExportPreset> picked);
    bool on() const { return on_; }
    QString title() const { return title_; }
    // The size choices' rectangles while shown (empty otherwise).
    std::vector<QRectF> chipRects() const;
    const std::vector<ExportPreset>& sizes() const { return sizes_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool showsSizes() const { return on_ && !sizes_.empty(); }

    QString title_;
    QImage icon_;
    std::vector<ExportPreset> sizes_;
    std::function<void()> choose_;
    std::function<void(ExportPreset)> chooseSize_;
    bool on_ = false;
    std::optional<ExportPreset> picked_;
};

// The Location field: the folder's path (home as "~"), cut at its start when
// long, and a folder symbol; a click asks for another folder.
class FolderButton : public HoverArea {
    Q_OBJECT
public:
    FolderButton(QString folder, double height, std::function<void()> action, QWidget* parent = nullptr);
    void setFolder(const QString& folder);
    // The path as shown before cutting: the home folder as "~".
    QString shownPath() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString folder_;
    std::function<void()> action_;
};

class ExportSheet : public QWidget {
    Q_OBJECT
public:
    explicit ExportSheet(EditorModel& model, QWidget* parent = nullptr);
    ~ExportSheet() override;

    // ---- state --------------------------------------------------------------------------
    const ExportSettings& settings() const { return settings_; }
    // Every change writes the tab's draft (with the preset chosen at the time).
    void setSettings(const ExportSettings& settings);
    std::optional<ExportPreset> chosen() const { return chosen_; }
    // The preset in force: the chosen one while the settings still match it.
    std::optional<ExportPreset> preset() const;
    // Makes a preset (or custom, for none) the current choice.
    void apply(std::optional<ExportPreset> preset);
    QString name() const;
    void setName(const QString& name);
    QString folder() const { return folder_; }
    void setFolder(const QString& folder);
    const std::optional<QString>& failure() const { return failure_; }
    bool fcpxmlEnabled() const { return fcpxmlEnabled_; }
    PreviewPlayer& player() { return *player_; }

    // ---- actions ------------------------------------------------------------------------
    // Fills the state from the project and the tab's draft (done when first shown).
    void setUp();
    // The Export button.
    void start();
    // Asks for the destination folder.
    void chooseFolder();

    // The folder chooser: the chosen folder, or none when cancelled. A
    // folder dialog by default.
    std::function<std::optional<QString>(const QString& start)> pickFolder;
    // The process's arguments, read by the set-up (--export-vertical, --play-export-preview).
    QStringList arguments;

    // ---- parts, for the window and for tests ---------------------------------------------
    // A form row by its label ("Filename", "Format" …); null when not made.
    QWidget* formRow(const QString& label) const;
    // Whether a form row is shown in the form.
    bool showsRow(const QString& label) const;
    SheetMenu* menu(const QString& label) const;
    QLineEdit* nameField() const { return nameEdit_; }
    QLabel* extensionLabel() const { return extension_; }
    FolderButton* folderButton() const { return folderButton_; }
    PillButton* exportButton() const { return exportButton_; }
    QLabel* failureLabel() const { return failureLabel_; }
    QLabel* fcpxmlNote() const { return note_; }
    const std::vector<PresetRow*>& presetRows() const { return presetRows_; }
    PreviewPlayerBox* previewBox() const;
    QWidget* summaryColumn() const;
    QWidget* xmlBox() const;
    ExportList* exportList() const { return list_; }
    // The upscale badge's text while shown, else empty.
    QString upscaleBadge() const;
    // The facts under the preview as shown ("1920 × 1080", "30 fps", "~95 MB").
    QStringList statTexts() const;
    // What a ProRes export's frames were measured to take, in bits per pixel
    // and frame (the last measure, also while a newer one runs); none before
    // the first. Whether a measure is waiting or running.
    std::optional<double> proResSample() const { return proResSample_; }
    bool measuringProRes() const;

    // How long the settings and the project must stay as they are before a
    // ProRes export's frames are measured again.
    static constexpr int kSampleDelayMs = 400;

signals:
    void settingsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    class MiddleColumn;
    class Summary;
    class NameField;

    QWidget* makePresetColumn();
    QWidget* makeSettingsColumn();
    QWidget* makeForm();
    QWidget* row(const QString& label, QWidget* content);
    void refresh();
    void restyle();
    void fillMenus();
    void reloadPreview(const Project& project);
    // Measures a ProRes export's frames again when what they show changed.
    void followProResSample();
    void measureProRes();

    EditorModel& model_;
    std::optional<QString> failure_;
    ExportSettings settings_;
    std::optional<ExportPreset> chosen_;
    QString folder_;
    PreviewPlayer* player_;
    bool fcpxmlEnabled_ = false;
    bool setUpDone_ = false;
    bool restyling_ = false;

    std::vector<PresetRow*> presetRows_;
    std::vector<std::pair<QString, QWidget*>> rows_;
    std::vector<std::pair<QString, SheetMenu*>> menus_;
    NameField* nameBox_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* extension_ = nullptr;
    FolderButton* folderButton_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* failureLabel_ = nullptr;
    PillButton* exportButton_ = nullptr;
    ExportList* list_ = nullptr;
    MiddleColumn* middle_ = nullptr;

    // What a ProRes measure was taken of: the exported project at its size and framing.
    struct SampleKey {
        Project output;
        QSize size;
        std::optional<QPointF> reframe;
        friend bool operator==(const SampleKey&, const SampleKey&) = default;
    };
    // The key of what a measure would be taken of now; none when nothing is to be measured.
    std::optional<SampleKey> sampleKey() const;
    std::optional<double> proResSample_;
    std::optional<SampleKey> sampledKey_;  // the measure in proResSample_, or the one running
    bool sampleRunning_ = false;
    std::shared_ptr<std::atomic<bool>> sampleCancel_;
    QTimer* sampleTimer_ = nullptr;
};

}  // namespace qf
