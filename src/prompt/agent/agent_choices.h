#pragma once

// The model and effort each agent runs with, remembered in the defaults
// under "magicModel.<kind>" and "magicEffort.<kind>", and which agents can be
// used now. Claude's models are a fixed table; Codex's candidates are kept
// only when Codex's own models cache lists them. Nothing is cached here: the
// cache file and the defaults are read on every call.

#include <vector>

#include <QString>
#include <QStringList>

#include "magic/magic_agent.h"

namespace qf {

class Defaults;

struct AgentChoices {
    struct ModelOption {
        QString id;
        QString name;
        QString blurb;
        QStringList efforts;
        QString defaultEffort;
        friend bool operator==(const ModelOption&, const ModelOption&) = default;
    };

    // `home` stands for the user's home folder (Codex's cache is read under it).
    static std::vector<ModelOption> models(MagicAgent::Kind kind, const QString& home);
    static QString model(MagicAgent::Kind kind, const Defaults& defaults, const QString& home);
    static QString effort(MagicAgent::Kind kind, const Defaults& defaults, const QString& home);
    static QString modelName(MagicAgent::Kind kind, const Defaults& defaults, const QString& home);
    // "Opus 5.5 · Medium", "Haiku 5.5 · Extra high".
    static QString modelLabel(MagicAgent::Kind kind, const Defaults& defaults, const QString& home);
    static void setModel(const QString& model, const QString& effort, MagicAgent::Kind kind, Defaults& defaults);
};

struct AgentAvailability {
    // Connected to the MCP server, and AI apps are allowed to use it.
    static bool connected(MagicAgent::Kind kind);
    // Its command-line program is found.
    static bool runnable(MagicAgent::Kind kind);
    // Connected and runnable, Claude first.
    static std::vector<MagicAgent::Kind> available();
    // One of its apps or its command-line program is on this computer.
    static bool installed(MagicAgent::Kind kind);
    // Whether the system knows an application by this identifier. The agents'
    // desktop apps do not exist on Linux, so this answers no.
    static bool appInstalled(const QString& identifier);
};

}  // namespace qf
