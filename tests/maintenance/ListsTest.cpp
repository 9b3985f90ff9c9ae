#include "maintenance/ucdDiversos.h"
#include "maintenance/udlgRecriaTabelas.h"
#include "platform/ui/DBGrid.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QToolButton>

using ui::Answer;

class ListEditorTest : public MaintenanceFixture {
protected:
    std::unique_ptr<TfcdDiversos> open(const char* table, const char* key, const char* extra, const char* text)
    {
        auto editor = std::make_unique<TfcdDiversos>(context());
        editor->setCaption(QStringLiteral("Lista dos Bairros"));
        editor->OpenList(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(extra), QString::fromLatin1(text));
        editor->show();
        return editor;
    }
    void typeNewRow(TfcdDiversos& e, const QString& text)
    {
        e.ToolButton1Click();
        QAbstractItemModel* m = e.grid()->model();
        m->setData(m->index(e.table().recNo(), m->columnCount() - 1), text, Qt::EditRole);
    }
};

TEST_F(ListEditorTest, NewRowsTakeConsecutiveNumbersOnlyWhenPosted)
{
    const int before = committed(QStringLiteral("select WPROX_TBAIRRO from TCONTREG")).toInt();
    auto e = open("TBAIRRO", "WBAIRRO", "", "SBAIRRO");
    e->ToolButton1Click();
    e->ToolButton3Click();  // cancelled before posting: no number
    EXPECT_EQ(committed(QStringLiteral("select WPROX_TBAIRRO from TCONTREG")).toInt(), before);
    typeNewRow(*e, QStringLiteral("Jardim Paulista"));
    e->ToolButton4Click();
    typeNewRow(*e, QStringLiteral("Vila Madalena"));
    e->ToolButton4Click();
    EXPECT_EQ(committed(QStringLiteral("select WPROX_TBAIRRO from TCONTREG")).toInt(), before + 2);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Jardim Paulista'")).toInt(), 0);  // not yet
    e->ToolButton5Click();
    EXPECT_EQ(committed(QStringLiteral("select list(WBAIRRO) from TBAIRRO where SBAIRRO in ('Jardim Paulista', 'Vila Madalena')")).toString(),
              QStringLiteral("%1,%2").arg(before + 1).arg(before + 2));
}

TEST_F(ListEditorTest, ClosingWithAPendingRowAnsweredNoDiscardsItAndCommitsTheRest)
{
    auto e = open("TBAIRRO", "WBAIRRO", "", "SBAIRRO");
    typeNewRow(*e, QStringLiteral("Fica"));
    e->ToolButton4Click();
    typeNewRow(*e, QStringLiteral("Some"));
    services.answers = {Answer::No};
    e->close();
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("Deseja salvar as alterações")});
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Fica'")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Some'")).toInt(), 0);
}

TEST_F(ListEditorTest, DynamicGroupsShowTheirFlagAndNumberTheFirstColumn)
{
    auto e = open("TGRUPOINFDIN", "DWGRUPOINFDIN", "sEXIBIR", "SNOMEGRUPO");
    QAbstractItemModel* m = e->grid()->model();
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("sEXIBIR"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Descrição"));
    typeNewRow(*e, QStringLiteral("Idiomas"));
    e->ToolButton4Click();
    e->close();
    EXPECT_EQ(committed(QStringLiteral("select WGRUPO from TGRUPOINFDIN where SNOMEGRUPO = 'Idiomas'")).toInt(), 3);
}

TEST_F(ListEditorTest, DeleteAsks)
{
    auto e = open("TCOR", "WCOR", "", "SCOR");
    services.answers = {Answer::Yes};
    e->ToolButton2Click();
    e->close();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCOR")).toInt(), 4);
}

class RebuildTest : public MaintenanceFixture {
protected:
    QString list(const char* table, const char* key, const char* text)
    {
        return committed(QStringLiteral("select list(%2 || '=' || coalesce(%3, '<null>'), ',') from (select * from %1 order by %2)")
                             .arg(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(text)))
            .toString();
    }
    QStringList run()
    {
        TfdlgRecriaTabelas d(context());
        d.BitBtn1Click();
        if (dm->IBTransactionAP001.isActive())
            dm->IBTransactionAP001.commit();
        return d.summary();
    }
};

TEST_F(RebuildTest, ListsAreRefilledFromTheStoredTextsTwiceAlike)
{
    database.exec(QStringLiteral("update TCANDIDATO set SBAIRRO = trim(case when DWCANDIDATO < 10 then 'Centro' else 'Vila Nova' end)"));
    database.exec(QStringLiteral("update TCANDIDATO set SINDICADOPOR = null"));
    const QStringList summary = run();
    EXPECT_EQ(list("TBAIRRO", "WBAIRRO", "SBAIRRO"), QStringLiteral("1=Centro,2=Vila Nova"));
    EXPECT_EQ(list("TINDICADOPOR", "WINDICADOPOR", "SINDICADOPOR"), QString());  // every value null: empty
    EXPECT_EQ(summary.size(), 7);
    EXPECT_EQ(summary[1], QStringLiteral(" registros foram adicionados em : TBAIRRO"));
    const QString status = list("TSTATUS", "WSTATUS", "SSTATUS");
    run();
    EXPECT_EQ(list("TBAIRRO", "WBAIRRO", "SBAIRRO"), QStringLiteral("1=Centro,2=Vila Nova"));
    EXPECT_EQ(list("TSTATUS", "WSTATUS", "SSTATUS"), status);
}

TEST_F(RebuildTest, TheNextRowAddedAfterARebuildGetsAFreeCode)
{
    database.exec(QStringLiteral("update TCANDIDATO set SAREAPRETEND = 'Área ' || mod(DWCANDIDATO, 5)"));
    database.exec(QStringLiteral("update TCONTREG set WPROX_TAREAPRETEND = 2"));
    run();
    const int rows = committed(QStringLiteral("select count(*) from TAREAPRETEND")).toInt();
    ASSERT_GT(rows, 2);
    EXPECT_EQ(dm->NextCounter(QStringLiteral("TAREAPRETEND")), rows + 1);
}
