#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

namespace qf {

class Defaults;
class SerialQueue;

// The user's own ".cube" looks for the Look menu: the files used most
// recently, and folders of ".cube" files the user added, each listed with the
// files found inside. Both lists live in the user defaults ("lookRecent",
// "lookFolders"); a folder's file list is found again on every reload. A
// listed file is only parsed when a grade uses it. Used from the main thread;
// the disk is read on a queue of the library's own, in order, and what it
// finds lands on the main thread.
class LookLibrary : public QObject {
    Q_OBJECT
public:
    struct Folder {
        std::string path;                // absolute
        std::vector<std::string> files;  // absolute paths, in display order
        friend bool operator==(const Folder&, const Folder&) = default;
    };

    static constexpr std::size_t kMaxRecent = 8;
    static constexpr std::size_t kMaxFilesPerFolder = 400;
    static constexpr int kMaxDepth = 4;

    // A library over a store of user defaults; the interface keeps the one
    // over the user's own.
    explicit LookLibrary(Defaults& defaults, QObject* parent = nullptr);
    ~LookLibrary() override;

    const std::vector<std::string>& recent() const { return recent_; }
    const std::vector<Folder>& folders() const { return folders_; }

    // Lists the stored folders again, and looks which recent files are
    // still there, off the main loop. The lists change when the answer lands;
    // observers hear of it only on a change.
    void reload();
    // Whether disk work asked for (a reload, an added folder's scan) has yet
    // to land.
    bool busy() const { return pending_ > 0; }
    // `recent` without the files found missing when last looked (each reload);
    // `recent` keeps them.
    std::vector<std::string> recentShown() const;
    // Records a look the user applied, when it is a ".cube" path (any case).
    void used(const std::string& look);
    // What an added folder comes to: the message to show, or nothing.
    using Done = std::function<void(std::optional<QString> message)>;
    // Asks the user for a folder through the installed chooser, with the
    // prompt "Add", and adds it, handing add()'s message to `done`. Nothing
    // is called back when the user cancels or no chooser is installed.
    void chooseFolder(Done done = {});
    // Adds a folder of ".cube" files at the end of the list (moving it there
    // when already listed), once it is scanned off the main loop. A folder
    // without any gives `done` the message to show, and nothing changes.
    // Folders added in a row land in the order they were added.
    void add(const std::string& folder, Done done = {});
    void remove(const std::string& folder);

    // The ".cube" files of a folder: up to four levels down, hidden entries
    // skipped, at most 400, sorted by name as a file manager sorts them.
    static std::vector<std::string> scan(const std::string& folder);

    // The interface installs the folder picker: it gets the button title and
    // the message and returns the chosen folder, or nothing when cancelled.
    using FolderChooser = std::function<std::optional<std::string>(const QString& prompt, const QString& message)>;
    static void setFolderChooser(FolderChooser chooser);

signals:
    void recentChanged();
    void foldersChanged();

private:
    std::vector<std::string> storedFolders() const;
    void storeFolders(const std::vector<std::string>& paths);

    Defaults& defaults_;
    std::vector<std::string> recent_;
    std::vector<Folder> folders_;
    std::set<std::string> missing_;  // recent files not found when last looked
    int pending_ = 0;
    std::unique_ptr<SerialQueue> disk_;
};

}  // namespace qf
