#pragma once

// The chain on the editor tests' fixture: a tab's model on a manual clock,
// its lines and its exit recorded, and stand-ins for the blocks written
// beside the chain that note, with the clock, when they ran.

#include <memory>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "diagnostics/scenarios/launch_chain.h"
#include "app_fixture.h"

namespace qf::test {

class ChainFixture : public AppFixture {
protected:
    // A context on `model` for the arguments after the program's name.
    scenarios::ContextPtr contextFor(EditorModel& model, const QStringList& arguments) {
        auto c = std::make_shared<scenarios::Context>();
        c->model = &model;
        c->args = scenarios::Arguments(QStringList{"quillframe"} + arguments);
        c->line = [this](const QString& text) { lines << text; };
        c->exit = [this] { exits.push_back(clock.mediaTime() - start); };
        return c;
    }

    // Stand-ins that note "<block> <seconds since the chain began>" and go on at once.
    scenarios::ChainServices standIns() {
        scenarios::ChainServices s;
        s.localMagic = [this](const QString& request, EditorModel&) { note("local \"" + request + "\""); };
        s.loop = [this](const scenarios::ContextPtr& c) {
            note("loop");
            c->exit();
        };
        s.scrub = [this](const scenarios::ContextPtr&, scenarios::Done done) {
            note("scrub");
            done();
        };
        s.strip = [this](const scenarios::ContextPtr&, scenarios::Done done) {
            note("strip");
            done();
        };
        s.import = [this](const scenarios::ContextPtr&, const QString& path, bool offer, scenarios::Done done) {
            note("import " + path + (offer ? " offer" : ""));
            done();
        };
        s.scenes = [this](const scenarios::ContextPtr&, const QString& path, scenarios::Done done) {
            note("scenes " + path);
            done();
        };
        s.transcribe = [this](const scenarios::ContextPtr&, const QString& path, scenarios::Done done) {
            note("transcribe " + path);
            done();
        };
        s.captions = [this](const scenarios::ContextPtr&, const QString& path, const QString& picture,
                            scenarios::Done done) {
            note("captions " + path + " " + picture);
            done();
        };
        s.handoff = [this](const scenarios::ContextPtr&, const QString& path, scenarios::Done done) {
            note("handoff " + path);
            done();
        };
        return s;
    }

    // Runs the chain from now; `finished` turns true when its last block has run.
    void run(EditorModel& model, const QStringList& arguments, scenarios::ChainServices services) {
        start = clock.mediaTime();
        scenarios::runChain(contextFor(model, arguments), std::move(services), [this] {
            finishedAt = clock.mediaTime() - start;
        });
    }
    void run(EditorModel& model, const QStringList& arguments) { run(model, arguments, standIns()); }

    void note(const QString& what) { ran << what + " " + QString::number(clock.mediaTime() - start, 'f', 2); }
    // Seconds since the chain began.
    double elapsed() const { return clock.mediaTime() - start; }

    double start = 0;
    QStringList lines;
    QStringList ran;
    std::vector<double> exits;
    std::optional<double> finishedAt;
};

}  // namespace qf::test
