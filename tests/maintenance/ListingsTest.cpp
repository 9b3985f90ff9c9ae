/*
 * Renders catalog listing reports to a PDF in the fixture's temporary folder and reads the text
 * back with pdftotext in layout mode, one string per page split at form feeds. expectFrame then
 * checks every page for the report title, the same timestamp and its own 1-based page number. The
 * tests cover a long functions listing, the pre-test and ways-of-receipt listings, and the
 * document-list dialog choosing and printing one list.
 */
#include "catalogs/CatalogReport.h"
#include "catalogs/DocumentListPrintDialog.h"
#include "platform/db/Transaction.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QComboBox>
#include <QProcess>

/// The listings rendered to PDF and read back with pdftotext.
class ListingsTest : public MaintenanceFixture {
protected:
    QStringList pdfPages(report::Report& r)
    {
        // Every call writes the same file name, overwriting the previous listing.
        const QString pdf = dir.path() + QStringLiteral("/listing.pdf");
        EXPECT_TRUE(r.writePdf(pdf));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        // pdftotext ends each page with a form feed, so the piece after the last one is blank;
        // dropping it keeps one entry per page.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    void expectFrame(const QStringList& pages, const QString& title)
    {
        for (int i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(pages[i].contains(title)) << i;
            EXPECT_TRUE(pages[i].contains(QStringLiteral("13/12/2026 09:30:00"))) << i;
            // Page index 0 must show Página: 1, so the printed numbering runs in step with the
            // list.
            EXPECT_TRUE(pages[i].contains(QStringLiteral("Página: %1").arg(i + 1))) << pages[i].toStdString();
        }
    }
};

TEST_F(ListingsTest, FunctionListingOfFiveHundredFunctionsSpansPages)
{
    // n starts at 100 and is incremented before each insert, so rows 101 to 580 are added: 480
    // functions.
    database.exec(QStringLiteral("execute block as declare n integer = 100; begin while (n < 580) do begin n = n + 1; "
                                 "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO, MRESPONSAB) values (:n, 'Função número ' || :n, 'Responsável por ' || :n); end end"));
    FunctionsListingReport r(context());
    const QStringList pages = pdfPages(r);
    ASSERT_GT(pages.size(), 10);
    expectFrame(pages, QStringLiteral("Relatório de Cadastro de Funções"));
    const QString all = pages.join(QLatin1Char('\n'));
    for (int n = 101; n <= 580; ++n)
        EXPECT_TRUE(all.contains(QStringLiteral("Função número %1\n").arg(n)) || all.contains(QStringLiteral("Função número %1 ").arg(n))) << n;
    db::DataSet functions;
    functions.setConnection(&database.connection());
    db::Transaction t(&database.connection());
    functions.setTransaction(&t);
    functions.setSelectSql(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO <= 20"));
    for (functions.open(); !functions.eof(); functions.next())
        EXPECT_TRUE(all.contains(functions.field(0).asString())) << functions.field(0).asString().toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Responsabilidades")));
    // One Requisitos per function: the 480 inserted plus the rows already in the table make 500.
    EXPECT_EQ(all.count(QStringLiteral("Requisitos")), 500);
}

TEST_F(ListingsTest, PreTestAndWaysOfReceiptListings)
{
    PreTestsListingReport tests(context());
    const QStringList p = pdfPages(tests);
    expectFrame(p, QStringLiteral("Relatório de Pré-Teste"));
    for (const char* s : {"Código", "Descrição", "Arquivo", "Teste de Português", "Teste de Informática"})
        EXPECT_TRUE(p.join(QLatin1Char('\n')).contains(QString::fromUtf8(s))) << s;

    ReceiptWaysListingReport ways(context());
    const report::PageModel model = ways.render();
    EXPECT_NEAR(model.paperMm.width(), 215.9, 0.1);  // Letter
    const QStringList w = pdfPages(ways);
    expectFrame(w, QStringLiteral("Relatório Formas de Recebimento"));
    for (const char* s : {"Korvane Web", "Pessoalmente", "E-mail", "Indicação", "Anúncio em Jornal"})
        EXPECT_TRUE(w.join(QLatin1Char('\n')).contains(QString::fromUtf8(s))) << s;
}

TEST_F(ListingsTest, DocumentListWindowPrintsTheChosenList)
{
    database.exec(QStringLiteral("insert into TLISTADOC (WLISTADOC, SDESCRLISTADOC, MDOCUMENTOS) values (7, 'Admissão', 'Exame médico')"));
    DocumentListPrintDialog w(context());
    w.show();
    QStringList items;
    for (int i = 0; i < w.lists()->count(); ++i)
        items << w.lists()->itemText(i);
    // The inserted list repeats an existing description, so the two Admissão items differ only by
    // key.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Admissão"), QStringLiteral("Estágio"), QStringLiteral("Temporário"), QStringLiteral("Admissão")}));
    w.lists()->setCurrentIndex(3);
    ASSERT_TRUE(w.chosenKey().has_value());
    // Index 3 is the inserted list, so its key must be 7.
    EXPECT_EQ(*w.chosenKey(), 7);
    w.printListing();
    // Printing opens the preview as a modal window, which the fake services record by name.
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("ReportPreview")});

    DocumentListReport r(context());
    r.setListKey(7);
    const QStringList p = pdfPages(r);
    expectFrame(p, QStringLiteral("Relatório Lista de Documentos"));
    EXPECT_TRUE(p.join(QLatin1Char('\n')).contains(QStringLiteral("Exame médico")));
    // With setListKey(7) the report is expected to show only list 7, so this text must be absent.
    EXPECT_FALSE(p.join(QLatin1Char('\n')).contains(QStringLiteral("Carteira de Trabalho")));
}
