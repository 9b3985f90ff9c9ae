// Loaded into a measured program with LD_PRELOAD: ends it once its first window is on the screen,
// so that a whole start-up can be timed without the program knowing it is measured. Qt runs the
// routine when the application object is created. A shown window is drawn on its first update
// request; the quit posted then is handled after that drawing, so the time includes the first
// frame the user sees, not only the building of the window.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class QuitAfterFirstFrame final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow() && widget->isVisible()) {
                QCoreApplication::instance()->removeEventFilter(this);
                QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            }
        }
        return false;
    }
};

void quitAfterTheFirstFrame()
{
    QCoreApplication::instance()->installEventFilter(new QuitAfterFirstFrame);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(quitAfterTheFirstFrame)
