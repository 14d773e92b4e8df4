#pragma once

// The application's alert. Callers use it like a plain message box: set the
// message and the informative text, add the buttons, run it. On top of that
// it translates every text it is given (callers pass the English text, which
// is also the fallback), marks the default button, sits over the main window
// (centred, a tenth of the window's height above its middle), and while it is
// up lays a nearly invisible cover over that window so that clicks there are
// swallowed; clicks and keys queued before it appeared are thrown away.

#include <functional>

#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QRect>

namespace qf {

// How wide an alert's body is laid out: as wide as its longest line, up to
// about `kAlertBodyColumns` average characters, then wrapped.
inline constexpr int kAlertBodyColumns = 60;
int alertBodyWidth(const QFontMetrics& metrics, const QString& text);

class QuillframeAlert : public QMessageBox {
    Q_OBJECT
public:
    explicit QuillframeAlert(QWidget* parent = nullptr);

    void setMessageText(const QString& text);
    QString messageText() const { return text(); }
    void setInformativeText(const QString& text);
    QString informativeText() const { return QMessageBox::informativeText(); }
    // Adds a button; the first Return button, else the first one, is the default.
    // The second one added answers Escape unless setCancelButton picks another.
    QPushButton* addButton(const QString& title);
    // Makes an added button (not the first) the one Escape and closing the
    // alert answer with.
    void setCancelButton(QPushButton* button);
    // Shows the application's icon instead of the warning sign: the alert
    // brings news (an update, a check's result), not a problem.
    void setApplicationIcon();
    bool showsApplicationIcon() const { return applicationIcon_; }

    // Runs over the application window and answers 1000 for the first button
    // added, 1001 for the second, and so on.
    int runModal();
    // Runs as a sheet of `window`; `done` receives the same answers.
    void beginSheetModal(QWidget* window, std::function<void(int)> done);

    // The window alerts sit over: the active main window when one is shown,
    // else the first visible main window; none when no window is visible.
    static QWidget* appWindow();
    // Where an alert of `alert` size goes over a window with frame `window`.
    static QPoint placement(const QRect& window, const QSize& alert);
    // The default button: the first answering Return, else the first.
    QPushButton* defaultAlertButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void styleButtons();
    // No warning triangle over a question; a body laid out in full lines.
    void fitToQuestion();
    int answerFor(QAbstractButton* clicked) const;

    QList<QPushButton*> added_;
    QPushButton* cancel_ = nullptr;
    QPointer<QWidget> over_;
    bool applicationIcon_ = false;
};

}  // namespace qf
