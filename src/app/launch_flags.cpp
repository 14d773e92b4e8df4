/*
 * Describes the command-line flags in one table and decides from it whether a start should print
 * something and exit instead of going on. The usage text, the search for unknown flags and the
 * display check all read that table, so a flag is described in one place. forEachFlag is the
 * shared walk over the arguments; it steps over the values of known flags so that they are not
 * taken for flags. settleCommandLine puts the checks in order: help, unknown flags, then a missing
 * display.
 */
#include "app/launch_flags.h"

#include <algorithm>

namespace qf {

// An entry gives the name, the values as shown in the usage, how many arguments to step over as
// values, whether a display is needed, the summary and, for some modes, the least number of
// arguments that must follow. The step count covers the fixed values: --enhance-check has 1 for
// FILE, and its optional AMOUNT is passed by the walk as an ordinary word. Table order is also the
// order of the usage text. The table is static, so pointers to its entries stay valid while the
// program runs.
const std::vector<LaunchFlag>& launchFlags() {
    // The modes first, each with the flags that refine it after it, then the
    // flags that shape a normal start.
    static const std::vector<LaunchFlag> table{
        {"--help", "", 0, false, "print this usage and exit"},
        {"--version", "", 0, false, "print the program's name and version and exit"},
        {"--export", "PROJECT OUT", 2, false, "export a project file without a window"},
        {"--preset", "ID", 1, true, "with --export: the export preset to use"},
        {"--render-frame", "PROJECT TIME OUT.png", 3, false, "render one frame of a project file to a PNG"},
        {"--mcp", "", 0, false, "relay MCP between standard input and output and the running program"},
        {"--from", "NAME", 1, true, "with --mcp: the name of the app that started the bridge"},
        {"--selftest", "MEDIA OUT", 2, false, "developer: run the self-test offscreen", 2},
        {"--format-check", "OUT FILE...", 1, false, "developer: check how media files decode, offscreen", 2},
        {"--bench", "FOLDER", 1, false, "developer: benchmark the media in a folder", 1},
        {"--bench-files", "FILE...", 0, false, "developer: benchmark the given files"},
        {"--reverse-bench", "FILE...", 0, false, "developer: benchmark reversing the given files"},
        {"--enhance-check", "FILE [AMOUNT]", 1, false, "developer: check voice isolation on a file", 1},
        {"--open", "PROJECT", 1, true, "open a project in one tab, leaving the remembered tabs alone"},
        {"--dump-menu", "", 0, true, "developer: print the menu bar to standard error after the start"},
        {"--library-width", "PIXELS", 1, true, "the width of the library column"},
        {"--settings-tab", "NAME", 1, true, "the settings tab the agents request opens"},
        {"--import-test", "FILE", 1, true, "developer: report how an imported file is converted"},
        {"--magic-ai", "AGENT [REQUEST]", 1, true, "developer: run Magic with an outside agent (claude or chatgpt)"},
        {"--magic", "", 0, true, "developer: write the Magic show's lines to standard error; with --open, run Magic (the --magic-local "
         "request when one is given)"},
        {"--magic-undo", "", 0, true, "developer: undo a finished Magic show once and report the counts"},
        {"--magic-local", "[REQUEST]", 0, true, "developer: the local Magic run's lines; with --open, run it"},
        {"--magic-stop", "SECONDS", 1, true, "developer: stop a local Magic run after SECONDS and report"},
        {"--magic-lock-test", "", 0, true, "developer: judge ten typical events while a local Magic run works"},
        {"--export-vertical", "", 0, true, "developer: the export page starts on the vertical shape"},
        // The developer chain after --open, in the order it runs its blocks.
        {"--seek", "SECONDS", 1, true, "developer, with --open: move the playhead there"},
        {"--pps", "PIXELS", 1, true, "developer, with --open: zoom the timeline to that many pixels a second"},
        {"--rows", "HEIGHT", 1, true, "developer, with --open: set the timeline's row height"},
        {"--select-first", "", 0, true, "developer, with --open: select the first clip and its partners"},
        {"--reverse-first", "", 0, true, "developer, with --open: reverse what is selected"},
        {"--edit-marker", "", 0, true, "developer, with --open: open the second marker's editor"},
        {"--loop-test", "", 0, true, "developer, with --open: measure loop playback, then exit (option word inout)"},
        {"--scrub-test", "", 0, true, "developer, with --open: measure scrubbing and seeking (option word exact)"},
        {"--show-export", "", 0, true, "developer, with --open: show the export page"},
        {"--show-agents", "", 0, true, "developer, with --open: open the settings window"},
        {"--import-offer", "", 0, true, "developer: with --import-test, offer to match the sequence"},
        {"--to-timeline", "", 0, true, "developer: with --import-test, put the imported media on the timeline"},
        {"--switch-theme", "NAME", 1, true, "developer, with --open: use a theme (auto, dark, grey, amber, light)"},
        {"--media-menu", "PLACE", 1, true, "developer, with --open: right-click the library list (or its header)"},
        {"--toggle-time", "", 0, true, "developer, with --open: switch the time display four times"},
        {"--scenes", "FILE", 1, true, "developer, with --open: find the scene keywords of the file"},
        {"--transcribe", "FILE", 1, true, "developer, with --open: transcribe the file"},
        {"--play", "", 0, true, "developer, with --open: start playback"},
        {"--captions-test", "FILE OUT.png", 1, true, "developer, with --open: caption the file and draw a caption"},
        {"--handoff-test", "FILE", 1, true, "developer, with --open: measure playback across moving clips"},
        {"--handoff-hdr", "", 0, true, "developer: with --handoff-test, switch the sequence to HDR"},
        {"--handoff-captions", "", 0, true, "developer: with --handoff-test, turn captions on first"},
        {"--handoff-loop", "", 0, true, "developer: with --handoff-test, loop a range"},
        {"--handoff-mute", "", 0, true, "developer: with --handoff-test, mute the first audio track for a moment"},
        {"--handoff-track", "", 0, true, "developer: with --handoff-test, move clips to the second tracks"},
        {"--handoff-none", "", 0, true, "developer: with --handoff-test, make no moves"},
        {"--magic-ask", "", 0, true, "developer, with --open: open the Magic prompt"},
        {"--magic-tab", "TAB", 1, true, "developer: with --magic-ask, the prompt's tab (claude, chatgpt, local)"},
        {"--magic-reopen", "", 0, true, "developer: with --magic-ask, close and reopen the prompt"},
        {"--magic-note", "", 0, true, "developer, with --open: show a sample Magic note"},
        {"--magic-type", "TEXT", 1, true, "developer: type the text into the Magic prompt once it shows"},
        {"--magic-esc-test", "", 0, true, "developer: check that Escape closes the prompt's mention list"},
        {"--magic-history-menu", "", 0, true, "developer: open the Magic prompt's history menu once it shows"},
        {"--curve-menu", "", 0, true, "developer, with --open: pop up the fade-curve menu"},
        {"--queue-exports", "FOLDER", 1, true, "developer, with --open: queue two exports into the folder"},
        {"--viewer-fullscreen", "", 0, true, "developer, with --open: show the viewer on the whole screen"},
        {"--play-export-preview", "", 0, true, "developer: the export page starts playing its preview"},
    };
    return table;
}

const LaunchFlag* findLaunchFlag(const QString& name) {
    const auto& table = launchFlags();
    // Compares the whole argument, so a joined form such as --preset=ID matches no entry and is
    // reported as unknown.
    const auto it = std::find_if(table.begin(), table.end(), [&](const LaunchFlag& f) { return name == f.name; });
    return it == table.end() ? nullptr : &*it;
}

QString usageText() {
    QString text = QStringLiteral("Usage: quillframe [OPTION...] [FILE...]\n"
                                  "Opens the given projects and media files in Quillframe.\n\n");
    // The values line up in one column after the longest flag and its values.
    int width = 0;
    const auto head = [](const LaunchFlag& f) {
        // Tests the first character, so a flag without values needs an empty string here, not a
        // null pointer, and gets no trailing space.
        return QString::fromLatin1(f.name) + (*f.values ? QStringLiteral(" ") + f.values : QString());
    };
    for (const LaunchFlag& f : launchFlags()) width = std::max(width, static_cast<int>(head(f).size()));
    // A second pass, since the padding needs the widest head first. That is --render-frame with
    // its values, 35 characters, so heads are padded to 37 and, with the indent of two, the
    // summaries start after 39 characters.
    for (const LaunchFlag& f : launchFlags())
        text += QStringLiteral("  ") + head(f).leftJustified(width + 2) + QString::fromLatin1(f.summary) + '\n';
    return text;
}

namespace {

// Calls `each` with every flag after the program, passing over the values of
// the known flags; stops when `each` answers true.
template <typename Each>
void forEachFlag(const QStringList& arguments, Each each) {
    // Starts at 1 because the first argument is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!a.startsWith(QStringLiteral("--"))) continue;
        const LaunchFlag* flag = findLaunchFlag(a);
        if (each(a, flag)) return;
        // Keeps a value that looks like a flag from being read as one: in --magic-type --help, the
        // second word is the text to type and no request for help. Nothing is stepped over after
        // an unknown flag, as its values are not known. A count that runs past the end just
        // finishes the loop.
        if (flag) i += flag->valueCount;
    }
}

}  // namespace

