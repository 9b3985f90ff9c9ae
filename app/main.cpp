// Start-up: the data module first, then the main window; the data module is destroyed last.

#include "app/StderrMessages.h"
#include "core/uConfig.h"
#include "core/uFuncoes.h"
#include "core/uMainDataModule.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));

    StderrMessages messages;
    TDmAP001 dataModule(AppDir(), &messages);
    DmAP001 = &dataModule;

    QMainWindow mainWindow;
    mainWindow.setObjectName(QStringLiteral("MainForm"));
    mainWindow.setWindowTitle(QStringLiteral("Korvane - Gestão de Currículos"));
    auto* banner = new QLabel(QStringLiteral("Korvane ") + GetFileVersion(), &mainWindow);
    banner->setAlignment(Qt::AlignCenter);
    mainWindow.setCentralWidget(banner);
    mainWindow.statusBar()->showMessage(dataModule.DtbAP001.databaseName());
    mainWindow.showMaximized();
    const int rc = QApplication::exec();
    DmAP001 = nullptr;
    return rc;
}
