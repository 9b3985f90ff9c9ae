/*
 * Test fixture that runs the mail link window against a real Dovecot POP3 server on loopback, on a
 * prepared database. Before the constructor body runs, each test gets a temporary folder. The
 * constructor points the program ini at the test database, makes that folder current, builds a
 * DataModule on it and starts the server. It then writes KRVLink.ini for the server's port. Tests
 * call open() to build a window, and the destructor drops the window before the DataModule.
 */
#pragma once

// The mail link window against a real Dovecot POP3 server on loopback, on a prepared database.

#include "core/DataModule.h"
#include "core/Localization.h"
#include "maillink/MailLinkWindow.h"
#include "platform/i18n/LanguageManager.h"
#include "tests/maillink/CvMessages.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

/// The mail link window against a real Dovecot POP3 server on loopback.
class MailLinkTest : public ::testing::Test {
protected:
    MailLinkTest()
    {
        writeProgramIni(appDir, database.path());
        previousFolder = QDir::currentPath();
        // Log files such as KRVLink.txt land in the current folder, so tests read them from
        // dir.path().
        QDir::setCurrent(dir.path());
        dataModule = std::make_unique<DataModule>(appDir, &services);
        // ADD_FAILURE records the failure without ending construction, so configure still writes a
        // KRVLink.ini.
        if (!server.start())
            ADD_FAILURE() << server.error().toStdString();
        configure(server.port());
    }
    ~MailLinkTest() override
    {
        window.reset();
        dataModule.reset();
        QDir::setCurrent(previousFolder);
    }
    void configure(int port, const QString& extra = {})
    {
        // Varredura=5 sets the five-minute scan period; tests rewrite the whole file, so any
        // earlier settings such as the [Log] choice are dropped.
        writeFile(appDir + QStringLiteral("KRVLink.ini"),
                  (QStringLiteral("[Pop3]\nServerName=127.0.0.1\nServerPort=%1\nServerUser=seu_login\n%2[Timer]\nVarredura=5\n")
                       .arg(port).arg(extra)).toUtf8());
    }
    MailLinkWindow& open(const QStringList& arguments = {QStringLiteral("korvane")})
    {
        // Assigning destroys any previous window once the new one is built, so a reference
        // returned by an earlier open dangles.
        window = std::make_unique<MailLinkWindow>(AppContext{*dataModule, services, languages, appDir}, arguments, &mainWindow);
        return *window;
    }
    QString label(const char* name) { return window->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    int candidates() { return database.scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(); }
    QString names() { return database.scalar(QStringLiteral("select list(SNOME, '|') from (select SNOME from TCANDIDATO order by SNOME)")).toString(); }

    TestDatabase database;
    QTemporaryDir dir;
    // Relies on dir being declared, and so initialised, before it.
    QString appDir = dir.path() + QLatin1Char('/');
    QString previousFolder;
    FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
    DovecotServer server;
    QMainWindow mainWindow;
    std::unique_ptr<MailLinkWindow> window;
};

} // namespace testing_support
