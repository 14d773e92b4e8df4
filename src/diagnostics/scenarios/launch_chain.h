#pragma once

// The developer chain a start with "--open <project>" runs on its tab once
// the project is open: one block per flag, in a fixed order whatever the
// order on the command line, each after its own wait on the model's
// scheduler (so the waits of several blocks add up). A block whose flag is
// absent, whose value is missing or whose number does not parse is skipped
// without a wait. Only the loop measurement ends the process.

#include <functional>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "diagnostics/scenarios/scenario_context.h"

namespace qf {
class MagicAgent;
class ThemeStore;
}  // namespace qf

namespace qf::scenarios {

// What the interface and Magic blocks reach besides the model; a member left
// empty takes the process-wide one.
struct ChainServices {
    ThemeStore* themes = nullptr;
    MagicAgent* agent = nullptr;
    // The on-device Magic run of a request (empty: a whole new cut).
    std::function<void(const QString& request, EditorModel& model)> localMagic;
    // The measurement, analysis and file blocks written beside the chain;
    // empty: the real ones (tests give stand-ins to see the chain's order).
    std::function<void(const ContextPtr&)> loop;
    std::function<void(const ContextPtr&, Done)> scrub;
    std::function<void(const ContextPtr&, Done)> strip;
    std::function<void(const ContextPtr&, const QString&, bool, Done)> import;
    std::function<void(const ContextPtr&, const QString&, Done)> scenes;
    std::function<void(const ContextPtr&, const QString&, Done)> transcribe;
    std::function<void(const ContextPtr&, const QString&, const QString&, Done)> captions;
    std::function<void(const ContextPtr&, const QString&, Done)> handoff;

    ThemeStore& themeStore() const;
    MagicAgent& magicAgent() const;
    void runLocalMagic(const QString& request, EditorModel& model) const;
};

// Runs the chain's blocks for the context's arguments; `finished` once the
// last block has run (never, when the loop measurement ends the process or
// the model goes away).
void runChain(const ContextPtr& context, ChainServices services = {}, Done finished = {});

// The program's context: each line one write to standard error, and the
// exit flushes the output and ends the process with status 0.
ContextPtr processContext(EditorModel& model, const QStringList& arguments);

// Runs `then` after `seconds` on the model's scheduler, unless the model has
// gone by then.
void after(const ContextPtr& context, double seconds, Done then);

// A number as the scenario lines write it: the shortest text that reads back
// to the same double, with a fraction part ("12.0", "0.37").
QString shortest(double value);

// ---- interface blocks ------------------------------------------------------------------------
// Each takes the chain's arguments from the context and calls `done` when the
// chain may go on; a block whose value is missing or unusable calls it at once.
void switchTheme(const ContextPtr& context, const ChainServices& services, Done done);
void mediaMenu(const ContextPtr& context, Done done);
void toggleTime(const ContextPtr& context, const ChainServices& services, Done done);
void curveMenu(const ContextPtr& context, Done done);
void queueExports(const ContextPtr& context, Done done);
void viewerFullScreen(const ContextPtr& context, Done done);

// Where the synthetic right click of `--media-menu` lands, in the window's
// coordinates (y downwards), for the library list's rectangle there: on the
// header strip above the list for "header", else inside the list near its bottom.
QPoint mediaMenuPoint(const QRect& list, const QString& place);

// ---- Magic blocks ----------------------------------------------------------------------------
void magicRun(const ContextPtr& context, const ChainServices& services, Done done);
void magicAsk(const ContextPtr& context, const ChainServices& services, Done done);
void magicNote(const ContextPtr& context, const ChainServices& services, Done done);
void magicLocal(const ContextPtr& context, const ChainServices& services, Done done);
void magicAi(const ContextPtr& context, const ChainServices& services, Done done);

}  // namespace qf::scenarios
