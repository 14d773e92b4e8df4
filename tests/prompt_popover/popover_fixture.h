#pragma once

// The request form on the editor tests' fixture: the shared defaults, agent
// connector and server pointed at a fresh folder (a home without any agent
// program), a Magic agent of its own, and pictures into the build folder.

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include "app_fixture.h"
#include "magic/magic_agent.h"
#include "prompt/popover/magic_popover.h"
#include "mcp/agent_connect.h"
#include "mcp/mcp_server.h"
#include "platform/core/defaults.h"

namespace qf::test {

class PopoverFixture : public AppFixture {
protected:
    PopoverFixture() {
        savedDefaults_ = Defaults::shared().filePath();
        Defaults::shared().setFilePath(temp.file("shared-defaults.json"));
        AgentConnect& c = AgentConnect::shared();
        savedHome_ = c.home;
        savedBins_ = c.systemBinFolders;
        savedEnvironment_ = c.environment;
        savedNpmConfigs_ = c.globalNpmConfigs;
        c.home = temp.file("home");
        c.systemBinFolders = {};
        // Only the home folder is searched: nothing of this machine's PATH or npm.
        c.environment = QProcessEnvironment();
        c.globalNpmConfigs = {};
        QDir().mkpath(c.home);
        c.refresh();
        savedRunner_ = MagicPopover::localRunner();
        savedOpener_ = MagicPopover::urlOpener();
        MagicPopover::localRunner() = [this](const QString& text, EditorModel&) {
            runs << text;
            events << "run";
        };
        MagicPopover::urlOpener() = [this](const QUrl& url) {
            opened << url;
            return browserOpens;
        };
    }
    ~PopoverFixture() override {
        host.reset();
        processEvents();
        MagicPopover::localRunner() = savedRunner_;
        MagicPopover::urlOpener() = savedOpener_;
        MCPServer::shared().stop();
        AgentConnect& c = AgentConnect::shared();
        c.home = savedHome_;
        c.systemBinFolders = savedBins_;
        c.environment = savedEnvironment_;
        c.globalNpmConfigs = savedNpmConfigs_;
        c.refresh();
        Defaults::shared().setFilePath(savedDefaults_);
    }

    // The Local submit runs the real Local run again.
    void useRealLocalRun() { MagicPopover::localRunner() = savedRunner_; }

    // The form as the host shows it: in a window of its own, on screen.
    MagicPopover& show(EditorModel& model) {
        host = std::make_unique<QWidget>();
        auto* form = new MagicPopover(model, ai, AgentConnect::shared(), MCPServer::shared(), [this] {
            ++closes;
            events << "close";
        }, *defaults);
        // As the Magic button hosts it: no margins, the popup as big as the form.
        auto* box = new QVBoxLayout(host.get());
        box->setContentsMargins(0, 0, 0, 0);
        box->setSizeConstraint(QLayout::SetFixedSize);
        box->addWidget(form);
        host->show();
        processEvents();
        return *form;
    }
    MagicPopover& form() { return *host->findChild<MagicPopover*>(); }

    // An executable file in the home folder.
    QString program(const QString& relative, const QByteArray& script) {
        const QString path = QDir(AgentConnect::shared().home).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Claude Code found, and registered with our server when `connected`.
    void claudeCode(bool connected, const QByteArray& script = "#!/bin/sh\nexit 0\n") {
        program(".local/bin/claude", script);
        if (connected) writeFile(".claude.json", R"({"mcpServers": {"quillframe": {"type": "http"}}})");
        AgentConnect::shared().refresh();
    }
    void writeFile(const QString& relative, const QByteArray& bytes) {
        const QString path = QDir(AgentConnect::shared().home).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A picture of `widget` into build/screenshots/.
    static void picture(QWidget& widget, const QString& name) {
        processEvents();
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(widget.grab().save(dir + "/" + name + ".png")) << name.toStdString();
    }

    MagicAgent ai;
    std::unique_ptr<QWidget> host;
    int closes = 0;
    QStringList runs;
    QStringList events;
    QList<QUrl> opened;
    bool browserOpens = true;  // what the stand-in browser answers

private:
    QString savedDefaults_;
    QString savedHome_;
    QStringList savedBins_;
    QProcessEnvironment savedEnvironment_;
    QStringList savedNpmConfigs_;
    std::function<void(const QString&, EditorModel&)> savedRunner_;
    std::function<bool(const QUrl&)> savedOpener_;
};

}  // namespace qf::test
