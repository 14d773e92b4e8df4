#include "editor/shell.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

#include "platform/core/app_paths.h"
#include "platform/core/whole_file.h"

namespace qf {

namespace {

// The recent list as the desktop keeps it for us: a small file beside the
// settings, newest first, at most ten entries.
constexpr int kRecentLimit = 10;

QString recentFile() { return appConfigDir() + "/recent-documents.json"; }

}  // namespace

QStringList EditorShell::recentDocuments() const {
    QFile f(recentFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    auto parsed = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    QStringList out;
    if (!parsed.is_array()) return out;
    for (const auto& e : parsed)
        if (e.is_string()) out << QString::fromStdString(e.get<std::string>());
    return out;
}

void EditorShell::noteRecentDocument(const QString& path) {
    QStringList list = recentDocuments();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kRecentLimit) list.removeLast();
    nlohmann::json a = nlohmann::json::array();
    for (const auto& p : list) a.push_back(p.toStdString());
    const std::string text = a.dump(2);
    replaceFileWhole(recentFile(), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void EditorShell::clearRecentDocuments() { QFile::remove(recentFile()); }

EditorShell& EditorShell::plain() {
    static EditorShell shell;
    return shell;
}

AppEvents& AppEvents::shared() {
    static AppEvents* events = new AppEvents;  // lives as long as the process
    return *events;
}

}  // namespace qf
