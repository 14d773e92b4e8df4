// The chain's blocks that drive the window as a person would: a theme, the
// library's context menu, the time display, the fade-curve menu, queued
// exports and the full-screen viewer.

#include <memory>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include "diagnostics/scenarios/launch_chain.h"
#include "editor/render_inputs.h"
#include "editor/transport.h"
#include "export/export_queue.h"
#include "magic/magic_anchors.h"
#include "ui/inspector/curve_menu.h"
#include "ui/look/theme.h"

namespace qf::scenarios {

namespace {

constexpr double kThemeWait = 2;
constexpr double kMenuWait = 2;
constexpr double kToggleWait = 1;
constexpr double kSampleWait = 0.05;
constexpr int kTogglePasses = 4;
constexpr int kSamples = 6;
constexpr double kCurveMenuWait = 0.5;
constexpr double kFullScreenWait = 0.3;

// The window a synthetic click goes to: the main window, else the first
// visible ordinary window.
QWidget* clickWindow() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == QLatin1String("main") && w->isVisible()) return w;
    for (QWidget* w : windows)
        if (w->isVisible() && (w->windowFlags() & Qt::WindowType_Mask) == Qt::Window) return w;
    return nullptr;
}

// One pass of `--toggle-time`: the 1 s wait, the switch, six samples of the
// playhead 50 ms apart, and its line; then the next pass.
void togglePass(const ContextPtr& c, ThemeStore* themes, int pass, Done done) {
    if (pass >= kTogglePasses) return done();
    after(c, kToggleWait, [c, themes, pass, done] {
        const double before = c->model->transport().playhead();
        const TimeStyle now = themes->timeStyle();
        themes->setTimeStyle(now == TimeStyle::simple ? TimeStyle::timecode : TimeStyle::simple);
        auto samples = std::make_shared<QStringList>();
        auto sample = std::make_shared<std::function<void()>>();
        *sample = [c, themes, pass, done, before, samples, sample] {
            samples->append(shortest(c->model->transport().playhead()));
            if (samples->size() < kSamples) {
                after(c, kSampleWait, *sample);
                return;
            }
            *sample = nullptr;  // lets go of the samples it holds
            c->line(QStringLiteral("TOGGLE TIME ") + QString::fromLatin1(themes->timeStyle().storedValue()) +
                    QStringLiteral(" playhead ") + shortest(before) + QStringLiteral(" -> [") +
                    samples->join(QStringLiteral(", ")) + QLatin1Char(']'));
            togglePass(c, themes, pass + 1, done);
        };
        after(c, kSampleWait, *sample);
    });
}

}  // namespace

QPoint mediaMenuPoint(const QRect& list, const QString& place) {
    if (place == QLatin1String("header")) return {list.left() + 60, list.top() - 22};
    return {list.left() + list.width() / 2, list.top() + list.height() - 30};
}

void switchTheme(const ContextPtr& c, const ChainServices& services, Done done) {
    const auto name = c->args.value("--switch-theme");
    const auto theme = name ? AppThemes::fromRawValue(name->toStdString()) : std::nullopt;
    if (!theme) return done();
    ThemeStore* themes = &services.themeStore();
    after(c, kThemeWait, [themes, theme, done] {
        themes->setTheme(*theme);
        done();
    });
}

void mediaMenu(const ContextPtr& c, Done done) {
    const auto place = c->args.value("--media-menu");
    if (!place) return done();
    const auto list = MagicAnchors::rect(QStringLiteral("libraryList"));
    QWidget* window = list ? clickWindow() : nullptr;
    if (!window) return done();
    QPointer<QWidget> target = window;
    const QPoint at = mediaMenuPoint(*list, *place);
    after(c, kMenuWait, [target, at, done] {
        if (target) {
            // The widget under the point takes the press, as a real right
            // click; its context menu request follows on the next turn.
            QWidget* under = target->childAt(at);
            if (!under) under = target;
            const QPointF local = under->mapFrom(target.data(), at);
            const QPointF global = target->mapToGlobal(at);
            QCoreApplication::postEvent(under, new QMouseEvent(QEvent::MouseButtonPress, local, QPointF(at), global,
                                                               Qt::RightButton, Qt::RightButton, Qt::NoModifier));
            QCoreApplication::postEvent(under, new QContextMenuEvent(QContextMenuEvent::Mouse, local.toPoint(),
                                                                     global.toPoint(), Qt::NoModifier));
        }
        done();
    });
}

void toggleTime(const ContextPtr& c, const ChainServices& services, Done done) {
    if (!c->args.has("--toggle-time")) return done();
    togglePass(c, &services.themeStore(), 0, std::move(done));
}

void curveMenu(const ContextPtr& c, Done done) {
    if (!c->args.has("--curve-menu")) return done();
    after(c, kCurveMenuWait, [done] {
        auto [menu, ticked] = inspector::CurveMenu::menu(FadeCurve::easeIn, true, [](FadeCurve) {}, nullptr);
        std::unique_ptr<QMenu> owned(menu);
        // The chain goes on when the menu closes.
        owned->exec(QPoint(400, 600), ticked);
        done();
    });
}

void queueExports(const ContextPtr& c, Done done) {
    const auto folder = c->args.path("--queue-exports");
    if (!folder) return done();
    ExportSettings movie;
    movie.format = ExportSettings::Format::mp4;
    movie.height = 2160;
    movie.codec = ExportSettings::Codec::hevc;
    ExportSettings sound;
    sound.format = ExportSettings::Format::wav;
    EditorModel& model = *c->model;
    // The movie starts at once; the sound waits behind it in the list.
    model.exports().add(model.project(), renderInputs(model), movie,
                        QDir(*folder).filePath(QStringLiteral("queued_4k.mp4")).toStdString());
    model.exports().add(model.project(), renderInputs(model), sound,
                        QDir(*folder).filePath(QStringLiteral("queued.wav")).toStdString());
    done();
}

void viewerFullScreen(const ContextPtr& c, Done done) {
    if (!c->args.has("--viewer-fullscreen")) return done();
    after(c, kFullScreenWait, [c, done] {
        c->model->transport().toggleViewerFullScreen();
        done();
    });
}

}  // namespace qf::scenarios
