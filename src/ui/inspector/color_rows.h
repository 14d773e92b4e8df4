#pragma once

// The rows of the colour page's "Color" section: the camera input (which Log
// profile the footage was shot in), the Log exposure, the look (a built-in
// look or the user's own ".cube" file) and the look's intensity. The menu
// texts and labels are worked out by the pure functions at the top; a ".cube"
// file is checked on a worker through the render layer's table cache before
// a grade takes its path.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "platform/core/serial_queue.h"
#include "render/look_library.h"
#include "ui/inspector/inspector_controls.h"

class QVBoxLayout;

namespace qf {
class RenderContext;
}

namespace qf::inspector {

// ---- pure: labels and menus ---------------------------------------------------------------------

// The shown name of a stored camera Log profile; empty for any other text.
QString cameraLogLabel(const std::string& stored);
// The Input field: "Mixed" for differing inputs, the profile's name, or
// "Default (as recorded)" for none or an unknown profile.
QString inputFieldLabel(const std::vector<Clip>& clips);
// The clips that have a camera input: the Log exposure row edits only these.
std::vector<Clip> clipsWithInput(const std::vector<Clip>& clips);
// What the Log exposure row stores for a value: tenths, none for 0.
std::optional<double> storedLogExposure(double value);
QString exposureText(double value);  // "+0.0"
// The Look field: a built-in look by its name (translated), a file by its
// name without extension (shown as it stands), "None" for no look.
struct LookFieldLabel {
    QString text;
    bool verbatim = false;
};
LookFieldLabel lookFieldLabel(const std::optional<std::string>& look);
// A ".cube" file's menu title: its name without the extension.
QString lookFileTitle(const std::string& path);
// What the user is told about a file that is no table.
QString unreadableCubeMessage(const std::string& path);

// The tail of the Look menu: recent files, the added folders, then the two
// commands. A file that is the current look carries a tick wherever it shows.
struct LookFiles {
    std::optional<std::string> current;
    std::vector<std::string> recent;             // shown recents, newest first
    std::vector<LookLibrary::Folder> folders;
    std::function<void(const std::string&)> pick;
    Action load;
    Action addFolder;
    std::function<void(const std::string&)> removeFolder;
};
std::vector<MenuEntry> lookFileEntries(const LookFiles& files);

// ---- checking ".cube" files off the main loop ---------------------------------------------------

// Parses a chosen file on its own queue through the render layer's bounded,
// stamp-checked table cache, held in a render context of its own (which the
// queued work shares, so it outlives neither), and answers on the main
// thread unless this loader is gone by then. A file checked earlier answers
// from the cache while it is unchanged on disk.
class LutLoader : public QObject {
    Q_OBJECT
public:
    explicit LutLoader(QObject* parent = nullptr);
    ~LutLoader() override;
    void check(const std::string& path, std::function<void(bool)> done);
    // Waits until every check asked for so far has been parsed (tests).
    void drain() { queue_.drain(); }

private:
    std::shared_ptr<RenderContext> context_;
    SerialQueue queue_{"inspector-lut"};
};

// The file chooser of "Load .cube…": the chosen path or nothing. Tests install their own.
using CubeChooser = std::function<std::optional<std::string>()>;
void setCubeChooser(CubeChooser chooser);
std::optional<std::string> runCubeChooser();

}  // namespace qf::inspector
