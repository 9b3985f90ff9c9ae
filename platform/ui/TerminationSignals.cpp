/*
 * Blocks the termination signals and has a detached thread wait for them with sigwait, turning
 * each one into a queued quit of the application.
 */
#include "platform/ui/TerminationSignals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <csignal>
#include <pthread.h>
#include <thread>

namespace ui {

void routeTerminationSignalsToQuit()
{
    // Static, so the capture-less thread lambda can use it for the program's whole life.
    static sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGHUP);
    // Threads started later inherit this blocked mask.
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
    std::thread([] {
        for (;;) {
            int received = 0;
            if (sigwait(&termination, &received) != 0)
                continue;
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
            else
                std::_Exit(128 + received);  // nothing to close yet
        }
    }).detach();
}

} // namespace ui
