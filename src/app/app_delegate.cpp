#include "app/app_delegate.h"

#include <cstdio>
#include <utility>

#include <QApplication>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/window_frame.h"
#include "app/menu_bar.h"
#include "editor/editor_model.h"
#include "editor/shell.h"
#include "platform/core/defaults.h"

namespace qf {

namespace {

constexpr const char* kFilledKey = "filledScreenOnFirstLaunch";
constexpr int kDumpDelayMs = 4000;

AppDelegate*& sharedSlot() {
    static AppDelegate* delegate = nullptr;
    return delegate;
}

}  // namespace

AppDelegate::AppDelegate(Defaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    sharedSlot() = this;
    startAgain = [] { QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    // Coming back to the app is when the tabs look at the disk again: files
    // changed, moved, deleted or added while the user was in other programs.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) emit AppEvents::shared().didBecomeActive();
        });
}

AppDelegate::~AppDelegate() {
    if (sharedSlot() == this) sharedSlot() = nullptr;
}

AppDelegate* AppDelegate::shared() { return sharedSlot(); }

void AppDelegate::setModel(EditorModel* model) {
    model_ = model;
    flush();
    if (!model_) return;
    if (onModel) onModel(model_);
}

void AppDelegate::openFiles(const QStringList& files) {
    if (launching_) openedAtLaunch_ = true;
    pending_ << files;
    flush();
}

void AppDelegate::flush() {
    if (!model_ || pending_.isEmpty()) return;
    const QStringList batch = std::exchange(pending_, {});
    // Only the first batch of a launch that received files counts as opened at launch.
    const bool atLaunch = openedAtLaunch_ && !flushedOnce_;
    if (openInWorkspace) openInWorkspace(batch, atLaunch);
    flushedOnce_ = true;
}

void AppDelegate::finishLaunching(const QStringList& arguments, QMenuBar* bar) {
    QTimer::singleShot(0, this, [this] { launching_ = false; });
    if (!defaults_.boolValue(kFilledKey, false)) {
        QTimer::singleShot(0, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) fillScreen(w);
        });
    }
    if (arguments.contains("--dump-menu") && bar) {
        QPointer<QMenuBar> menus(bar);
        QTimer::singleShot(kDumpDelayMs, this, [menus] {
            if (!menus) return;
            for (const QString& line : dumpMenu(*menus)) std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            std::fflush(stderr);
        });
    }
}

void AppDelegate::fillScreen(QWidget* window) {
    // A window with a kept frame has been placed by the user before.
    if (!window || defaults_.boolValue(kFilledKey, false) || defaults_.has(kWindowFrameKey)) return;
    if (!window->objectName().startsWith("main")) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;  // tried again when a window is next shown
    window->setGeometry(screen->availableGeometry());
    defaults_.set(kFilledKey, true);
}

bool AppDelegate::requestQuit() {
    if (quitting_) return true;
    if (confirmQuit && !confirmQuit()) {
        relaunchRequested_ = false;
        return quitting_;
    }
    quitNow();
    return true;
}

void AppDelegate::quitNow() {
    // A stop signal may come while the quit question is open; whichever gets
    // here first saves, and the other finds it done.
    if (quitting_) return;
    quitting_ = true;
    if (autosaveAll) autosaveAll();
    if (beforeQuit) beforeQuit();
    // The new instance starts only now, so it never runs beside this one.
    if (relaunchRequested_ && startAgain) startAgain();
    if (QCoreApplication::instance()) QCoreApplication::quit();
}

void AppDelegate::relaunch() {
    relaunchRequested_ = true;
    requestQuit();
}

}  // namespace qf
