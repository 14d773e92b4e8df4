#pragma once

// An offscreen editor window for the thinking overlay: the show fixture's
// window and timeline, with a viewer, a Magic button and a library of tiles
// registered as anchors, over a model on the manual clock.

#include <QPalette>

#include "magic/magic_anchors.h"
#include "magic/show/thinking_math.h"
#include "magic/show/thinking_overlay.h"
#include "show_fixture.h"

namespace qf::test {

class ThinkingFixture : public ShowFixture {
protected:
    void TearDown() override {
        for (int i = 0; i < 2; ++i) {
            if (auto* o = show::ThinkingOverlay::currentOverlay()) o->cancel();
            if (auto* o = show::ThinkingOverlay::leavingOverlay()) o->cancel();
        }
        MagicThinking::setCurrent(nullptr);
        MagicThinking::setLeaving(nullptr);
        QCoreApplication::processEvents();
        ShowFixture::TearDown();
    }

    static QWidget* panel(QWidget* parent, QRect at, QColor color) {
        auto* w = new QWidget(parent);
        w->setGeometry(at);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, color);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
        w->show();
        return w;
    }

    // The window, with `tiles` library items (assets of the project) shown
    // as tiles in the library list.
    EditorModel& editor(int tiles = 4) {
        EditorModel& m = showWindow();
        window->setAutoFillBackground(true);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, QColor(0x23, 0x23, 0x26));
        window->setPalette(pal);
        viewer = panel(window.get(), {340, 50, 600, 380}, QColor(0x10, 0x10, 0x10));
        new MagicAnchor(QStringLiteral("viewer"), viewer);
        button = panel(window.get(), {1100, 10, 90, 28}, QColor(0x5b, 0x4b, 0xd6));
        new MagicAnchor(QStringLiteral("magicButton"), button);
        library = panel(window.get(), {10, 50, 310, 390}, QColor(0x2c, 0x2c, 0x30));
        new MagicAnchor(QStringLiteral("libraryList"), library);
        m.mutate([&](Project& p) {
            for (int i = 0; i < tiles; ++i) {
                MediaAsset a = asset("/media/clip" + std::to_string(i) + ".mov");
                a.name = "clip" + std::to_string(i) + ".mov";
                p.assets.push_back(a);
            }
        });
        int i = 0;
        for (const MediaAsset& a : m.project().assets) {
            QWidget* tile = panel(library, {10 + (i % 3) * 100, 10 + (i / 3) * 70, 90, 60},
                                  QColor::fromHsv((i * 47) % 360, 90, 150));
            new MagicAnchor(QString::fromStdString(a.id.toString()), tile);
            ++i;
        }
        settle();
        return m;
    }

    show::ThinkingOverlay* begin(EditorModel& m) {
        return dynamic_cast<show::ThinkingOverlay*>(
            MagicThinking::begin(m, QStringLiteral("Local"), QColor::fromRgbF(0.95f, 0.95f, 0.95f)));
    }

    // Steps the clock at 60 Hz for `seconds`, with the event loop.
    void run(double seconds) {
        const int frames = int(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            clock.advance(1.0 / 60);
            QCoreApplication::processEvents();
        }
    }

    QWidget* viewer = nullptr;
    QWidget* button = nullptr;
    QWidget* library = nullptr;
};

}  // namespace qf::test
