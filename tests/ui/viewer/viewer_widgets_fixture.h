#pragma once

// An editor model on the editor tests' fixture (manual clock, scripted
// dialogs, recording engine) for the viewer's widgets, the time style reset
// to timecode, and screenshots written into the build folder.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "editor/document_history.h"
#include "ui/look/theme.h"
#include "editor_fixture.h"

namespace qf::test {

class ViewerWidgetsTest : public EditorFixture {
protected:
    void SetUp() override {
        ThemeStore::shared().setTheme(AppTheme::dark);
        ThemeStore::shared().setTimeStyle(TimeStyle::timecode);
        model = &makeModel();
    }
    void TearDown() override { ThemeStore::shared().setTimeStyle(TimeStyle::timecode); }

    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Runs the event loop until `done` holds, for at most a minute.
    template <class F>
    static bool waitFor(F done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // A project of clips on V1 at the given (start, length) pairs.
    void load(const std::vector<std::pair<double, double>>& clips, double fps = 30) {
        Project p;
        p.fps = fps;
        for (auto [start, length] : clips) p.clips.push_back(videoClip(p, start, length));
        model->history().load(p, std::nullopt, false);
        clock.advance(1);  // the rebuild it asks for
        settle();
    }
    // The widget drawn on a transparent picture, without its background.
    static QImage drawn(QWidget& widget) {
        QImage out(widget.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        const QPoint offset = widget.mask().isEmpty() ? QPoint() : widget.mask().boundingRect().topLeft();
        widget.render(&out, offset, QRegion(), QWidget::DrawChildren);
        return out;
    }
    // The widget drawn over a background of the window's colour.
    static QImage shoot(QWidget& widget, const QString& name, QColor background = Theme::bg()) {
        QImage out(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
        out.setDevicePixelRatio(2);
        out.fill(background);
        QPainter p(&out);
        // A masked widget renders its mask's bounds, placed at the offset.
        const QPoint offset = widget.mask().isEmpty() ? QPoint() : widget.mask().boundingRect().topLeft();
        widget.render(&p, offset, QRegion(), QWidget::DrawChildren);
        p.end();
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(out.save(dir + "/" + name)) << name.toStdString();
        return out;
    }

    EditorModel* model = nullptr;
};

}  // namespace qf::test