std::optional<QString> unknownFlag(const QStringList& arguments) {
    std::optional<QString> unknown;
    forEachFlag(arguments, [&](const QString& a, const LaunchFlag* flag) {
        // A known flag lets the walk go on; the first unknown one ends it and is the one reported.
        // File names and words with a single dash do not reach this callback.
        if (flag) return false;
        unknown = a;
        return true;
    });
    return unknown;
}

bool asksForHelp(const QStringList& arguments) {
    // The walk below looks just at words with two dashes, so the short form is searched for
    // directly, leaving out the program's name.
    if (arguments.mid(1).contains(QStringLiteral("-h"))) return true;
    bool help = false;
    // The assignment is also the answer to the walk: it stops at the first match, so a later flag
    // cannot set the result back to false.
    forEachFlag(arguments, [&](const QString& a, const LaunchFlag*) { return help = a == QStringLiteral("--help"); });
    return help;
}

namespace {

// Whether the mode of `flag` is passed over: its dispatcher takes the flag's
// first occurrence and counts every argument after it.
bool passedOver(const QStringList& arguments, const LaunchFlag& flag) {
    const qsizetype at = arguments.indexOf(QString::fromLatin1(flag.name));
    // With quillframe --selftest MEDIA the flag is at 1 of 3 arguments, which leaves 3 - 1 - 1 =
    // 1, fewer than the 2 it needs, so the mode is passed over. With OUT added, 2 remain and it is
    // not. Other flags after it count as well, because the dispatcher counts them too.
    return at >= 0 && arguments.size() - 1 - at < flag.leastValues;
}

}  // namespace

