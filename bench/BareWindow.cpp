// The yardstick of the start-up benchmark: a bare Qt main window (a menu and a status bar), shown
// and closed as soon as the event loop runs.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&Arquivo"))->addAction(QStringLiteral("Sair"));
    window.statusBar()->showMessage(QStringLiteral("Pronto"));
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
