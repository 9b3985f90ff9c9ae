/*
 * Gives each vacancy test its own seeded database, a program folder in a temporary directory, fake
 * services and a language manager. It writes an ini that points at the database and builds the
 * DataModule on top of all of these. Tests reach them through context(), which bundles the data
 * module, services, languages and folder. committed reads through the test database directly, so
 * it sees only what the program has committed. Members are declared so that database and dir exist
 * before appDir, services and languages are built.
 */
#pragma once

#include "core/AppContext.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "platform/i18n/LanguageManager.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

/// A program folder on a small agency: three companies, three vacancies, the vacancy lists, two
/// selection situations and two candidates with two entries (one of them without a situation,
/// as the filter window links candidates), all committed.
class VacancyFixture : public ::testing::Test {
protected:
    VacancyFixture()
    {
        // The final update sets the TCONTREG counters equal to the highest keys inserted above,
        // such as 3 for TVAGA and 2 for TVAGACANDSTATUS.
        for (const char* sql : {
                 "insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA, SUF) values (1, 'Padaria Pão Dourado', 'SP')",
                 "insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA, SUF) values (2, 'Banco Paulista', 'RJ')",
                 "insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (3, 'Acme')",
                 "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSITUACAO) values (1, 'Padeiro', 1, 'Aberta')",
                 "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSITUACAO) values (2, 'Caixa', 2, 'Aberta')",
                 "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSITUACAO) values (3, 'Gerente', 2, 'Fechada')",
                 "insert into TSEGMENTO (WSEGMENTO, SSEGMENTO) values (1, 'Serviços')",
                 "insert into TSEGMENTO (WSEGMENTO, SSEGMENTO) values (2, 'Comércio')",
                 "insert into TSEGMENTO (WSEGMENTO, SSEGMENTO) values (3, null)",
                 "insert into TTPVAGA (WTPVAGA, STPVAGA) values (1, 'Efetiva')",
                 "insert into TSTATUS (WSTATUS, SSTATUS) values (1, 'Aberta')",
                 "insert into TSTATUS (WSTATUS, SSTATUS) values (2, 'Fechada')",
                 "insert into TTPANUNCIO (WTPANUNCIO, STPANUNCIO) values (1, 'Jornal')",
                 "insert into TVAGACANDSTATUS (BYSTATUS, SDESCRSTATUS) values (1, 'Selecionado')",
                 "insert into TVAGACANDSTATUS (BYSTATUS, SDESCRSTATUS) values (2, 'Aprovado')",
                 "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (10, 'Ana Souza')",
                 "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (11, 'Bruno Lima')",
                 "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, SINFCOMPL, DTSELECAO, BYSTATUS) "
                 "values (1, 10, 'Entrevista marcada', '2026-01-05', 1)",
                 "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, DTSELECAO) values (2, 10, '2025-12-01')",
                 "update TCONTREG set WPROX_TEMPRESA = 3, WPROX_TVAGA = 3, WPROX_TSEGMENTO = 3, WPROX_TVAGACANDSTATUS = 2"})
            database.exec(QString::fromUtf8(sql));
        // The ini is written after seeding, so the data module built next opens the filled
        // database.
        testing_support::writeProgramIni(appDir, database.path());
        dataModule = std::make_unique<DataModule>(appDir, &services);
    }
    // The data module is released first, while the services and database it was given still exist.
    ~VacancyFixture() override { dataModule.reset(); }

    AppContext context() { return AppContext{*dataModule, services, languages, appDir}; }
    /// A value as another operator sees it: committed data only.
    QVariant committed(const QString& sql) { return database.scalar(sql); }
    // Same as committed but returns an int, which takes a plain C string for convenience.
    int committedInt(const char* sql) { return database.scalar(QString::fromUtf8(sql)).toInt(); }
    /// The English language file beside the program, registered.
    void registerEnglish()
    {
        // KORVANE_SOURCE_DIR is a compile-time path to the source tree's language files.
        QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), appDir + QStringLiteral("Korvane_English.lng"));
        languages.registerFolder(appDir);
    }

    template <typename T = QWidget>
    static T* child(const QObject* window, const char* name)
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, so a missing child is reported by name and null is returned
        // to the caller.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    /// A real press and release on a button.
    static void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    testing_support::TestDatabase database;
    QTemporaryDir dir;
    // The trailing slash lets file names be appended directly, as in appDir plus AP001.INI; dir
    // must be declared before this member.
    QString appDir = dir.path() + QLatin1Char('/');
    testing_support::FakeServices services;
    // The manager starts from the base language and its built-in constants; other languages come
    // only from registered folders.
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
};