bool needsDisplay(const QStringList& arguments) {
    bool displayFree = false;
    forEachFlag(arguments, [&](const QString&, const LaunchFlag* flag) {
        // One display-free mode with enough arguments settles it and ends the walk. An unknown
        // flag is null and does not count, nor does a mode that is passed over: --bench without a
        // folder leads to a normal start, which needs a display.
        return displayFree = flag && !flag->needsDisplay && !passedOver(arguments, *flag);
    });
    return !displayFree;
}

const LaunchFlag* shortModeFlag(const QStringList& arguments) {
    const LaunchFlag* found = nullptr;
    forEachFlag(arguments, [&](const QString&, const LaunchFlag* flag) {
        // The opposite pick to needsDisplay: a display-free mode that lacks arguments. The walk
        // ends at the first one, so the message names the earliest on the command line.
        if (flag && !flag->needsDisplay && passedOver(arguments, *flag)) found = flag;
        return found != nullptr;
    });
    return found;
}

bool displayAvailable() {
    // A variable that is set but empty counts as missing. QT_QPA_PLATFORM is accepted because it
    // names the platform Qt should use, such as offscreen, which works without the other two.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

std::optional<CommandLineExit> settleCommandLine(const QStringList& arguments, bool hasDisplay) {
    // Asked first, so help is printed with code 0 even when an unknown flag stands beside it or no
    // display exists.
    if (asksForHelp(arguments)) return CommandLineExit{0, usageText(), {}};
    if (auto unknown = unknownFlag(arguments))
        return CommandLineExit{2, {}, QStringLiteral("quillframe: unknown option \u201C%1\u201D (see quillframe --help)\n")
                                          .arg(*unknown)};
    // Without a display Qt would either abort or, offscreen, start an
    // instance nobody can see or end; the user is told instead.
    if (!hasDisplay && needsDisplay(arguments)) {
        // A developer mode short of its arguments would leave a window
        // nobody sees, waiting for ever: say what the mode is missing.
        if (const LaunchFlag* flag = shortModeFlag(arguments))
            return CommandLineExit{2, {}, QStringLiteral("quillframe: %1 needs %2 (see quillframe --help)\n")
                                              .arg(QString::fromLatin1(flag->name), QString::fromLatin1(flag->values))};
        // Code 1 keeps a missing display apart from a mistake on the command line, which gives 2.
        return CommandLineExit{1, {}, QString::fromLatin1(kNeedsDisplayMessage) + '\n'};
    }
    // No value means that nothing here ends the program and the caller goes on with the start.
    return std::nullopt;
}

}  // namespace qf
