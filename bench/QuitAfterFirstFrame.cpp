// Loaded into a measured program with LD_PRELOAD: ends it as soon as its event loop first runs, so
// that a whole start-up can be timed without the program knowing it is measured. Qt runs the
// routine when the application object is created; the posted quit is handled by the first turn of
// the event loop, after the program has shown its main window.

#include <QCoreApplication>
#include <QTimer>

namespace {

void quitWhenTheEventLoopRuns()
{
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(quitWhenTheEventLoopRuns)
