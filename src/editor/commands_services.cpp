// The services the editing commands use, and where the model finds them.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include "editor/command_services.h"
#include "editor/editor_model.h"
#include "media/levels/audio_levels.h"
#include "platform/core/worker_pool.h"
#include "render/compositor/timeline_stills.h"

namespace qf {

// Supplies the services that editing commands call through and decides which set a model gets. The
// default set is built once, on the first call, by a lambda run inside a function-local static, so
// models without services of their own share one tracker and one stills builder. commandServices()
// chooses between the model's own set and this one at each call and returns a mutable reference,
// so a change made through the shared set is seen by the others using it.
CommandServices& CommandServices::standard() {
    static CommandServices services = [] {
        CommandServices s;
        s.envelopeDB = AudioLevels::envelopeDB;
        s.peakDB = AudioLevels::peakDB;
        s.tracker = std::make_shared<SubjectTracker>();
        s.mattes = SubjectMattes::shared();
        s.stills = std::make_shared<TimelineStills>();
        s.background = [](std::function<void()> work) { backgroundWork().async(std::move(work)); };
        // Without a QGuiApplication, as under a plain QCoreApplication, the cast gives null and no
        // modifiers are reported instead of asking a GUI that isn't there.
        s.modifiers = [] {
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                return QGuiApplication::queryKeyboardModifiers();
            return Qt::KeyboardModifiers(Qt::NoModifier);
        };
        s.endTextEditing = [] {
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
            QObject* focus = QGuiApplication::focusObject();
            if (!focus) return;
            // Named by class so the model needs no widget library.
            const bool editingText = focus->inherits("QLineEdit") || focus->inherits("QTextEdit") ||
                                     focus->inherits("QPlainTextEdit") || focus->inherits("QAbstractSpinBox");
            if (!editingText) return;
            // The window takes the keyboard: the field loses it and commits.
            QObject* window = focus;
            while (window->parent() && window->parent()->inherits("QWidget")) window = window->parent();
            // The direct connection makes the focus change happen before this returns, so a
            // command that follows sees the committed text. A field with no widget parent is its
            // own window and is left alone.
            if (window != focus) QMetaObject::invokeMethod(window, "setFocus", Qt::DirectConnection);
        };
        return s;
    }();
    return services;
}

// A null pointer puts the model back on the standard set.
void EditorModel::setCommandServices(std::shared_ptr<CommandServices> services) {
    commandServices_ = std::move(services);
}

CommandServices& EditorModel::commandServices() const {
    return commandServices_ ? *commandServices_ : CommandServices::standard();
}

}  // namespace qf
