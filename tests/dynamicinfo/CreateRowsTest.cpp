#include "core/AppContext.h"
#include "core/DataModule.h"
#include "dynamicinfo/CreateDynamicInfoRows.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/maintenance/MaintenanceFixture.h"

/// The empty value rows a candidate gets when his row is first saved.
class CreateRowsTest : public MaintenanceFixture {
protected:
    CreateRowsTest()
    {
        database.exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (500, 'NOVO CANDIDATO')"));
        // A third field shown in a hidden group, and a hidden field: the group's flag does not
        // matter, the field's does.
        database.exec(QStringLiteral("insert into TGRUPOINFDIN (WGRUPO, SNOMEGRUPO, SEXIBIR) values (3, 'Oculto', 'N')"));
        database.exec(QStringLiteral("insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, SEXIBIR) values (5, 3, 'Em grupo oculto', 1, 'S')"));
        database.exec(QStringLiteral("insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, SEXIBIR) values (6, 1, 'Oculto', 1, 'N')"));
    }
    /// As the candidate window calls it: with the candidate's row open in the default transaction.
    int create(int candidate)
    {
        if (!candidateRow.isOpen()) {
            candidateRow.setSql(QStringLiteral("select * from TCANDIDATO"));
            candidateRow.open();
        }
        return CreateDynamicInfoRows(dataModule->connection, dataModule->transaction, candidate);
    }
    QString rowsOf(int candidate)
    {
        return committed(QStringLiteral("select list(DWCAMPOINFDIN || '=' || coalesce(SVALORCAMPO, 'null'), ' ') from "
                                        "(select * from TCANDIDATOINFDIN where DWCANDIDATO = %1 order by DWCAMPOINFDIN)")
                             .arg(candidate))
            .toString();
    }
    db::Query candidateRow{&dataModule->connection, &dataModule->transaction};
};

TEST_F(CreateRowsTest, ANewCandidateGetsOneEmptyRowPerShownFieldWhateverItsGroup)
{
    EXPECT_EQ(create(500), 5);
    EXPECT_EQ(rowsOf(500), QString());  // nothing committed by the routine itself
    dataModule->transaction.commitRetaining();
    EXPECT_EQ(rowsOf(500), QStringLiteral("1=null 2=null 3=null 4=null 5=null"));
}

TEST_F(CreateRowsTest, ACandidateWithAnyRowGetsNoneAdded)
{
    database.exec(QStringLiteral("insert into TCANDIDATOINFDIN (DWCANDIDATO, DWCAMPOINFDIN, SVALORCAMPO) values (500, 4, 'Xadrez')"));
    EXPECT_EQ(create(500), 0);
    EXPECT_EQ(create(1), 0);  // a demo candidate with all his rows
    dataModule->transaction.commitRetaining();
    EXPECT_EQ(rowsOf(500), QStringLiteral("4=Xadrez"));
}

TEST_F(CreateRowsTest, AFailureReachesTheCaller)
{
    // A key that names no candidate: the database refuses the first row.
    EXPECT_THROW(create(999), db::DbError);
    dataModule->transaction.commitRetaining();
    EXPECT_EQ(rowsOf(999), QString());
}
