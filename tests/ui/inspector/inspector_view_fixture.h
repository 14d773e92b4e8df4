/*
 * Puts an InspectorView on the fixture's model and lets tests drive it through the editor state:
 * select() sets page and selection, settle() lets the panel catch up, and the lookups then read
 * its sections and rows. Pointers from a lookup may not outlive a rebuild, so fetch them again
 * after a change.
 */
#pragma once

// The inspector panel on the editor fixture: shown offscreen at the
// column's width, with helpers to select clips, find sections and rows, and
// write screenshots into the build folder.

#include <QApplication>
#include <QDir>

#include "editor/editor_state.h"
#include "inspector_fixture.h"
#include "ui/inspector/inspector_view.h"

namespace qf::test {

using inspector::InspectorSection;
using inspector::InspectorView;
using inspector::ParamRow;

class InspectorViewTest : public InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        view = std::make_unique<InspectorView>();
        view->resize(320, 900);
        view->setModel(model, &transcripts);
        view->show();
    }
    // The view goes first because it uses the model and the transcripts; pending events run before
    // the base tears down.
    void TearDown() override {
        view.reset();
        QCoreApplication::processEvents();
        InspectorFixture::TearDown();
    }
    void select(std::set<Uuid> ids, EditorPage page = EditorPage::cut) {
        model->state().setPage(page);
        model->state().setSelection(std::move(ids));
        settle();
    }
    // The second pass gives a turn to work that was queued during the first.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QStringList titles() const {
        QStringList out;
        for (InspectorSection* s : view->sections()) out << s->title();
        return out;
    }
    // Null when the section or the row is missing; tests use that to check for absence too.
    ParamRow* row(const QString& section, const QString& label) const {
        InspectorSection* s = view->section(section);
        if (!s) return nullptr;
        for (ParamRow* r : s->findChildren<ParamRow*>())
            if (r->label() == label) return r;
        return nullptr;
    }
    QStringList effectTitles() const {
        QStringList out;
        // Asks whether the button would show within the view, so the result doesn't depend on the
        // window being on screen. A hidden button gives an empty list.
        if (!view->addEffectButton()->isVisibleTo(view.get())) return out;
        for (const auto& e : view->addEffectButton()->entries()) out << (e.separator ? "—" : e.title);
        return out;
    }
    void shoot(const QString& name) {
        view->adjustSize();
        view->resize(320, 900);
        settle();
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(view->grab().save(dir + "/" + name));
    }

    std::unique_ptr<InspectorView> view;
};

}  // namespace qf::test
