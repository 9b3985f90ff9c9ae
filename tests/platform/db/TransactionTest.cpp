/*
 * Exercises db::Transaction with the DataSet and Query objects bound to it, against a TestDatabase
 * seeded with 300 rows in the fixture and 5 in the destruction test. The fixture wires one DataSet
 * to the shared connection and transaction with select, modify and refresh SQL, so each test can
 * open it, rename the current row through rename() and then end the transaction in some way.
 * nameSeenElsewhere() reads a row through a second Connection with its own Transaction, so a new
 * name only shows there once it was committed. The tests pin down which endings keep datasets
 * open, which close every user, what a refused commit leaves in place and that the objects may be
 * destroyed in any order.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

using testing_support::TestDatabase;

class TransactionTest : public ::testing::Test {
protected:
    // Only configures the dataset and opens nothing, so the transaction is not yet active when a
    // test starts, which RetainingWithoutATransactionIsAnError relies on.
    TransactionTest()
    {
        ds.setConnection(&database.connection());
        ds.setTransaction(&transaction);
        ds.setSelectSql(QStringLiteral("select * from TCANDIDATO order by DWCANDIDATO"));
        // The row is found through the :OLD_DWCANDIDATO parameter and only SNOME is written, the
        // one field rename() changes.
        ds.setModifySql(QStringLiteral("update TCANDIDATO set SNOME = :SNOME where DWCANDIDATO = :OLD_DWCANDIDATO"));
        // refreshRecord() rereads the current row through this statement, which is how the
        // rollback test sees the undone name in the dataset.
        ds.setRefreshSql(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = :DWCANDIDATO"));
    }
    /// What another operator sees: a transaction of its own on a second attachment.
    QString nameSeenElsewhere(int key)
    {
        // A separate Connection on the same database, with its own transaction, so the value
        // returned is only what other transactions have committed; connection, transaction and
        // query are locals and end on return.
        db::Connection other;
        other.setDatabaseName(database.connection().databaseName());
        db::Transaction t(&other);
        db::Query q(&other, &t);
        q.setSql(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = :k"));
        q.paramByName(QStringLiteral("k")).setAsInteger(key);
        q.open();
        return q.field(0).asString();
    }
    // Edits and posts the current row of ds, so ds must be open and on a row; the posted change
    // belongs to the fixture's transaction until that is committed.
    void rename(const QString& name)
    {
        ds.edit();
        ds.fieldByName(QStringLiteral("SNOME")).setAsString(name);
        ds.post();
    }

    // Members are destroyed in reverse order of declaration: ds first, then transaction, and
    // database last, so both outlive their users.
    TestDatabase database{300};
    db::Transaction transaction{&database.connection()};
    db::DataSet ds;
};

TEST_F(TransactionTest, CommitRetainingKeepsTheDatasetAndItsCursor)
{
    ds.open();
    rename(QStringLiteral("Primeira Alteração"));
    // Commits the rename but keeps the same transaction and its open cursor, so ds is not reopened
    // and still sits on row 1.
    transaction.commitRetaining();
    EXPECT_TRUE(transaction.isActive());
    EXPECT_TRUE(ds.isActive());
    EXPECT_EQ(nameSeenElsewhere(1), QStringLiteral("Primeira Alteração"));
    ds.last(); // the cursor opened before the commit still delivers the remaining rows
    EXPECT_EQ(ds.recordCount(), 300);
}

TEST_F(TransactionTest, RollbackRetainingUndoesAndKeepsTheDatasetOpen)
{
    // Read before the edit through the other attachment, so it is the committed name.
    const QString original = nameSeenElsewhere(1);
    ds.open();
    rename(QStringLiteral("Desfeita"));
    transaction.rollbackRetaining();
    EXPECT_TRUE(ds.isActive());
    EXPECT_EQ(nameSeenElsewhere(1), original);
    // Rereads row 1 from the server, so the rolled-back name shows in the dataset as well.
    ds.refreshRecord();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SNOME")).asString(), original);
    // The cursor still moves on from row 1 to the row keyed 2 after the rollback.
    ds.next();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 2);
}

TEST_F(TransactionTest, HardCommitEndsTheTransactionAndClosesItsDatasets)
{
    db::Query q(&database.connection(), &transaction);
    q.setSql(QStringLiteral("select DWCANDIDATO from TCANDIDATO"));
    q.open();
    ds.open();
    rename(QStringLiteral("Gravada"));
    // A hard commit ends the transaction and closes every dataset and query that uses it, the
    // plain query q included.
    transaction.commit();
    EXPECT_FALSE(transaction.isActive());
    EXPECT_FALSE(ds.isActive());
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(nameSeenElsewhere(1), QStringLiteral("Gravada"));
    ds.open(); // starts the transaction again
    EXPECT_TRUE(transaction.isActive());
}

TEST_F(TransactionTest, CommitsWhenTheLastUserClosesIfAskedTo)
{
    // With this flag the transaction commits once its last user closes; here the users are ds and
    // q.
    transaction.setCommitWhenLastUserCloses(true);
    db::Query q(&database.connection(), &transaction);
    q.setSql(QStringLiteral("select 1 from RDB$DATABASE"));
    ds.open();
    q.open();
    rename(QStringLiteral("Fecha e Grava"));
    // Closing q leaves ds as a user, so the transaction must stay active.
    q.close();
    EXPECT_TRUE(transaction.isActive());
    ds.close();
    EXPECT_FALSE(transaction.isActive());
    EXPECT_EQ(nameSeenElsewhere(1), QStringLiteral("Fecha e Grava"));
}

TEST_F(TransactionTest, ClosingTheConnectionEndsTransactionsWithTheirDefaultAction)
{
    // The fixture's transaction is to commit when the connection closes, while undone keeps its
    // default action, which the last check shows does not commit.
    transaction.setDefaultAction(db::Transaction::EndAction::Commit);
    db::Transaction undone(&database.connection());
    db::Query q(&database.connection(), &undone);
    q.setSql(QStringLiteral("update TCANDIDATO set SNOME = 'Nunca' where DWCANDIDATO = 2"));
    q.execSql();
    ds.open();
    rename(QStringLiteral("Fica"));
    // Closing the connection ends both transactions, each with its own default action.
    database.connection().close();
    EXPECT_EQ(nameSeenElsewhere(1), QStringLiteral("Fica"));
    // Only checks that the uncommitted update did not land, not which name row 2 holds.
    EXPECT_NE(nameSeenElsewhere(2), QStringLiteral("Nunca"));
}

TEST_F(TransactionTest, RetainingWithoutATransactionIsAnError)
{
    // No dataset was opened in this test, so the transaction never started and both retaining
    // calls throw.
    EXPECT_THROW(transaction.commitRetaining(), db::DbError);
    EXPECT_THROW(transaction.rollbackRetaining(), db::DbError);
}

TEST_F(TransactionTest, HardEndWithMasterAndDetailOpenClosesBothAndKeepsNoneRegistered)
{
    // Runs once ending with commit and once with rollback; both must close master and detail
    // alike.
    for (const bool commit : {true, false}) {
        // On the heap so the detail can be destroyed within the iteration while ds lives on.
        auto detail = std::make_unique<db::DataSet>();
        detail->setConnection(&database.connection());
        detail->setTransaction(&transaction);
        detail->setSelectSql(QStringLiteral("select * from TCANDIDATOFUNCAO where DWCANDIDATO = :DWCANDIDATO"));
        detail->setMaster(&ds);
        ds.open();
        detail->open();
        // Master and detail are both registered as users of the shared transaction.
        ASSERT_EQ(transaction.userCount(), 2);
        if (commit)
            transaction.commit();
        else
            transaction.rollback();
        EXPECT_FALSE(ds.isActive());
        EXPECT_FALSE(detail->isActive()) << "the detail opened again while the transaction ended";
        // Ending the transaction unregisters both users, and the detail must not register again
        // while its master closes.
        EXPECT_EQ(transaction.userCount(), 0);
        EXPECT_FALSE(transaction.isActive());
        detail.reset();
        ds.open(); // a new transaction with the detail gone: its end must not reach it
        transaction.rollback();
        EXPECT_FALSE(ds.isActive());
    }
}

TEST_F(TransactionTest, ARefusedCommitLeavesTheTransactionAndItsDatasetsOpen)
{
    // A commit trigger raises E_RECUSA whenever the transaction's context variable RECUSAR is '1',
    // so the same transaction can be made to fail its commit and later succeed.
    database.exec(QStringLiteral("create exception E_RECUSA 'commit refused'"));
    database.exec(QStringLiteral("create trigger RECUSA_COMMIT on transaction commit as begin "
                                 "if (rdb$get_context('USER_TRANSACTION', 'RECUSAR') = '1') then exception E_RECUSA; end"));
    db::Query refuse(&database.connection(), &transaction);
    // The context variable is set by running this select inside the fixture's transaction.
    refuse.setSql(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'RECUSAR', :v) from rdb$database"));
    refuse.paramByName(QStringLiteral("v")).setAsString(QStringLiteral("1"));
    refuse.open();
    refuse.close();
    ds.open();
    // Moves to row 2, so the check after the refused commit can see that the cursor stayed put.
    ds.next();
    rename(QStringLiteral("Espera"));
    // The trigger refuses the commit; the transaction, the dataset and its place on row 2 must all
    // survive.
    EXPECT_THROW(transaction.commit(), db::DbError);
    EXPECT_TRUE(transaction.isActive());
    EXPECT_TRUE(ds.isActive());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 2);

    // Clearing the flag in the same transaction lets the next commit through.
    refuse.paramByName(QStringLiteral("v")).setAsString(QStringLiteral("0"));
    refuse.open();
    refuse.close();
    transaction.commit();
    EXPECT_FALSE(ds.isActive());
    EXPECT_EQ(nameSeenElsewhere(2), QStringLiteral("Espera"));
}

// The connection, its transaction, an open dataset and an open query may go in any order: none
// reaches into one already gone (the sanitizer run of the tests tells when one does).
TEST(DestructionOrder, ConnectionTransactionAndDataSetsInAnyOrder)
{
    TestDatabase database{5};
    // Counted first so the end can check that no row was added or lost.
    const int functions = database.scalar(QStringLiteral("select count(*) from TFUNCAO")).toInt();
    ASSERT_GT(functions, 0);
    // next_permutation from the ascending start visits all 24 orders of the four indices; each
    // index names the object its case resets.
    std::array<int, 4> order{0, 1, 2, 3};
    do {
        SCOPED_TRACE(::testing::PrintToString(order));
        // A fresh connection for every permutation on the same file, so each order starts with
        // everything open and an edit pending.
        auto connection = std::make_unique<db::Connection>();
        connection->setDatabaseName(database.path());
        auto transaction = std::make_unique<db::Transaction>(connection.get());
        auto ds = std::make_unique<db::DataSet>();
        ds->setConnection(connection.get());
        ds->setTransaction(transaction.get());
        ds->setSelectSql(QStringLiteral("select * from TFUNCAO order by WFUNCAO"));
        ds->open();
        ds->edit();  // a pending edit dies with whatever goes first
        ds->fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("não gravado"));
        auto query = std::make_unique<db::Query>(connection.get(), transaction.get());
        query->setSql(QStringLiteral("select * from TBAIRRO"));
        query->open();
        for (int which : order) {
            switch (which) {
            case 0: connection.reset(); break;
            case 1: transaction.reset(); break;
            case 2: ds.reset(); break;
            case 3: query.reset(); break;
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
    // No pending edit was written on the way out.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TFUNCAO where SDESCRFUNCAO = 'não gravado'")).toInt(), 0);
    // The row count is the same after all 24 runs.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TFUNCAO")).toInt(), functions);
}
