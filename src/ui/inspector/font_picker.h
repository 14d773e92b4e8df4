#pragma once

// The font family chooser of a title: a field showing the family that opens a
// popover with a search field over every installed family, each row set in
// its own typeface. The empty family is the system font, listed first as
// "System". It reports a choice through its caller's action only.

#include <functional>
#include <optional>

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include "ui/look/controls.h"

class QLineEdit;
class QListView;
class QStringListModel;

namespace qf::inspector {

// ---- pure ---------------------------------------------------------------------------------------------

// The shown name of a family: "System" for the empty one.
QString fontDisplayName(const QString& family);
// For a family not among `installed`, the family the titles are drawn in
// instead, as "Liberation Sans"; none for an installed one or the system font.
std::optional<QString> familyDrawnFor(const QString& family, const QStringList& installed);
// The families a search keeps, in order, the system font first: all of them
// for an empty query (spaces and tabs trimmed), else those whose shown name
// holds the query, case aside.
QStringList fontMatches(const QString& query, const QStringList& families);
// The installed families, read once for the life of the program.
const QStringList& installedFontFamilies();

// ---- the list in the popover -------------------------------------------------------------------------------

class FontList : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 360;
    static constexpr int kRowHeight = 28;

    FontList(const QString& selection, std::function<void(const QString&)> onPick, QStringList families,
             QWidget* parent = nullptr);
    QLineEdit* search() const { return search_; }
    QListView* list() const { return list_; }
    // The families listed now, in order ("" for the system font).
    QStringList shown() const;
    bool emptyNoteShown() const;
    const QString& selection() const { return selection_; }
    // A click on the row at `index`.
    void pickRow(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void filter();
    QString selection_;
    std::function<void(const QString&)> onPick_;
    QStringList families_;
    QLineEdit* search_;
    QListView* list_;
    QStringListModel* model_;
    QWidget* empty_;
};

// ---- the field -------------------------------------------------------------------------------------------------

class FontPicker : public HoverArea {
    Q_OBJECT
public:
    // `families` stands in for the installed list (tests); empty reads the installed one.
    FontPicker(const QString& selection, std::function<void(const QString&)> onPick, QStringList families = {},
               QWidget* parent = nullptr);
    const QString& selection() const { return selection_; }
    QString shownText() const { return fontDisplayName(selection_); }
    // The family drawn in place of one not installed here, shown after its name.
    const std::optional<QString>& drawnFamily() const { return drawnFamily_; }
    // Opens the popover, as a click does.
    void open();
    bool isOpen() const { return popover_ && popover_->isVisible(); }
    FontList* popover() const { return popover_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString selection_;
    std::function<void(const QString&)> onPick_;
    QStringList families_;
    QPointer<FontList> popover_;
    std::optional<QString> drawnFamily_;
};

}  // namespace qf::inspector
