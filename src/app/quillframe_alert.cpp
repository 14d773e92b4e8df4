#include "app/quillframe_alert.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "app/app_icon.h"
#include "ui/look/theme.h"
#include "editor/presenter.h"

namespace qf {

namespace {

QString translated(const QString& text) { return QCoreApplication::translate("Alerts", text.toUtf8().constData()); }

// Lies over the window behind an alert and takes every click meant for it.
class ClickCover : public QWidget {
public:
    explicit ClickCover(QWidget* below) : QWidget(below) {
        setObjectName("clickCover");
        setGeometry(below->rect());
        setAttribute(Qt::WA_NoSystemBackground);
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Practically invisible, but painted, so the cover counts as there.
        QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.002f));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
};

// Swallows clicks, drags, keys and scrolling while it is installed; moves,
// enter and leave, and modifier keys go on.
class InputDrain : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                return true;
            case QEvent::MouseMove:
                return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                return key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta;
            }
            default:
                return false;
        }
    }
};

// Delivers what is already queued (posted events and the window system's)
// into the drain, so nothing the user did before the alert acts on it.
void discardQueuedInput() {
    InputDrain drain;
    qApp->installEventFilter(&drain);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    qApp->removeEventFilter(&drain);
}

bool isMainCapable(const QWidget* w) { return qobject_cast<const QMainWindow*>(w) != nullptr; }

}  // namespace

QuillframeAlert::QuillframeAlert(QWidget* parent) : QMessageBox(parent) { setIcon(QMessageBox::Warning); }

void QuillframeAlert::setMessageText(const QString& text) { setText(translated(text)); }

void QuillframeAlert::setInformativeText(const QString& text) { QMessageBox::setInformativeText(translated(text)); }

QPushButton* QuillframeAlert::addButton(const QString& title) {
    // The first button ends the alert with Return, the second with Escape, as
    // the desktop's alerts do.
    const auto role = added_.isEmpty() ? QMessageBox::AcceptRole
                      : added_.size() == 1 ? QMessageBox::RejectRole
                                           : QMessageBox::DestructiveRole;
    QPushButton* b = QMessageBox::addButton(translated(title), role);
    if (added_.isEmpty()) setDefaultButton(b);
    if (added_.size() == 1) {
        setEscapeButton(b);
        cancel_ = b;
    }
    added_ << b;
    return b;
}

void QuillframeAlert::setCancelButton(QPushButton* button) {
    if (!added_.contains(button) || button == added_.front()) return;
    // The roles place the buttons the desktop's way: the default, the
    // cancelling one and the rest each where its role belongs.
    QPushButton* keepDefault = defaultButton();
    for (QPushButton* b : std::as_const(added_)) {
        const auto role = b == added_.front() ? QMessageBox::AcceptRole
                          : b == button       ? QMessageBox::RejectRole
                                              : QMessageBox::DestructiveRole;
        QMessageBox::removeButton(b);
        QMessageBox::addButton(b, role);
    }
    if (keepDefault) setDefaultButton(keepDefault);
    setEscapeButton(button);
    cancel_ = button;
}

QPushButton* QuillframeAlert::defaultAlertButton() const {
    if (QPushButton* d = defaultButton(); d && added_.contains(d)) return d;
    return added_.isEmpty() ? nullptr : added_.front();
}

void QuillframeAlert::styleButtons() {
    QPushButton* b = defaultAlertButton();
    if (!b) return;
    // The default button stands out in the accent colour with a black title.
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Button, Theme::accent());
    b->setPalette(pal);
    b->update();
}

QWidget* QuillframeAlert::appWindow() {
    if (QWidget* active = QApplication::activeWindow(); active && isMainCapable(active) && active->isVisible())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isMainCapable(w) && w->isVisible()) return w;
    return nullptr;
}

QPoint QuillframeAlert::placement(const QRect& window, const QSize& alert) {
    const double midX = window.x() + window.width() / 2.0;
    const double midY = window.y() + window.height() / 2.0;
    // Screen y grows downwards here: "above the middle" is a smaller y.
    return QPoint(static_cast<int>(std::round(midX - alert.width() * 0.5)),
                  static_cast<int>(std::round(midY - window.height() * 0.1 - alert.height() * 0.5)));
}

void QuillframeAlert::setApplicationIcon() {
    applicationIcon_ = true;
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    setIconPixmap(appIcon().pixmap(QSize(side, side), devicePixelRatio()));
}

void QuillframeAlert::fitToQuestion() {
    // A question is not a warning: the triangle stays for a plain notice.
    const QMessageBox::Icon wanted = added_.size() > 1 ? QMessageBox::NoIcon : QMessageBox::Warning;
    if (!applicationIcon_ && icon() != wanted) setIcon(wanted);
    // Qt sizes a message box by its title and wraps the body into that
    // width, which for a short question is a narrow column. The body gets
    // a comfortable line instead (never wider than it needs).
    if (auto* body = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        body->setMinimumWidth(alertBodyWidth(body->fontMetrics(), body->text()));
}

int alertBodyWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return std::min(widest, metrics.averageCharWidth() * kAlertBodyColumns);
}

void QuillframeAlert::showEvent(QShowEvent* event) {
    fitToQuestion();
    QMessageBox::showEvent(event);  // settles the alert's size
    if (over_) move(placement(over_->frameGeometry(), frameGeometry().size()));
}

int QuillframeAlert::answerFor(QAbstractButton* clicked) const {
    const int i = added_.indexOf(qobject_cast<QPushButton*>(clicked));
    if (i >= 0) return kFirstButton + i;
    // Closed without a button: the Escape button's answer.
    const int cancel = cancel_ ? static_cast<int>(added_.indexOf(cancel_)) : -1;
    return kFirstButton + std::max(cancel, 0);
}

int QuillframeAlert::runModal() {
    discardQueuedInput();
    if (added_.isEmpty()) addButton(QStringLiteral("OK"));
    QWidget* window = appWindow();
    styleButtons();
    if (!window) {
        setWindowModality(Qt::ApplicationModal);
        exec();
        return answerFor(clickedButton());
    }
    over_ = window;
    setWindowModality(Qt::ApplicationModal);
    auto* cover = new ClickCover(window);
    exec();
    delete cover;
    over_ = nullptr;
    return answerFor(clickedButton());
}

void QuillframeAlert::beginSheetModal(QWidget* window, std::function<void(int)> done) {
    if (added_.isEmpty()) addButton(QStringLiteral("OK"));
    styleButtons();
    setParent(window, Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    connect(this, &QMessageBox::finished, this, [this, done = std::move(done)] {
        if (done) done(answerFor(clickedButton()));
    });
    open();
}

}  // namespace qf
