#pragma once

// What the editor model asks of the application shell around it: the tab
// list's open, the window, the viewer-only presentation, the timeline canvas on
// screen and the recent-documents list. The app supplies the real one; runs
// without a window use the plain one below.

#include <set>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>

namespace qf {

class EditorShell {
public:
    virtual ~EditorShell() = default;

    // The tab list's open: shows the file in the tab that has it, the active
    // tab when blank, or a new tab.
    virtual void openDocument(const QString& path) { (void)path; }
    // Brings the application to the front.
    virtual void activateApplication() {}
    // True until start-up has finished (false in tool modes).
    virtual bool isLaunching() const { return false; }
    // A main window of the app is on screen (playback then starts on the next
    // display tick).
    virtual bool hasVisibleMainWindow() const { return false; }
    // A visible window that can become main exists for the viewer-only view.
    virtual bool hasViewerWindow() const { return false; }
    virtual void enterViewerScreen() {}
    virtual void exitViewerScreen() {}
    // Makes the timeline canvas on screen, if any, the keyboard focus.
    virtual void focusTimeline() {}

    // The recent project files, most recent first.
    virtual QStringList recentDocuments() const;
    virtual void noteRecentDocument(const QString& path);
    virtual void clearRecentDocuments();

    // The plain shell for runs without a window: the recent list is kept in the
    // config folder.
    static EditorShell& plain();
};

// Application-wide happenings the editor models follow. The app emits them;
// each model connects with itself as context, so a gone model hears nothing.
class AppEvents : public QObject {
    Q_OBJECT
public:
    static AppEvents& shared();

signals:
    // The application became the active one.
    void didBecomeActive();
    // A window left the system's own full screen.
    void didExitFullScreen();
    // Every open model adds the media paths (imported files and playable
    // copies) its project and its undo history use; answered at once.
    void collectUsedMedia(std::set<std::string>* into);
};

}  // namespace qf
