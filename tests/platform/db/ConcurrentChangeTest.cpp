/*
 * Checks conflict detection when two attachments edit the same TLINHA row. Each Desk opens its own
 * connection and read-committed transaction, and its dataset checks the stored row against the row
 * as read before a modify or delete. A post that meets another desk's committed change throws
 * ConcurrentChangeError with the differing fields. The desk then either accepts it and writes its
 * own values (acceptConcurrentChange) or takes the stored ones (takeConcurrentChange). A row that
 * is locked but not committed raises a plain DbError, and a last test contrasts read-committed
 * with snapshot visibility.
 */
#include "platform/db/ConcurrentChangeError.h"
#include "platform/db/DataSet.h"
#include "platform/db/ErrorWording.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::TestDatabase;

namespace {

/// One operator's desk: an attachment of its own, a read-committed transaction that waits a
/// second for a locked record, and the rows of TLINHA, checked before they are written over.
struct Desk {
    // Every setting is made before open(), so the first fetch already runs in this desk's own
    // attachment and transaction.
    explicit Desk(const QString& databaseName)
    {
        connection.setDatabaseName(databaseName);
        transaction.setIsolation(db::Transaction::Isolation::ReadCommitted);
        // A short lock wait makes a post on a row another desk holds fail quickly instead of
        // blocking the test.
        transaction.setLockTimeout(1);
        rows.setConnection(&connection);
        rows.setTransaction(&transaction);
        rows.setSelectSql(QStringLiteral("select * from TLINHA order by ID"));
        // Only NOME, FONE and MEMO are written, so a change to NOTA by someone else is no
        // conflict. The row is found by :OLD_ID, the key as read.
        rows.setModifySql(QStringLiteral("update TLINHA set NOME = :NOME, FONE = :FONE, MEMO = :MEMO where ID = :OLD_ID"));
        rows.setDeleteSql(QStringLiteral("delete from TLINHA where ID = :OLD_ID"));
        rows.setDetectConcurrentChanges(true);
        rows.open();
    }
    // edit() is entered only once, so several set calls add up in one pending edit of the current
    // row, which after open() is ID 1.
    void set(const char* field, const QVariant& value)
    {
        if (!rows.isEditing())
            rows.edit();
        rows.fieldByName(QString::fromLatin1(field)).setValue(value);
    }
    // commitRetaining commits but keeps the transaction, so the dataset stays open. A
    // read-committed desk sees the change only after this commit.
    void save()
    {
        rows.post();
        transaction.commitRetaining();
    }
    // Reads the dataset's buffered value, while the fixture's stored() reads the database.
    QVariant shown(const char* field) { return rows.fieldByName(QString::fromLatin1(field)).value(); }

    // Declared before transaction because transaction's initializer takes its address. Members are
    // destroyed in reverse order, so rows goes first.
    db::Connection connection;
    db::Transaction transaction{&connection};
    db::DataSet rows;
};

} // namespace

// Both rows are inserted before the desks open, so each desk starts on ID 1 with the same values
// as read.
class ConcurrentChangeTest : public ::testing::Test {
protected:
    ConcurrentChangeTest()
    {
        database.exec(QStringLiteral("create table TLINHA (ID integer not null primary key, NOME varchar(20), "
                                     "FONE char(10), NOTA numeric(9,2), MEMO blob sub_type text)"));
        database.exec(QStringLiteral("insert into TLINHA values (1, 'Ana', '5551', 7.25, 'inglês')"));
        database.exec(QStringLiteral("insert into TLINHA values (2, 'Beto', null, null, null)"));
        ana = std::make_unique<Desk>(database.path());
        beto = std::make_unique<Desk>(database.path());
    }
    /// What a third desk reads now.
    QVariant stored(const QString& column, int id)
    {
        // Reads through the fixture's own connection, so it shows only what the desks have
        // committed.
        return database.scalar(QStringLiteral("select %1 from TLINHA where ID = %2").arg(column).arg(id));
    }

    TestDatabase database;
    std::unique_ptr<Desk> ana, beto;
};

