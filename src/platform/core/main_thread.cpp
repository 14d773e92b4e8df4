#include "platform/core/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace qf {

namespace detail {

void postToMain(QPointer<QObject> guard, bool guarded, std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // the program is ending: there is no main loop left to run it
    // On the main thread the guard itself carries the call, so a guard that
    // goes takes its queued work (and what that work holds) with it at once.
    // From another thread only the application object is safe to post to:
    // the guard may be being destroyed on the main thread at this moment.
    QObject* carrier = app;
    if (guarded && QThread::currentThread() == app->thread()) {
        if (!guard) return;  // gone already: nobody waits for it
        if (guard->thread() == app->thread()) carrier = guard.data();
    }
    QMetaObject::invokeMethod(
        carrier,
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
