/*
 * Raises real server errors against the test database and checks that db::operatorWording turns
 * each one into fixed text for the operator, while the server's own message stays in the DbError.
 * Each statement runs in its own transaction, which is rolled back afterwards, so every case
 * starts from the same seeded rows. Lock conflicts, unknown codes and errors from the data layer
 * itself are built by hand.
 */
#include "platform/db/DbError.h"
#include "platform/db/ErrorWording.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using testing_support::TestDatabase;

namespace {

/// The error the server raises for a statement, as the data layer throws it.
db::DbError serverError(TestDatabase& database, const QString& sql)
{
    // A fresh transaction per statement keeps one case's effects out of the next.
    db::Transaction transaction(&database.connection());
    db::Query query(&database.connection(), &transaction);
    query.setSql(sql);
    try {
        query.execSql();
    } catch (const db::DbError& e) {
        // Rolled back before the error is returned, so the seeded rows are back as they were for
        // the next case.
        transaction.rollback();
        return e;
    }
    // Reached only when the statement succeeded; its changes are undone before the failure is
    // reported.
    transaction.rollback();
    ADD_FAILURE() << "no error from: " << sql.toStdString();
    // The failure is already recorded, and returning an error lets the loop go on to the remaining
    // cases.
    return db::DbError(QString());
}

} // namespace

// The engine's common errors, raised for real, each worded for the operator; the server's own
// text stays in the error for the details.
TEST(ErrorWordingTest, TheEnginesCommonErrorsInTheOperatorsWords)
{
    TestDatabase database;
    // Each seeded row sets up a violation: function 1 makes inserting key 1 again a duplicate.
    // Course 1 is referenced by the candidate-course row below, so deleting it fails. No candidate
    // 99 exists, so the third case names a missing parent.
    database.exec(QStringLiteral("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (1, 'Analista')"));
    database.exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (1, 'Ana')"));
    database.exec(QStringLiteral("insert into TCURSOS (DWCURSOS, SNOMECURSO) values (1, 'Curso')"));
    database.exec(QStringLiteral("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, DWCURSO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO) values (1, 1, 1, 'Escola', 7, 1)"));
    // Each case pairs a statement that must fail with the exact wording expected for it.
    const struct {
        const char* sql;
        const char* wording;
    } cases[] = {
        {"insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (1, 'Outra')",
         "A record with this value already exists, and it must be unique. Change the value and save again."},
        {"delete from TCURSOS where DWCURSOS = 1",
         "This record is in use by other records, so it cannot be deleted and its code cannot change. Remove or change those records first."},
        {"insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, DWCURSO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO) values (2, 99, 1, 'Escola', 7, 1)",
         "The value chosen no longer exists where it comes from (another operator may have deleted it). Choose another and save again."},
        {"update TCANDIDATO set BYESTCIVIL = 99999 where DWCANDIDATO = 1",
         "A number is too large for its field. Check the value and save again."},
        {"update TFUNCAO set SDESCRFUNCAO = cast(rpad('x', 300, 'x') as varchar(300)) where WFUNCAO = 1",
         "A text is longer than its field holds. Shorten it and save again."},
        {"update TCANDIDATO set WFORMARECEB = cast('abc' as integer) where DWCANDIDATO = 1",
         "\"abc\" is not valid for its field. Check it and save again."},
        {"update TCANDIDATOCURSO set SENTIDADE = null where DWCONTADOR = 1", "The field SENTIDADE must be filled in."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const db::DbError error = serverError(database, QString::fromUtf8(c.sql));
        // On a mismatch, the server's text is printed next to the failure.
        EXPECT_EQ(db::operatorWording(error), QString::fromUtf8(c.wording)) << error.message().toStdString();
        // The wording replaces nothing: the server's message must still be carried.
        EXPECT_FALSE(error.message().isEmpty());
    }
    // A lock conflict (another transaction holds the row) and an error of no known kind.
    EXPECT_EQ(db::operatorWording(db::DbError(QStringLiteral("lock conflict on no wait transaction"), 335544345)),
              QStringLiteral("Another operator is changing this same record right now. Wait a moment and save again; your changes "
                             "are still on the screen."));
    // A code with no known wording gives an empty text, and the caller then has only the server
    // message.
    EXPECT_TRUE(db::operatorWording(db::DbError(QStringLiteral("something else"), 335544001)).isEmpty());
    // An error raised by the layer itself, of Kind::General, has no wording either.
    EXPECT_TRUE(db::operatorWording(db::DbError(db::DbError::Kind::General, QStringLiteral("layer"))).isEmpty());
}