// Beto's commit lands between Ana's first edit and her post, so her post meets NOME and MEMO
// changed underneath her.
TEST_F(ConcurrentChangeTest, TheSecondSaveOfARowChangedMeanwhileWritesNothingAndCarriesBothSidesValues)
{
    ana->set("FONE", QStringLiteral("9999"));  // Ana starts editing first...
    beto->set("NOME", QStringLiteral("Ana Maria"));
    beto->set("MEMO", QStringLiteral("inglês fluente"));
    beto->save();                               // ...Beto saves first
    try {
        ana->rows.post();
        FAIL() << "the change of the other desk was written over";
    } catch (const db::ConcurrentChangeError& e) {
        EXPECT_EQ(e.table(), QStringLiteral("TLINHA"));
        EXPECT_FALSE(e.rowDeleted());
        // Each difference carries three values: the value as read, the value stored now, and the
        // value in the edit. For NOME these are "Ana", "Ana Maria" and "Ana".
        ASSERT_EQ(e.differences().size(), 2);  // FONE is Ana's only change and was not touched
        EXPECT_EQ(e.differences()[0].field, QStringLiteral("NOME"));
        EXPECT_EQ(e.differences()[0].asRead.toString(), QStringLiteral("Ana"));
        EXPECT_EQ(e.differences()[0].now.toString(), QStringLiteral("Ana Maria"));
        EXPECT_EQ(e.differences()[0].edited.toString(), QStringLiteral("Ana"));
        EXPECT_EQ(e.differences()[1].field, QStringLiteral("MEMO"));
        EXPECT_EQ(e.differences()[1].now.toString(), QStringLiteral("inglês fluente"));
        EXPECT_TRUE(ana->rows.isEditing());  // her edit is still there to decide on
        // Undoes whatever the refused post did in Ana's transaction. The stored row is still
        // Beto's afterwards.
        ana->transaction.rollbackRetaining();
        EXPECT_EQ(stored(QStringLiteral("NOME"), 1).toString(), QStringLiteral("Ana Maria"));
        EXPECT_EQ(stored(QStringLiteral("FONE"), 1).toString().trimmed(), QStringLiteral("5551"));

        // She decides to keep her values: the next save writes them over Beto's.
        ana->rows.acceptConcurrentChange(e);
        // The edit buffer still holds NOME "Ana" as read, so this modify writes "Ana" back over
        // "Ana Maria" and writes FONE "9999". FONE is trimmed because CHAR(10) pads it.
        ana->save();
        EXPECT_EQ(stored(QStringLiteral("NOME"), 1).toString(), QStringLiteral("Ana"));
        EXPECT_EQ(stored(QStringLiteral("FONE"), 1).toString().trimmed(), QStringLiteral("9999"));
    }
}

TEST_F(ConcurrentChangeTest, TakingTheOthersChangeDropsTheEditAndShowsTheStoredValues)
{
    ana->set("NOME", QStringLiteral("Ana Paula"));
    beto->set("NOME", QStringLiteral("Ana Maria"));
    beto->save();
    try {
        ana->rows.post();
        FAIL() << "no conflict";
    } catch (const db::ConcurrentChangeError& e) {
        ana->transaction.rollbackRetaining();
        // Drops the pending edit and loads the stored row. That row becomes the new baseline, so
        // the later FONE change compares against "Ana Maria".
        ana->rows.takeConcurrentChange(e);
    }
    EXPECT_FALSE(ana->rows.isEditing());
    EXPECT_EQ(ana->shown("NOME").toString(), QStringLiteral("Ana Maria"));
    // What she now sees is what is stored: her next change is not a conflict.
    ana->set("FONE", QStringLiteral("1234"));
    ASSERT_NO_THROW(ana->save());
    EXPECT_EQ(stored(QStringLiteral("NOME"), 1).toString(), QStringLiteral("Ana Maria"));
}

// Each save resets the baseline to what she wrote, so her next edit of the same row is no
// conflict. The padded CHAR value and the blob text must also compare equal to what was written.
TEST_F(ConcurrentChangeTest, OwnEarlierSavesAndColumnsTheEditDoesNotWriteAreNoConflict)
{
    // Her own saves, a CHAR value the database pads and a memo, edited again and again.
    for (const char* phone : {"12", "345", "6"}) {
        ana->set("FONE", QString::fromLatin1(phone));
        ana->set("MEMO", QStringLiteral("texto ") + QString::fromLatin1(phone));
        ASSERT_NO_THROW(ana->save()) << phone;
    }
    // Another desk changes a column her modify statement does not write.
    database.exec(QStringLiteral("update TLINHA set NOTA = 9.5 where ID = 1"));
    ana->set("NOME", QStringLiteral("Ana Lúcia"));
    ASSERT_NO_THROW(ana->save());
    // NOTA keeps 9.5 because the modify statement never writes that column.
    EXPECT_EQ(stored(QStringLiteral("NOTA"), 1).toDouble(), 9.5);
    EXPECT_EQ(stored(QStringLiteral("NOME"), 1).toString(), QStringLiteral("Ana Lúcia"));
}

