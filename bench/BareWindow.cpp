// The yardstick of the start-up benchmark: a bare Qt main window (a menu and a status bar), shown.
// With "--maximized" it takes the whole screen as the program's main window does, so that both
// draw (and clear) a first frame of the same size. Like the program, it runs until it is closed;
// the benchmark's preloaded module ends it once its first frame has been drawn.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&Arquivo"))->addAction(QStringLiteral("Sair"));
    window.statusBar()->showMessage(QStringLiteral("Pronto"));
    if (QCoreApplication::arguments().contains(QStringLiteral("--maximized"))) {
        window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window.setWindowState(Qt::WindowMaximized);
    }
    window.show();
    return QApplication::exec();
}
