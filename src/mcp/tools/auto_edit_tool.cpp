#include "mcp/tools/auto_edit_tool.h"

#include <QTimer>

#include "editor/document_history.h"
#include "magic/local/local_recipe.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "mcp/tools/perform.h"

namespace qf::MCPTools {

namespace {

bool magicWorking() { return MagicShow::current() != nullptr || MagicState::shared().busy(); }

// Looks every `ms` until no show plays and Magic is not busy, then runs
// `then`. There is no limit: the run or show being waited for always ends.
void afterMagic(const CallPtr& call, int ms, std::function<void()> then) {
    if (!magicWorking()) {
        then();
        return;
    }
    auto again = [call, ms, then = std::move(then)]() mutable { afterMagic(call, ms, std::move(then)); };
    if (call->context)
        QTimer::singleShot(ms, call->context, std::move(again));
    else
        QTimer::singleShot(ms, std::move(again));
}

void later(const CallPtr& call, int ms, std::function<void()> then) {
    if (call->context)
        QTimer::singleShot(ms, call->context, std::move(then));
    else
        QTimer::singleShot(ms, std::move(then));
}

}  // namespace

void autoEdit(const CallPtr& call) {
    call->run([&]() -> Json {
        call->notInMagic();
        // In turn with the edits asked for before it, like every change.
        boundedTurn(call, *call->model, [call](EditorModel* model) {
            if (model) MagicShow::start(*model, false, LocalRecipe::plain, nullptr);
            later(call, 100, [call] {
                afterMagic(call, 100, [call] {
                    call->run([&] {
                        const std::string title =
                            call->model ? call->model->history().title().toStdString() : std::string("Untitled");
                        return json(projectJSON(call->now(), title, call->playhead()));
                    });
                });
            });
        });
        return nullptr;
    });
}

}  // namespace qf::MCPTools
