/*
 * Exercises db::Table as a detail of a master data set and as a plain writer of one table. The
 * fixture binds a master DataSet over TCANDIDATO and a Table to one shared connection and
 * transaction. Each test sets the table's name and its key or master fields before open(). The
 * tests cover following the master's current row, writing rows by their key, inserting only the
 * columns given a value, taking required fields from the written table, and keeping value types
 * through a write and a read.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using testing_support::TestDatabase;

class DetailTableTest : public ::testing::Test {
protected:
    DetailTableTest()
    {
        for (db::DataSet* d : {static_cast<db::DataSet*>(&master), static_cast<db::DataSet*>(&table)}) {
            d->setConnection(&database.connection());
            d->setTransaction(&transaction);
        }
        master.setSelectSql(QStringLiteral("select DWCANDIDATO, SNOME from TCANDIDATO order by DWCANDIDATO"));
    }
    // Commits retaining first so that the count, read through the test database, sees what the
    // data sets have posted.
    int count(const QString& sql)
    {
        transaction.commitRetaining();
        return database.scalar(sql).toInt();
    }

    TestDatabase database{30};
    db::Transaction transaction{&database.connection()};
    db::DataSet master;
    db::Table table;
};

TEST_F(DetailTableTest, ShowsTheRowsOfTheMastersRowAndANewRowTakesItsKey)
{
    // Detail rows are those whose DWCANDIDATO equals the master's current one, ordered by WFUNCAO.
    table.setTableName(QStringLiteral("TCANDIDATOFUNCAO"));
    table.setMasterFields({QStringLiteral("DWCANDIDATO")});
    table.setIndexFieldNames({QStringLiteral("WFUNCAO")});
    table.setMaster(&master);
    master.open();
    table.open();
    // Six master rows in turn; master.next() runs after each row's checks.
    for (int i = 0; i < 6; ++i, master.next()) {
        const int candidate = master.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
        table.fetchAll();
        EXPECT_EQ(table.recordCount(),
                  count(QStringLiteral("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = %1").arg(candidate)));
        int previous = 0;
        for (table.first(); !table.eof(); table.next()) {
            EXPECT_EQ(table.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), candidate);
            // A strictly increasing WFUNCAO shows both the index order and that no row repeats.
            EXPECT_GT(table.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), previous);
            previous = table.fieldByName(QStringLiteral("WFUNCAO")).asInteger();
        }
    }
    const int candidate = master.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
    const int before = count(QStringLiteral("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = %1").arg(candidate));
    table.fetchAll();
    // Counts zero for an empty table rather than relying on recordCount there.
    const int used = table.isEmpty() ? 0 : table.recordCount();
    QList<int> taken;
    for (table.first(); !table.eof(); table.next())
        taken << table.fieldByName(QStringLiteral("WFUNCAO")).asInteger();
    // Smallest positive WFUNCAO this candidate does not use yet, so the insert cannot collide:
    // with 1, 2 and 4 taken, free ends at 3.
    int free = 1;
    while (taken.contains(free))
        ++free;
    table.append();
    // The new row already holds the master's key before any field is set.
    EXPECT_EQ(table.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), candidate);
    table.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(free);
    table.post();
    EXPECT_EQ(table.recordCount(), used + 1);
    // The new row shows in the table and is stored in the database.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = %1").arg(candidate)), before + 1);
}

TEST_F(DetailTableTest, RowsAreWrittenByTheKeyTheWindowNames)
{
    database.exec(QStringLiteral("create table TLINHA (ID integer, NOME varchar(20), NOTA varchar(20))"));
    database.exec(QStringLiteral("insert into TLINHA values (1, 'um', 'a')"));
    database.exec(QStringLiteral("insert into TLINHA values (2, 'dois', 'b')"));
    table.setTableName(QStringLiteral("TLINHA"));
    // ID alone identifies a row when it is written.
    table.setKeyFields({QStringLiteral("ID")});
    table.setIndexFieldNames({QStringLiteral("ID")});
    table.open();
    // Changes a shown column of row 1 after the table has read its rows.
    db::Query other(&database.connection(), &transaction);
    other.setSql(QStringLiteral("update TLINHA set NOTA = 'mudou' where ID = 1"));
    other.execSql();
    // By every column the row would be lost to the change of NOTA; by its key it is found.
    table.edit();
    table.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("primeiro"));
    // Moving on posts the edit; its update finds row 1 by ID even though NOTA no longer matches
    // what was read.
    table.next();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLINHA where NOME = 'primeiro' and ID = 1")), 1);
    // Deletes the current row, ID 2, again by its key.
    table.deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TLINHA")), 1);
}

TEST_F(DetailTableTest, InsertsOnlyTheColumnsGivenAValueAndNeverComputedOnes)
{
    database.exec(QStringLiteral("create table TPADRAO (ID integer not null primary key, "
                                 "NOME varchar(20) default 'sem nome' not null, DOBRO computed by (ID * 2), "
                                 "OBS varchar(10))"));
    table.setTableName(QStringLiteral("TPADRAO"));
    table.open();
    // A NOT NULL column with a default is not required, since the database fills it.
    EXPECT_FALSE(table.fieldByName(QStringLiteral("NOME")).isRequired()); // the default fills it
    table.append();
    table.fieldByName(QStringLiteral("ID")).setAsInteger(21);
    // Only ID was set, so the insert leaves out NOME and the computed DOBRO.
    table.post();
    // Re-reads the row so that the server's default and DOBRO = 21 * 2 = 42 show.
    table.refreshRecord();
    EXPECT_EQ(table.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("sem nome"));
    EXPECT_EQ(table.fieldByName(QStringLiteral("DOBRO")).asInteger(), 42);
    table.edit();
    table.fieldByName(QStringLiteral("OBS")).setAsString(QStringLiteral("editado"));
    // The update must not write DOBRO and must leave NOME as stored.
    table.post();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TPADRAO where OBS = 'editado' and NOME = 'sem nome'")), 1);
    table.append();
    table.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("falta o ID"));
    try {
        // ID is the primary key and has no default, so it is the field the error names.
        table.post();
        FAIL() << "a row without its key was posted";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::RequiredField);
        EXPECT_EQ(e.fieldName(), QStringLiteral("ID"));
    }
}

TEST_F(DetailTableTest, RequiredComesFromTheWrittenTableNotFromTheSelect)
{
    // An inner-joined NOT NULL column is no reason to refuse a new row of the written table.
    db::DataSet ds;
    ds.setConnection(&database.connection());
    ds.setTransaction(&transaction);
    ds.setSelectSql(QStringLiteral("select cf.DWCANDIDATO, cf.WFUNCAO, f.SDESCRFUNCAO from TCANDIDATOFUNCAO cf "
                                   "join TFUNCAO f on f.WFUNCAO = cf.WFUNCAO where cf.DWCANDIDATO = 1"));
    ds.setInsertSql(QStringLiteral("insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (:DWCANDIDATO, :WFUNCAO)"));
    ds.open();
    ds.fetchAll();
    QList<int> taken;
    for (ds.first(); !ds.eof(); ds.next())
        taken << ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger();
    int free = 1;
    while (taken.contains(free))
        ++free;
    ds.append();
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(free);
    ds.fieldByName(QStringLiteral("WFUNCAO")).setDisplayLabel(QStringLiteral("Função"));
    try {
        ds.post();
        FAIL() << "the candidate key was left empty";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::RequiredField);
        EXPECT_EQ(e.fieldName(), QStringLiteral("DWCANDIDATO"));
    }
    ds.fieldByName(QStringLiteral("DWCANDIDATO")).setAsInteger(1);
    ds.fieldByName(QStringLiteral("DWCANDIDATO")).setDisplayLabel(QStringLiteral("Candidato"));
    // Cleared so that WFUNCAO is the missing field on the next post.
    ds.fieldByName(QStringLiteral("WFUNCAO")).clear();
    try {
        ds.post();
        FAIL() << "the function was left empty";
    } catch (const db::DbError& e) {
        // The message uses the field's display label set above, not only its column name.
        EXPECT_EQ(e.fieldName(), QStringLiteral("WFUNCAO"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Função")));
    }
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(free);
    ds.post(); // SDESCRFUNCAO, NOT NULL in TFUNCAO, is null in the new row
    EXPECT_EQ(count(QStringLiteral("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 1 and WFUNCAO = %1").arg(free)), 1);
}

// One row of the write-and-read test below; an invalid read stands for null.
struct TypeCase {
    const char* column;
    QVariant written;
    QVariant read;  // what comes back, of the column's type
};

TEST_F(DetailTableTest, ValuesKeepTheirTypesThroughWriteAndRead)
{
    database.exec(QStringLiteral(
        "create table TTIPOS (ID integer not null primary key, PEQUENO smallint, GRANDE bigint, "
        "VALOR numeric(15,2), REAL_ double precision, DIA date, MOMENTO timestamp, HORA time, "
        "TEXTO varchar(40), FIXO char(5), MEMO blob sub_type text, BINARIO blob sub_type binary, SIM boolean)"));
    // Repeated 4000 times, so the memo is far longer than any short text column.
    const QString longText = QString::fromUtf8("Pão de açúcar — 東京 ✓ ") .repeated(4000);
    const QByteArray bytes = QByteArray::fromHex("00ff10e2809c7f00");
    // Text inputs are converted to the column's type: a comma decimal becomes a number, day-first
    // text becomes a date, and an empty text becomes a null date.
    const TypeCase cases[] = {
        {"PEQUENO", -32768, -32768},
        {"GRANDE", qlonglong(9007199254740993LL), qlonglong(9007199254740993LL)},
        {"VALOR", 1234567890123.45, 1234567890123.45},
        {"VALOR", QStringLiteral("12,5"), 12.5},
        {"REAL_", 0.1, 0.1},
        {"DIA", QDate(1899, 12, 30), QDate(1899, 12, 30)},
        {"DIA", QStringLiteral("29/02/2024"), QDate(2024, 2, 29)},
        {"MOMENTO", QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58, 123)), QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58, 123))},
        {"HORA", QTime(7, 5, 3), QTime(7, 5, 3)},
        {"TEXTO", QString::fromUtf8("São Paulo – Zürich 東京 😀"), QString::fromUtf8("São Paulo – Zürich 東京 😀")},
        {"FIXO", QStringLiteral("ab"), QStringLiteral("ab")},
        {"MEMO", longText, longText},
        {"BINARIO", bytes, bytes},
        {"SIM", true, true},
        {"TEXTO", QVariant(), QVariant()},
        {"VALOR", QVariant(), QVariant()},
        {"DIA", QStringLiteral(""), QVariant()},
    };
    table.setTableName(QStringLiteral("TTIPOS"));
    table.open();
    int id = 0;
    // Each case gets a row of its own, whose ID is the case's 1-based position.
    for (const TypeCase& c : cases) {
        table.append();
        table.fieldByName(QStringLiteral("ID")).setAsInteger(++id);
        table.fieldByName(QString::fromUtf8(c.column)).setValue(c.written);
    }
    table.post();
    transaction.commitRetaining();
    // Read again from the server after the commit, so the values come from the database and not
    // from the rows kept in memory after posting.
    table.refresh();
    table.fetchAll();
    id = 0;
    for (const TypeCase& c : cases) {
        // IDs are counted again from 1, in the order in which the rows were written.
        ASSERT_TRUE(table.locate(QStringLiteral("ID"), {++id}));
        const QVariant got = table.fieldByName(QString::fromUtf8(c.column)).value();
        EXPECT_EQ(got.isNull(), c.read.isNull()) << c.column << " " << id;
        // When null is expected, the type is compared with itself, so only null-ness counts.
        EXPECT_EQ(got.typeId(), c.read.isNull() ? got.typeId() : c.read.typeId()) << c.column << " " << id;
        if (!c.read.isNull()) {
            EXPECT_EQ(got, c.read) << c.column << " " << id;
        }
    }
}
