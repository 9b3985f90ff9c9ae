/*
 * Exercises db::DataSet against a seeded test database, plus db::Table, which derives its
 * statements from a table name, and the in-memory db::MemTable. The fixture binds one dataset to
 * the database's connection and a shared transaction, and each test sets the select, insert,
 * modify, delete and refresh statements the dataset runs. The tests cover lazy fetching,
 * navigation, post and cancel, field checks, bookmarks and locate, master-detail and event order.
 * Later tests cover the row signals a view model follows, which RowMirror mirrors, and refusals
 * such as unknown parameters and rows gone meanwhile.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using testing_support::TestDatabase;

namespace {

/// A function catalog dataset written the way the registration windows write theirs.
void setUpFunctions(db::DataSet& ds)
{
    ds.setSelectSql(QStringLiteral("select * from TFUNCAO order by WFUNCAO"));
    ds.setInsertSql(QStringLiteral("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO, MRESPONSAB, MREQUISITOS) "
                                   "values (:WFUNCAO, :SDESCRFUNCAO, :MRESPONSAB, :MREQUISITOS)"));
    ds.setModifySql(QStringLiteral("update TFUNCAO set WFUNCAO = :WFUNCAO, SDESCRFUNCAO = :SDESCRFUNCAO, "
                                   "MRESPONSAB = :MRESPONSAB, MREQUISITOS = :MREQUISITOS where WFUNCAO = :OLD_WFUNCAO"));
    ds.setDeleteSql(QStringLiteral("delete from TFUNCAO where WFUNCAO = :OLD_WFUNCAO"));
    ds.setRefreshSql(QStringLiteral("select * from TFUNCAO where WFUNCAO = :WFUNCAO"));
}

} // namespace

class DataSetTest : public ::testing::Test {
protected:
    DataSetTest()
    {
        ds.setObjectName(QStringLiteral("QryCadastro"));
        ds.setConnection(&database.connection());
        ds.setTransaction(&transaction);
    }
    // Commits the shared transaction, keeping it open, before reading back. A missing row gives an
    // empty string.
    QString functionName(int key)
    {
        transaction.commitRetaining();
        return database.scalar(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = %1").arg(key)).toString();
    }

    TestDatabase database{30};  // 20 functions, 30 candidates
    db::Transaction transaction{&database.connection()};
    db::DataSet ds;
};

// The execute block yields N from 1 to 1000000, but open() fetches only the first row. Row numbers
// are zero-based, so setRecNo(5000) reads on demand up to N 5001 without fetching anywhere near
// the whole result. last() then fetches everything.
TEST_F(DataSetTest, OpensAMillionRowsWithoutReadingThem)
{
    ds.setSelectSql(QStringLiteral("execute block returns (N integer) as begin N = 0; "
                                   "while (N < 1000000) do begin N = N + 1; suspend; end end"));
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_FALSE(ds.isAllFetched());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("N")).asInteger(), 1);
    EXPECT_EQ(ds.fetchMore(99), 99);
    EXPECT_EQ(ds.recordCount(), 100);
    ds.setRecNo(5000);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("N")).asInteger(), 5001);
    EXPECT_LT(ds.recordCount(), 6000);
    ds.last();
    EXPECT_EQ(ds.recordCount(), 1000000);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("N")).asInteger(), 1000000);
    EXPECT_TRUE(ds.eof());
}

TEST_F(DataSetTest, NavigatesWithBofAndEof)
{
    setUpFunctions(ds);
    ds.open();
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    int seen = 0;
    // When the loop ends at eof the current row stays the last one, WFUNCAO 20, so prior() lands
    // on 19.
    for (; !ds.eof(); ds.next())
        ++seen;
    EXPECT_EQ(seen, 20);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 20);
    ds.prior();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 19);
    ds.first();
    EXPECT_TRUE(ds.bof());
    // prior() on the first row does not go below row 0; bof just stays true.
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 0);
}

TEST_F(DataSetTest, InsertEditAndDeleteGoThroughTheirStatements)
{
    setUpFunctions(ds);
    ds.open();
    ds.append();
    EXPECT_EQ(ds.state(), db::DataSet::State::Insert);
    // append() puts the dataset in Insert state, and post() returns it to Browse.
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(100);
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Garçom"));
    ds.fieldByName(QStringLiteral("MRESPONSAB")).setAsString(QStringLiteral("Servir às mesas"));
    ds.post();
    EXPECT_EQ(ds.state(), db::DataSet::State::Browse);
    EXPECT_EQ(functionName(100), QStringLiteral("Garçom"));

    // The key itself changes: the modify statement finds the row by its old key.
    ds.edit();
    // The modify statement is bound with OLD_WFUNCAO 100 and WFUNCAO 101, so row 100 is renamed
    // rather than a second row added.
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(101);
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Garçonete"));
    ds.post();
    EXPECT_EQ(functionName(100), QString());
    EXPECT_EQ(functionName(101), QStringLiteral("Garçonete"));

    ds.deleteRecord();
    EXPECT_EQ(functionName(101), QString());
    // After the insert, the key change and the delete, the 20 seeded rows are what remain.
    ds.fetchAll();
    EXPECT_EQ(ds.recordCount(), 20);
}

TEST_F(DataSetTest, CancelRestoresTheRowAndDropsANewOne)
{
    setUpFunctions(ds);
    ds.open();
    ds.fetchAll();
    const QString before = ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString();
    ds.edit();
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Outro"));
    EXPECT_TRUE(ds.isModified());
    // cancel() on an edit brings back the values as read.
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), before);
    // insert() adds a row only in memory (21). cancel() removes it and returns to the row that was
    // current, and nothing reaches the database.
    ds.insert();
    EXPECT_EQ(ds.recordCount(), 21);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 20);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), before);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TFUNCAO")).toInt(), 20);
}

TEST_F(DataSetTest, RejectedPostKeepsTheStateAndTheTypedValues)
{
    setUpFunctions(ds);
    ds.open();
    ds.append();
    // Key 1 already exists, so the insert fails. The state and the typed values stay, so the
    // operator can correct them and post again.
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(1); // in use
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Duplicada"));
    EXPECT_THROW(ds.post(), db::DbError);
    EXPECT_EQ(ds.state(), db::DataSet::State::Insert);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("Duplicada"));

    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).clear();
    try {
        ds.post();
        FAIL() << "a required column was left empty";
    } catch (const db::DbError& e) {
        // The rejection names the empty column in its message.
        EXPECT_TRUE(e.message().contains(QStringLiteral("SDESCRFUNCAO")));
    }
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(77);
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Agora sim"));
    ds.post();
    EXPECT_EQ(functionName(77), QStringLiteral("Agora sim"));
}

TEST_F(DataSetTest, FieldsRefuseValuesOutsideEditAndTextsTheyCannotRead)
{
    setUpFunctions(ds);
    ds.open();
    // Values are refused in Browse state, and in Edit a text that is not an integer is refused for
    // an integer field.
    EXPECT_THROW(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("x")), db::DbError);
    ds.edit();
    EXPECT_THROW(ds.fieldByName(QStringLiteral("WFUNCAO")).setAsString(QStringLiteral("12a")), db::DbError);
}

TEST_F(DataSetTest, RefreshRecordReadsTheRowAgain)
{
    setUpFunctions(ds);
    ds.open();
    // Runs in the same transaction, but the dataset's buffered row changes only when
    // refreshRecord() runs the refresh statement for WFUNCAO 1.
    db::Query other(&database.connection(), &transaction);
    other.setSql(QStringLiteral("update TFUNCAO set SDESCRFUNCAO = 'Mudou' where WFUNCAO = 1"));
    other.execSql();
    EXPECT_NE(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("Mudou"));
    ds.refreshRecord();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("Mudou"));
}

TEST_F(DataSetTest, BookmarksAndLocate)
{
    setUpFunctions(ds);
    ds.open();
    // Row 3 is the fourth row; its key is saved to compare after the jump back.
    ds.setRecNo(3);
    const auto mark = ds.bookmark();
    const int key = ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger();
    ds.last();
    ds.gotoBookmark(mark);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), key);

    // CaseInsensitive lets "motorista" match "Motorista"; without it the same search fails.
    // PartialKey matches a prefix.
    EXPECT_TRUE(ds.locate(QStringLiteral("SDESCRFUNCAO"), {QStringLiteral("motorista")}, db::DataSet::CaseInsensitive));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("Motorista"));
    EXPECT_FALSE(ds.locate(QStringLiteral("SDESCRFUNCAO"), {QStringLiteral("motorista")}));
    EXPECT_TRUE(ds.locate(QStringLiteral("SDESCRFUNCAO"), {QStringLiteral("Analista de S")}, db::DataSet::PartialKey));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("Analista de Sistemas"));
    // Several fields are separated by ';' and take their values in the same order.
    EXPECT_TRUE(ds.locate(QStringLiteral("WFUNCAO;SDESCRFUNCAO"), {QStringLiteral("2"), QStringLiteral("Recepcionista")}));
    EXPECT_TRUE(ds.bookmarkValid(mark));
    ds.close();
    ds.open();
    // The old bookmark is invalid after a reopen, and gotoBookmark throws instead of moving.
    EXPECT_FALSE(ds.bookmarkValid(mark)); // bookmarks belong to one opening of the dataset
    EXPECT_THROW(ds.gotoBookmark(mark), db::DbError);
}

TEST_F(DataSetTest, DetailFollowsItsMaster)
{
    db::DataSet master;
    master.setConnection(&database.connection());
    master.setTransaction(&transaction);
    master.setSelectSql(QStringLiteral("select DWCANDIDATO, SNOME from TCANDIDATO order by DWCANDIDATO"));
    // :DWCANDIDATO is filled from the master's column of that name. Each master.next() must bring
    // the detail to the new candidate's rows.
    ds.setSelectSql(QStringLiteral("select * from TCANDIDATOFUNCAO where DWCANDIDATO = :DWCANDIDATO order by WFUNCAO"));
    ds.setMaster(&master);
    master.open();
    ds.open();
    for (int i = 0; i < 5; ++i, master.next()) {
        const int candidate = master.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
        const int expected = database.scalar(QStringLiteral("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = %1").arg(candidate)).toInt();
        ds.fetchAll();
        EXPECT_EQ(ds.recordCount(), expected) << "candidate " << candidate;
        for (ds.first(); !ds.eof(); ds.next())
            EXPECT_EQ(ds.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), candidate);
    }
}

TEST_F(DataSetTest, EventsComeInTheirOrder)
{
    setUpFunctions(ds);
    QStringList log;
    // Builds one logging handler per event. `what` points to a string literal, which outlives
    // every handler.
    auto record = [&log](const char* what) { return [&log, what](db::DataSet&) { log << QString::fromUtf8(what); }; };
    ds.afterOpen = record("afterOpen");
    ds.beforeInsert = record("beforeInsert");
    ds.afterInsert = record("afterInsert");
    ds.beforePost = record("beforePost");
    ds.afterPost = record("afterPost");
    ds.beforeScroll = record("beforeScroll");
    ds.afterScroll = record("afterScroll");
    // This assignment replaces the afterInsert logger above, so only this handler runs. It sets
    // the key the post needs.
    ds.afterInsert = [&log](db::DataSet& d) {
        log << QStringLiteral("afterInsert");
        d.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(500); // defaults are set here
    };
    ds.open();
    // Drops the events logged by open(), so the check covers only append and post.
    log.clear();
    ds.append();
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Nova"));
    ds.post();
    // append() runs beforeInsert, then the scroll to the new row, then afterInsert and
    // afterScroll.
    EXPECT_EQ(log.join(QLatin1Char(',')),
              QStringLiteral("beforeInsert,beforeScroll,afterInsert,afterScroll,beforePost,afterPost"));
    EXPECT_EQ(functionName(500), QStringLiteral("Nova"));
}

TEST(TableTest, OpensByNameAndWritesByThePrimaryKey)
{
    TestDatabase database;
    db::Transaction transaction(&database.connection());
    db::Table table;
    table.setConnection(&database.connection());
    table.setTransaction(&transaction);
    // The name is given in mixed case and still opens TBAIRRO. The primary key WBAIRRO is read
    // from the database.
    table.setTableName(QStringLiteral("tBairro"));
    table.open();
    EXPECT_EQ(table.primaryKey(), QStringList{QStringLiteral("WBAIRRO")});
    EXPECT_EQ(table.fieldCount(), 2);
    table.append();
    table.field(0).setAsInteger(1);
    table.field(1).setAsString(QStringLiteral("Centro"));
    table.post();
    table.append();
    table.field(0).setAsInteger(2);
    table.field(1).setAsString(QStringLiteral("Lapa"));
    table.post();
    table.first();
    table.edit();
    table.field(1).setAsString(QStringLiteral("Centro Histórico"));
    table.post();
    // The last row is Lapa, so after the delete only the renamed first row is left.
    table.last();
    table.deleteRecord();
    transaction.commit();
    EXPECT_EQ(database.scalar(QStringLiteral("select list(SBAIRRO) from TBAIRRO")).toString(), QStringLiteral("Centro Histórico"));
    // A name carrying a second statement is refused with DbError rather than used.
    EXPECT_THROW(table.setTableName(QStringLiteral("TBAIRRO; drop table TCOR")), db::DbError);
}

TEST(TableTest, TableWithoutPrimaryKeyIsWrittenByAllItsColumns)
{
    TestDatabase database;
    database.exec(QStringLiteral("create table TSEMCHAVE (A integer, B varchar(10))"));
    database.exec(QStringLiteral("insert into TSEMCHAVE values (1, 'um')"));
    database.exec(QStringLiteral("insert into TSEMCHAVE values (2, 'um')"));
    db::Transaction transaction(&database.connection());
    db::Table table;
    table.setConnection(&database.connection());
    table.setTransaction(&transaction);
    table.setTableName(QStringLiteral("TSEMCHAVE"));
    table.open();
    EXPECT_TRUE(table.primaryKey().isEmpty());
    // With no primary key, the row is found by the old values of all columns. Both rows have B
    // 'um', so A 1 must also match for row 2 to stay unchanged.
    table.edit();
    table.fieldByName(QStringLiteral("B")).setAsString(QStringLiteral("nove"));
    table.post();
    transaction.commit();
    EXPECT_EQ(database.scalar(QStringLiteral("select list(A || B) from (select * from TSEMCHAVE order by A)")).toString(),
              QStringLiteral("1nove,2um"));
}

TEST(MemTableTest, HoldsRowsInMemory)
{
    db::MemTable t;
    t.addField(QStringLiteral("CODIGO"), db::FieldType::Integer);
    t.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 30);
    // The fields must all be added before createDataSet(); only then can rows be appended.
    t.createDataSet();
    t.appendRecord({1, QStringLiteral("Concluído")});
    t.appendRecord({2, QStringLiteral("Não Concluído")});
    t.appendRecord({3, QStringLiteral("Cursando")});
    EXPECT_EQ(t.recordCount(), 3);
    ASSERT_TRUE(t.locate(QStringLiteral("CODIGO"), {2}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Não Concluído"));
    t.edit();
    t.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("Interrompido"));
    t.post();
    t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 2);
    // The located row was edited and then deleted, so its new text can no longer be found.
    EXPECT_FALSE(t.locate(QStringLiteral("DESCRICAO"), {QStringLiteral("Interrompido")}));
}

// ---------------------------------------------------------------- the faults of the window framework review

namespace {

/// Counts rows the way a view model does, from the dataset's signals alone.
struct RowMirror {
    // rowsReset sets the count from recordCount(). A rowsFetched that starts at the current count
    // extends it, so with 1 row a fetch of 1..19 gives 20. One starting elsewhere counts as a
    // reset and recounts.
    explicit RowMirror(db::DataSet& ds) : ds(ds)
    {
        QObject::connect(&ds, &db::DataSet::rowsReset, &context, [this] { rows = this->ds.recordCount(); });
        QObject::connect(&ds, &db::DataSet::rowsFetched, &context, [this](int first, int last) {
            if (first != rows) {
                ++resets;
                rows = this->ds.recordCount();
            } else {
                rows = last + 1;
            }
        });
        QObject::connect(&ds, &db::DataSet::rowInserted, &context, [this](int) { ++rows; });
        QObject::connect(&ds, &db::DataSet::rowRemoved, &context, [this](int) { --rows; });
    }
    db::DataSet& ds;
    QObject context;  // ends the connections with the mirror
    int rows = 0;
    int resets = 0;
};

/// Twenty numbered rows that nothing else refers to, with their statements.
void setUpNumbers(TestDatabase& database, db::DataSet& ds)
{
    database.exec(QStringLiteral("create table TNUMERO (N integer not null primary key, NOME varchar(50))"));
    database.exec(QStringLiteral("insert into TNUMERO select WFUNCAO, SDESCRFUNCAO from TFUNCAO"));
    ds.setSelectSql(QStringLiteral("select * from TNUMERO order by N"));
    ds.setModifySql(QStringLiteral("update TNUMERO set N = :N, NOME = :NOME where N = :OLD_N"));
    ds.setDeleteSql(QStringLiteral("delete from TNUMERO where N = :OLD_N"));
}

} // namespace

TEST_F(DataSetTest, AppendSettlesTheUntouchedNewRowFirstAndGoesAfterEveryRow)
{
    setUpFunctions(ds);
    ds.open();
    // open() leaves rows unread, so append has to read them all to place the row after every row.
    ASSERT_FALSE(ds.isAllFetched());
    ds.append();
    ds.append(); // the first new row was never touched: it goes, and the second takes the end
    EXPECT_EQ(ds.state(), db::DataSet::State::Insert);
    // The untouched first new row is dropped, so the count is 20 read rows plus one new row, at
    // zero-based row 20.
    EXPECT_EQ(ds.recordCount(), 21);
    EXPECT_EQ(ds.recNo(), 20);
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(300);
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Última"));
    ds.post();
    ds.fetchAll();
    // All rows were read before the post, so fetchAll() finds nothing more and the posted row
    // appears once.
    EXPECT_EQ(ds.recordCount(), 21);
    ds.last();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 300);
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 1);
    EXPECT_EQ(functionName(300), QStringLiteral("Última"));
}

TEST_F(DataSetTest, InsertAfterAnUntouchedNewRowAtTheEnd)
{
    setUpFunctions(ds);
    ds.open();
    ds.last();
    ds.append();
    // The count stays 21, 20 rows and one new row, and the new row sits at 19, before the last
    // read row.
    ds.insert(); // the untouched row at the end goes first; the new one goes before the last row
    EXPECT_EQ(ds.recordCount(), 21);
    EXPECT_EQ(ds.recNo(), 19);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 20);
}

TEST_F(DataSetTest, RefreshOfAnEmptyDatasetMakesTheArrivedRowCurrent)
{
    ds.setSelectSql(QStringLiteral("select * from TBAIRRO where WBAIRRO > 1000"));
    ds.setModifySql(QStringLiteral("update TBAIRRO set SBAIRRO = :SBAIRRO where WBAIRRO = :OLD_WBAIRRO"));
    ds.open();
    ASSERT_TRUE(ds.isEmpty());
    db::Query other(&database.connection(), &transaction);
    other.setSql(QStringLiteral("insert into TBAIRRO values (1001, 'Centro')"));
    other.execSql();
    // refresh() re-runs the select and makes the row that arrived current at row 0, so edit() acts
    // on it.
    ds.refresh();
    EXPECT_EQ(ds.recNo(), 0);
    ds.edit();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SBAIRRO")).asString(), QStringLiteral("Centro"));
    ds.fieldByName(QStringLiteral("SBAIRRO")).setAsString(QStringLiteral("Lapa"));
    ds.post();
    transaction.commitRetaining();
    EXPECT_EQ(database.scalar(QStringLiteral("select SBAIRRO from TBAIRRO where WBAIRRO = 1001")).toString(), QStringLiteral("Lapa"));
}

TEST_F(DataSetTest, DeleteTellsTheRemovalBeforeReadingTheRowThatTakesItsPlace)
{
    setUpNumbers(database, ds);
    // Connected before open(), so the rowsReset of the opening sets the mirror to 1.
    RowMirror view(ds);
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1); // the next rows are not read yet
    // The removal arrives first and brings the mirror to 0. The next row is then fetched at row 0,
    // matching the mirror, so it extends to 1 without a reset.
    ds.deleteRecord();
    EXPECT_EQ(view.rows, ds.recordCount());
    EXPECT_EQ(view.resets, 0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("N")).asInteger(), 2);
    ds.fetchAll();
    EXPECT_EQ(view.rows, 19);
}

TEST_F(DataSetTest, BookmarksSurviveRefreshAndComeBackByKey)
{
    setUpFunctions(ds);
    // Key fields tie bookmarks to WFUNCAO values rather than to row positions.
    ds.setKeyFields({QStringLiteral("WFUNCAO")});
    ds.open();
    ds.setRecNo(14);
    const auto mark = ds.bookmark();
    ds.first();
    const auto firstMark = ds.bookmark();
    ds.gotoBookmark(mark);
    db::Query other(&database.connection(), &transaction);
    other.setSql(QStringLiteral("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (0, 'Antes de todas')"));
    other.execSql();
    other.setSql(QStringLiteral("update TFUNCAO set SDESCRFUNCAO = 'Renomeada' where WFUNCAO = 15"));
    other.execSql();

    // Key 0 sorts first, so key 15 moves from row 14 to row 15. The refresh still returns to it
    // and reads its new name.
    ds.refresh(); // back to the same row, although it moved down and changed
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 15);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("Renomeada"));
    EXPECT_EQ(ds.bookmark(), mark);
    ds.first();
    EXPECT_TRUE(ds.bookmarkValid(mark));
    ds.gotoBookmark(firstMark);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 1);
    ds.gotoBookmark(mark);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 15);
}

TEST_F(DataSetTest, BookmarksOfASelectionComeInTheOrderOfTheRows)
{
    setUpFunctions(ds);
    ds.open();
    QList<db::DataSet::Bookmark> picked;
    for (int row : {7, 2, 11}) {
        ds.setRecNo(row);
        picked << ds.bookmark();
    }
    ds.first();
    ds.insert();
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(400);
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Nova"));
    const auto added = ds.bookmark();
    ds.setRecNo(5); // moving away posts it; every row was read, so it joins at the end
    EXPECT_EQ(functionName(400), QStringLiteral("Nova"));
    EXPECT_EQ(ds.rowOfBookmark(added), ds.recordCount() - 1);
    // 999999 is no valid bookmark and is left out of the ordered list, which is why five of the
    // six remain.
    picked << added << ds.bookmark() << 999999;
    const auto ordered = ds.inDataSetOrder(picked);
    ASSERT_EQ(ordered.size(), 5);
    QList<int> rows;
    for (auto b : ordered)
        rows << ds.rowOfBookmark(b);
    // The earlier picks stay at 2, 7 and 11 because the new row joined at the end, row 20 of 21.
    EXPECT_EQ(rows, (QList<int>{2, 5, 7, 11, 20}));
}

TEST_F(DataSetTest, DetailOfAnInsertingMasterShowsNoRowsAndRefusesChanges)
{
    db::DataSet master;
    master.setConnection(&database.connection());
    master.setTransaction(&transaction);
    master.setSelectSql(QStringLiteral("select DWCANDIDATO, SNOME from TCANDIDATO order by DWCANDIDATO"));
    ds.setSelectSql(QStringLiteral("select * from TCANDIDATOFUNCAO where DWCANDIDATO = :DWCANDIDATO"));
    ds.setInsertSql(QStringLiteral("insert into TCANDIDATOFUNCAO values (:DWCANDIDATO, :WFUNCAO)"));
    ds.setDeleteSql(QStringLiteral("delete from TCANDIDATOFUNCAO where DWCANDIDATO = :OLD_DWCANDIDATO and WFUNCAO = :OLD_WFUNCAO"));
    ds.setMaster(&master);
    master.open();
    ds.open();
    // Moves the master until it reaches a candidate whose detail has rows.
    while (ds.isEmpty())
        master.next();
    const int candidate = master.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();

    // While the master inserts, its detail stays open but empty and refuses new rows and edits.
    master.insert();
    EXPECT_TRUE(ds.isActive());
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_THROW(ds.append(), db::DbError);
    EXPECT_THROW(ds.edit(), db::DbError);
    try {
        ds.insert();
        FAIL() << "a detail of an unsaved master took a row";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::MasterInserting);
    }

    // Cancel brings the master back to the candidate and the detail back to that candidate's rows.
    master.cancel();
    EXPECT_EQ(master.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), candidate);
    EXPECT_FALSE(ds.isEmpty());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), candidate);
}

TEST_F(DataSetTest, AStatementNamingNoValueIsAnErrorAndWritesNothing)
{
    setUpFunctions(ds);
    // :SDESCRFUNCA0 ends in a zero, so it names no field of the dataset.
    ds.setModifySql(QStringLiteral("update TFUNCAO set SDESCRFUNCAO = :SDESCRFUNCA0, MRESPONSAB = :MRESPONSAB "
                                   "where WFUNCAO = :OLD_WFUNCAO"));
    ds.open();
    const QString before = ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString();
    ds.edit();
    ds.fieldByName(QStringLiteral("MRESPONSAB")).setAsString(QStringLiteral("Outra"));
    try {
        ds.post();
        FAIL() << "a misspelt parameter was bound as null";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::UnknownParameter);
        EXPECT_EQ(e.fieldName(), QStringLiteral("SDESCRFUNCA0"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("SDESCRFUNCA0")));
    }
    // The refused post leaves the dataset in Edit and row 1 unchanged in the database.
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    EXPECT_EQ(functionName(1), before);
}

TEST_F(DataSetTest, ModifyOrDeleteOfARowGoneMeanwhileIsAnError)
{
    setUpNumbers(database, ds);
    ds.open();
    const QString original = ds.fieldByName(QStringLiteral("NOME")).asString();
    db::Query other(&database.connection(), &transaction);
    // Runs in the same transaction, so the dataset's row still carries OLD_N 1. The modify then
    // matches no row and is reported as RowNotFound.
    other.setSql(QStringLiteral("update TNUMERO set N = 1001 where N = 1"));
    other.execSql();
    ds.edit();
    ds.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Perdida"));
    try {
        ds.post();
        FAIL() << "a modify that changed no row reported success";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::RowNotFound);
    }
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    ds.cancel();
    // The delete of the same vanished row is refused too, and the row stays in the dataset.
    EXPECT_THROW(ds.deleteRecord(), db::DbError);
    EXPECT_EQ(ds.recordCount(), 1);
    transaction.commitRetaining();
    // The name moved with the row to 1001 and was never overwritten.
    EXPECT_EQ(database.scalar(QStringLiteral("select NOME from TNUMERO where N = 1001")).toString(), original);
}

TEST_F(DataSetTest, RefreshAfterPostMayNameTheRowByItsOldValues)
{
    setUpFunctions(ds);
    // The refresh finds the row by its old key and reads the name in upper case.
    ds.setRefreshSql(QStringLiteral("select WFUNCAO, upper(SDESCRFUNCAO) as SDESCRFUNCAO from TFUNCAO where WFUNCAO = :OLD_WFUNCAO"));
    ds.setRefreshAfterPost(true);
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Relida"));
    ds.post();
    // After the post the dataset shows what the refresh read, while the database keeps the text as
    // typed.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("RELIDA"));
    EXPECT_EQ(functionName(1), QStringLiteral("Relida"));
}

TEST_F(DataSetTest, StatementsArePreparedAgainAfterTheConnectionReconnects)
{
    setUpFunctions(ds);
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Antes"));
    ds.post();
    database.connection().close(); // ends the transaction (its default: rollback) and detaches
    // Closing the connection closes the dataset, and open() after that prepares its statements
    // again on the new attachment.
    EXPECT_FALSE(ds.isActive());
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Depois"));
    ds.post();
    ds.refreshRecord();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("Depois"));
    EXPECT_EQ(functionName(1), QStringLiteral("Depois"));
}
