#pragma once

// A workspace on the editor tests' fixture: manual clock, scripted dialogs,
// a recording shell, settings and files in a fresh folder.

#include <memory>

#include <QCoreApplication>
#include <QWidget>

#include "ui/look/theme.h"
#include "app/workspace.h"
#include "editor_fixture.h"

namespace qf::test {

class AppFixture : public EditorFixture {
protected:
    Workspace& makeWorkspace(QStringList arguments = {"test"}) {
        EditorEnvironment env = environment(&transcripts);
        env.arguments = std::move(arguments);
        workspace = std::make_unique<Workspace>(env);
        clock.runDue();
        return *workspace;
    }
    // A window of the toolbar's colour to show a control in, for pictures.
    static void fillAsToolbar(QWidget& host, QSize size) {
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, Theme::panel());
        host.setPalette(pal);
        host.resize(size);
    }
    static void processEvents() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ~AppFixture() override {
        workspace.reset();
        processEvents();  // models let go by closed tabs
    }

    std::unique_ptr<Workspace> workspace;
};

}  // namespace qf::test