TEST_F(ConcurrentChangeTest, ARowDeletedMeanwhileIsNeitherWrittenNorDeletedAgain)
{
    // Both desks move to ID 2, Beto's row.
    beto->rows.next();
    ana->rows.next();
    ana->set("NOME", QStringLiteral("Roberto"));
    beto->rows.deleteRecord();
    beto->transaction.commitRetaining();
    try {
        ana->rows.post();
        FAIL() << "no conflict";
    } catch (const db::ConcurrentChangeError& e) {
        EXPECT_TRUE(e.rowDeleted());
        EXPECT_TRUE(e.differences().isEmpty());
        ana->transaction.rollbackRetaining();
        ana->rows.takeConcurrentChange(e);
    }
    // takeConcurrentChange of a deleted row removes it from Ana's dataset, leaving only ID 1.
    EXPECT_EQ(ana->rows.recordCount(), 1);
    EXPECT_TRUE(database.scalar(QStringLiteral("select count(*) from TLINHA where ID = 2")).toInt() == 0);

    // A delete of a row the other desk changed meanwhile would remove his change as well.
    beto->set("NOME", QStringLiteral("Ana Beatriz"));
    beto->save();
    ana->rows.first();
    // Ana still holds ID 1 as "Ana", but it is now stored as "Ana Beatriz", so her delete is
    // refused.
    EXPECT_THROW(ana->rows.deleteRecord(), db::ConcurrentChangeError);
    ana->transaction.rollbackRetaining();
    EXPECT_EQ(stored(QStringLiteral("NOME"), 1).toString(), QStringLiteral("Ana Beatriz"));
}

TEST_F(ConcurrentChangeTest, ALockHeldByAnotherDeskEndsTheWaitWithAMessage)
{
    beto->set("NOME", QStringLiteral("Ana Maria"));
    // The post leaves Beto's transaction holding the row, so Ana's post waits out her one-second
    // lock timeout.
    beto->rows.post();  // written, not yet committed: Beto's transaction holds the row
    ana->set("FONE", QStringLiteral("777"));
    try {
        ana->rows.post();
        FAIL() << "the locked row was written";
    } catch (const db::ConcurrentChangeError&) {
        FAIL() << "a lock is no change";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(db::operatorWording(e).isEmpty()) << e.message().toStdString();
        EXPECT_TRUE(db::operatorWording(e).contains(QStringLiteral("Another operator"))) << e.message().toStdString();
    }
    // The failed post leaves Ana's edit pending, so the same post can be tried again once Beto
    // commits.
    EXPECT_TRUE(ana->rows.isEditing());
    ana->transaction.rollbackRetaining();
    beto->transaction.commitRetaining();
    // Once Beto's change is committed, Ana's save is told of it.
    EXPECT_THROW(ana->rows.post(), db::ConcurrentChangeError);
}

// Inserts go through the fixture's connection, outside `transaction`. In the first pass before is
// 0 and ID 1 is inserted; in the second pass before is 1 and ID 2 is inserted, so the key never
// repeats.
TEST(TransactionIsolationTest, AReadCommittedTransactionSeesWhatOthersCommitAfterItStarted)
{
    TestDatabase database;
    database.exec(QStringLiteral("create table TLINHA (ID integer not null primary key)"));
    for (const auto isolation : {db::Transaction::Isolation::Snapshot, db::Transaction::Isolation::ReadCommitted}) {
        db::Transaction transaction(&database.connection());
        transaction.setIsolation(isolation);
        transaction.setLockTimeout(2);
        db::Query count(&database.connection(), &transaction);
        count.setSql(QStringLiteral("select count(*) from TLINHA"));
        count.open();
        const int before = count.field(0).asInteger();
        count.close();
        database.exec(QStringLiteral("insert into TLINHA values (%1)").arg(before + 1));
        count.open();
        // Snapshot keeps the count it saw at its start; read-committed counts the row committed
        // meanwhile.
        EXPECT_EQ(count.field(0).asInteger(), isolation == db::Transaction::Isolation::ReadCommitted ? before + 1 : before);
        count.close();
        transaction.commit();
    }
}
