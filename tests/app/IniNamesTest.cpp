// The sections and keys the program writes into its INI files are data: an agency's files from an
// earlier version are read by name. Every writer is driven once here, and the names found in each
// file are compared with the table below, exactly.

#include "candidate/CandidateWindow.h"
#include "catalogs/DocumentListsWindow.h"
#include "catalogs/FunctionsWindow.h"
#include "catalogs/PreTestsWindow.h"
#include "catalogs/ReceiptWaysWindow.h"
#include "core/MainWindow.h"
#include "dynamicinfo/DynamicInfoFieldsWindow.h"
#include "maillink/MailLinkWindow.h"
#include "merge/DocumentMergeDialog.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "vacancies/CompanyWindow.h"
#include "vacancies/VacancyWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

struct IniName {
    const char* file;
    const char* section;
    const char* key;
};

/// What the program writes, file by file, section by section.
const IniName kWritten[] = {
    // Beside the program: the database, the news of a new version, the last language, and the
    // numbering switch of each registration window that has one.
    {"AP001.INI", "DataBase", "PathDataBase"},
    {"AP001.INI", "Novidade", "cbExibMsg"},
    {"AP001.INI", "Novidade", "Versao"},
    {"AP001.INI", "Idioma", "Ultimo"},
    {"AP001.INI", "CadastroDeFuncao", "GerarCodigoAuto"},
    {"AP001.INI", "CadastroDePreteste", "GerarCodigoAuto"},
    {"AP001.INI", "CadastroDeFormaReceb", "GerarCodigoAuto"},
    {"AP001.INI", "CadastroDeListaDoc", "GerarCodigoAuto"},
    {"AP001.INI", "CadastroDeEmpresa", "GerarCodigoAuto"},
    {"AP001.INI", "CadastroDeVaga", "GerarCodigoAuto"},
    {"AP001.INI", "CadastroDeCandidatos", "GerarCodigoAuto"},
    {"AP001.INI", "ConfigInfDin", "GerarCodigoAuto"},
    // The windows' places: a section per window, named by its form key.
    {"Korvane.ini", "TFrmAP001_010", "Left"},
    {"Korvane.ini", "TFrmAP001_010", "Top"},
    {"Korvane.ini", "TfDlgMesclaDoc", "Left"},
    {"Korvane.ini", "TfDlgMesclaDoc", "Top"},
    {"Korvane.ini", "TfDlgMesclaDoc", "Width"},
    {"Korvane.ini", "TfDlgMesclaDoc", "Height"},
    {"Korvane.ini", "TfDlgMesclaDoc", "Maximized"},
    {"Korvane.ini", "TfDlgMesclaDoc", "fneArqModelo"},
    {"Korvane.ini", "TfDlgMesclaDoc", "deGravarArq"},
    // The mail link's settings.
    {"KRVLink.ini", "Pop3", "ServerName"},
    {"KRVLink.ini", "Pop3", "ServerPort"},
    {"KRVLink.ini", "Pop3", "ServerUser"},
    {"KRVLink.ini", "Pop3", "ServerPassword"},
    {"KRVLink.ini", "Pop3", "Tls"},
    {"KRVLink.ini", "Pop3", "RequireTls"},
    {"KRVLink.ini", "Timer", "Varredura"},
    {"KRVLink.ini", "Log", "GravarArquivo"},
    // The list of database update scripts: a script's entry is emptied once it ran.
    {"KorvaneConvBD.INI", "Database", "ArqConv1"},
};

/// "[Section] key" for every key of an INI file, in file order, as written.
QStringList namesIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    QString section;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            section = t;
        else if (const qsizetype eq = t.indexOf(QLatin1Char('=')); eq > 0)
            names << section + QLatin1Char(' ') + t.left(eq).trimmed();
    }
    return names;
}

class IniNames : public MaintenanceFixture {
protected:
    template <typename W>
    void showAndClose()
    {
        W window(context());
        window.show();
        QApplication::processEvents();
        window.close();
    }
};

} // namespace

TEST_F(IniNames, TheProgramWritesTheSameSectionsAndKeys)
{
    // AP001.INI holds only the database when the program starts (the fixture wrote it and the data
    // module wrote it again).
    {
        MainWindow main(context());
        main.show();
        QApplication::processEvents();
        main.close();
    }
    showAndClose<FunctionsWindow>();
    showAndClose<PreTestsWindow>();
    showAndClose<ReceiptWaysWindow>();
    showAndClose<DocumentListsWindow>();
    showAndClose<CompanyWindow>();
    showAndClose<VacancyWindow>();
    showAndClose<CandidateWindow>();
    showAndClose<DynamicInfoFieldsWindow>();
    showAndClose<DocumentMergeDialog>();
    {
        MailLinkWindow link(context(), {QStringLiteral("korvane")});
        link.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("secret"));
        link.saveSettings();
        link.show();
        auto* writeLog = link.findChild<QCheckBox*>(QStringLiteral("writeLogBox"));
        ASSERT_TRUE(writeLog->isVisible());
        const bool wasChecked = writeLog->isChecked();
        QTest::mouseClick(writeLog, Qt::LeftButton, {}, QPoint(8, writeLog->height() / 2));
        ASSERT_NE(writeLog->isChecked(), wasChecked);
        link.close();
    }
    testing_support::writeFile(appDir + QStringLiteral("KorvaneConvBD.INI"), "[Database]\nArqConv1=conv1.sql\n");
    testing_support::writeFile(appDir + QStringLiteral("conv1.sql"), "update TCONTREG set WPROX_TCOR = WPROX_TCOR@\n");
    dataModule->runUpdateScripts();

    for (const char* file : {"AP001.INI", "Korvane.ini", "KRVLink.ini", "KorvaneConvBD.INI"}) {
        QStringList expected;
        for (const IniName& n : kWritten)
            if (qstrcmp(n.file, file) == 0)
                expected << QStringLiteral("[%1] %2").arg(QString::fromLatin1(n.section), QString::fromLatin1(n.key));
        QStringList written = namesIn(appDir + QString::fromLatin1(file));
        expected.sort();
        written.sort();
        EXPECT_EQ(written, expected) << file;
    }
    EXPECT_TRUE(testing_support::readFile(appDir + QStringLiteral("KorvaneConvBD.INI")).contains("ArqConv1=\n"));
}
