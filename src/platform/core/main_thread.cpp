#include "platform/core/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qf {

namespace detail {

void postToMain(QPointer<QObject> guard, bool guarded, std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // the program is ending: there is no main loop left to run it
    QMetaObject::invokeMethod(
        app,
        [guard, guarded, work = std::move(work)] {
            if (!guarded || guard) work();
        },
        Qt::QueuedConnection);
}

}  // namespace detail

void onMainThread(QObject* guard, std::function<void()> work) {
    detail::postToMain(QPointer<QObject>(guard), guard != nullptr, std::move(work));
}

void onMainThread(std::function<void()> work) { onMainThread(nullptr, std::move(work)); }

}  // namespace qf
