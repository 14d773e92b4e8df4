#pragma once

// An editor model's surroundings as the benches give them: settings and
// support folders of their own under `folder`, a manual clock that runs only
// when asked, and the self-test flag, so no timer starts and nothing is
// remembered between runs.

#include <memory>

#include <QString>

#include "editor/document_history.h"
#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/scheduler.h"
#include "model/project.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"

namespace qf::bench {

struct EditorBench {
    ManualScheduler clock;
    std::unique_ptr<Defaults> defaults;
    EditorEnvironment env;

    EditorBench(const QString& folder, const char* name) {
        setAppDataDirForTesting(folder + "/data");
        setAppConfigDirForTesting(folder + "/config");
        defaults = std::make_unique<Defaults>(folder + "/config/defaults.json");
        env.scheduler = &clock;
        env.defaults = defaults.get();
        env.arguments = {name, "--selftest"};
    }

    // A model with its launch done.
    std::unique_ptr<EditorModel> model() {
        auto m = std::make_unique<EditorModel>("bench", false, env);
        clock.runDue();
        return m;
    }
    // A model holding `p`, its first rebuild done too.
    std::unique_ptr<EditorModel> model(const Project& p) {
        auto m = model();
        m->history().load(p, std::nullopt, false);
        clock.runDue();
        return m;
    }
};

}  // namespace qf::bench
