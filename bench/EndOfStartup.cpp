// Loaded into a measured program with LD_PRELOAD: ends it when its start-up is over, so that a
// whole start-up can be timed without the program knowing it is measured. Qt runs the routine
// when the application object is created. Where the start-up ends is chosen by the environment:
//  - KORVANE_END_OF_STARTUP=shown: at the event loop's first turn, once the program has built and
//    shown its main window (the quit is posted before anything else, so it comes first);
//  - otherwise once the first frame has been drawn: a shown window is drawn on its first update
//    request, and the quit posted then is handled after that drawing.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

void quit()
{
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

class QuitAfterFirstFrame final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow() && widget->isVisible()) {
                QCoreApplication::instance()->removeEventFilter(this);
                quit();
            }
        }
        return false;
    }
};

void endTheStartup()
{
    if (qgetenv("KORVANE_END_OF_STARTUP") == "shown")
        quit();
    else
        QCoreApplication::instance()->installEventFilter(new QuitAfterFirstFrame);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(endTheStartup)
