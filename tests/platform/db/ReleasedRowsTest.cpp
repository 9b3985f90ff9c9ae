// Rows given back to save memory and read again: each row is always its own row, found by its key,
// whatever this transaction wrote meanwhile.

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <functional>

using testing_support::TestDatabase;

namespace {

class ReleasedRowsTest : public ::testing::Test {
public:
    ReleasedRowsTest()
    {
        ds.setConnection(&database.connection());
        ds.setTransaction(&transaction);
    }

    /// Districts 9002, 9004, ... (gaps for rows put between them), named "Bairro <n mod 10>":
    /// ten rows share each name.
    void fillDistricts(int count)
    {
        database.exec(QStringLiteral("execute block as declare n integer = 1; begin while (n <= %1) do begin "
                                     "insert into TBAIRRO values (9000 + 2 * :n, 'Bairro ' || mod(:n, 10)); "
                                     "n = n + 1; end end")
                          .arg(count));
    }

    void writeDistricts(db::DataSet& d)
    {
        d.setInsertSql(QStringLiteral("insert into TBAIRRO (WBAIRRO, SBAIRRO) values (:WBAIRRO, :SBAIRRO)"));
        d.setModifySql(QStringLiteral("update TBAIRRO set WBAIRRO = :WBAIRRO, SBAIRRO = :SBAIRRO where WBAIRRO = :OLD_WBAIRRO"));
        d.setDeleteSql(QStringLiteral("delete from TBAIRRO where WBAIRRO = :OLD_WBAIRRO"));
    }

    /// Runs a statement in the dataset's transaction, as another part of the program would.
    void other(const QString& sql)
    {
        db::Query q(&database.connection(), &transaction);
        q.setSql(sql);
        q.execSql();
    }

    /// Key -> name of the rows the select gives now, in this transaction.
    QMap<int, QString> fresh(const QString& select)
    {
        db::Query q(&database.connection(), &transaction);
        q.setSql(select);
        QMap<int, QString> rows;
        for (q.open(); !q.eof(); q.next())
            rows.insert(q.fieldByName(QStringLiteral("WBAIRRO")).asInteger(), q.fieldByName(QStringLiteral("SBAIRRO")).asString());
        return rows;
    }

    TestDatabase database;
    db::Transaction transaction{&database.connection()};
    db::DataSet ds;
};

/// Reads every row of the dataset by moving through it: key -> name and bookmark -> key. A row
/// shown twice fails the test.
struct Shown {
    QMap<int, QString> names;
    QMap<db::DataSet::Bookmark, int> keys;
};

Shown readEveryRow(db::DataSet& ds)
{
    Shown shown;
    for (ds.first(); !ds.eof(); ds.next()) {
        const int key = ds.fieldByName(QStringLiteral("WBAIRRO")).asInteger();
        EXPECT_FALSE(ds.fieldByName(QStringLiteral("WBAIRRO")).isNull()) << "a blank row at " << ds.recNo();
        EXPECT_FALSE(shown.names.contains(key)) << "row " << key << " shown twice, at " << ds.recNo();
        shown.names.insert(key, ds.fieldByName(QStringLiteral("SBAIRRO")).asString());
        EXPECT_FALSE(shown.keys.contains(ds.bookmark()));
        shown.keys.insert(ds.bookmark(), key);
    }
    return shown;
}

void expectSameRows(const QMap<int, QString>& shown, const QMap<int, QString>& expected)
{
    QStringList wrong;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (!expected.contains(it.key()))
            wrong << QStringLiteral("%1 shown, not expected").arg(it.key());
        else if (expected.value(it.key()) != it.value())
            wrong << QStringLiteral("%1 shows '%2', not '%3'").arg(it.key()).arg(it.value(), expected.value(it.key()));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!shown.contains(it.key()))
            wrong << QStringLiteral("%1 missing").arg(it.key());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.mid(0, 20).join(QStringLiteral("; ")).toStdString();
}

struct ChangeCase {
    const char* name;
    const char* select;
    bool readWholeFirst;  // every row read before the change, or only some
    std::function<void(ReleasedRowsTest&, db::DataSet&)> change;
    QSet<int> keptUntilRefresh;    // shown though the select no longer gives them
    QSet<int> joinedAtRefresh;     // given by the select, shown once the dataset is refreshed
};

} // namespace

class ReleasedRowsChangeTest : public ReleasedRowsTest, public ::testing::WithParamInterface<ChangeCase> {
public:
    using ReleasedRowsTest::other;
};

// Each case releases the rows, lets this transaction change the result, releases again and
// reads every row back: the rows are those the same select gives when run afresh (but for rows
// the dataset edited out of it, and rows another statement put into it, until a refresh), with
// the values it gives, none twice, and every bookmark on the row it named before.
TEST_P(ReleasedRowsChangeTest, EveryRowReadAgainIsItsOwnRow)
{
    const ChangeCase& c = GetParam();
    fillDistricts(3000);
    const QString select = QString::fromLatin1(c.select);
    ds.setSelectSql(select);
    writeDistricts(ds);
    ds.open();
    if (c.readWholeFirst)
        ds.fetchAll();
    else
        ds.fetchMore(1200);
    QMap<db::DataSet::Bookmark, int> before;
    for (int row = 0; row < ds.recordCount(); ++row)
        before.insert(ds.bookmarkAt(row), ds.valueAt(row, ds.fieldByName(QStringLiteral("WBAIRRO")).index()).toInt());
    ds.setRecNo(600);
    ds.releaseRowsOutside(600, 600);
    ASSERT_LE(ds.residentRowCount(), 1);

    c.change(*this, ds);
    ds.releaseRowsOutside(ds.recNo(), ds.recNo());

    const QMap<int, QString> now = fresh(select);
    const Shown shown = readEveryRow(ds);
    QMap<int, QString> expected = now;
    for (int key : c.joinedAtRefresh)
        expected.remove(key);
    for (auto it = shown.names.cbegin(); it != shown.names.cend(); ++it)
        if (c.keptUntilRefresh.contains(it.key()))
            expected.insert(it.key(), it.value());
    expectSameRows(shown.names, expected);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (shown.keys.contains(it.key())) {
            EXPECT_EQ(shown.keys.value(it.key()), it.value()) << "a bookmark moved to another row";
        }

    // Refreshed, the dataset shows exactly what the select gives; the rows in memory keep their
    // bookmarks (the current one among them), and no bookmark names another row.
    ds.setRecNo(300);
    const auto current = ds.bookmark();
    const int currentKey = ds.fieldByName(QStringLiteral("WBAIRRO")).asInteger();
    ds.refresh();
    EXPECT_EQ(ds.bookmark(), current);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WBAIRRO")).asInteger(), currentKey);
    const Shown refreshed = readEveryRow(ds);
    expectSameRows(refreshed.names, now);
    for (auto it = shown.keys.cbegin(); it != shown.keys.cend(); ++it)
        if (refreshed.keys.contains(it.key())) {
            EXPECT_EQ(refreshed.keys.value(it.key()), it.value());
        }
}

namespace {

void insertThrough(db::DataSet& ds, int key, const char* name)
{
    ds.insert();
    ds.fieldByName(QStringLiteral("WBAIRRO")).setAsInteger(key);
    ds.fieldByName(QStringLiteral("SBAIRRO")).setAsString(QString::fromLatin1(name));
    ds.post();
}

void editThrough(db::DataSet& ds, int row, const char* name)
{
    ds.setRecNo(row);
    ds.edit();
    ds.fieldByName(QStringLiteral("SBAIRRO")).setAsString(QString::fromLatin1(name));
    ds.post();
}

const char* const kByKey = "select WBAIRRO, SBAIRRO from TBAIRRO where WBAIRRO > 7000 order by WBAIRRO";
const char* const kByName = "select WBAIRRO, SBAIRRO from TBAIRRO where WBAIRRO > 7000 order by SBAIRRO";
const char* const kUnordered = "select WBAIRRO, SBAIRRO from TBAIRRO where WBAIRRO > 7000";
const char* const kNamedBairro = "select WBAIRRO, SBAIRRO from TBAIRRO where SBAIRRO starting with 'Bairro' order by WBAIRRO";

const ChangeCase kChanges[] = {
    {"InsertFirstWhileReading", kByKey, false,
     [](ReleasedRowsTest&, db::DataSet& ds) { ds.first(); insertThrough(ds, 8000, "Novo"); }, {}, {}},
    {"InsertFirstWhenAllRead", kByKey, true,
     [](ReleasedRowsTest&, db::DataSet& ds) { ds.first(); insertThrough(ds, 8000, "Novo"); }, {}, {}},
    {"AppendLast", kByKey, false,
     [](ReleasedRowsTest&, db::DataSet& ds) {
         ds.append();
         ds.fieldByName(QStringLiteral("WBAIRRO")).setAsInteger(20000);
         ds.fieldByName(QStringLiteral("SBAIRRO")).setAsString(QStringLiteral("Último"));
         ds.post();
     },
     {}, {}},
    {"InsertMiddleWhileReading", kByKey, false,
     [](ReleasedRowsTest&, db::DataSet& ds) { ds.setRecNo(700); insertThrough(ds, 9000 + 2 * 700 + 1, "Meio"); }, {}, {}},
    {"InsertInTiesWhileReading", kByName, false,
     [](ReleasedRowsTest&, db::DataSet& ds) { ds.setRecNo(300); insertThrough(ds, 9000 + 2 * 1500 + 1, "Bairro 5"); }, {}, {}},
    {"EditOfTheOrderColumnWhileReading", kByName, false,
     [](ReleasedRowsTest&, db::DataSet& ds) { editThrough(ds, 100, "Zz no fim"); }, {}, {}},
    {"EditOfTheOrderColumnWhenAllRead", kByName, true,
     [](ReleasedRowsTest&, db::DataSet& ds) { editThrough(ds, 2500, "Aa no início"); }, {}, {}},
    {"EditOutOfTheWhereThroughTheDataSet", kNamedBairro, false,
     [](ReleasedRowsTest&, db::DataSet& ds) { editThrough(ds, 50, "Fora"); }, {9000 + 2 * 51}, {}},
    {"EditOutOfTheWhereByAnotherStatement", kNamedBairro, true,
     [](ReleasedRowsTest& t, db::DataSet&) {
         t.other(QStringLiteral("update TBAIRRO set SBAIRRO = 'Fora' where WBAIRRO in (9004, 9100, 13000)"));
     },
     {}, {}},
    {"DeleteByAnotherStatement", kByKey, true,
     [](ReleasedRowsTest& t, db::DataSet&) {
         t.other(QStringLiteral("delete from TBAIRRO where WBAIRRO in (9002, 9600, 10204, 15000)"));
     },
     {}, {}},
    {"InsertByAnotherStatement", kByKey, true,
     [](ReleasedRowsTest& t, db::DataSet&) { t.other(QStringLiteral("insert into TBAIRRO values (9301, 'Outro')")); },
     {}, {9301}},
    {"DeleteThroughTheDataSetWhileReading", kUnordered, false,
     [](ReleasedRowsTest&, db::DataSet& ds) {
         ds.setRecNo(40);
         ds.deleteRecord();
     },
     {}, {}},
    // The row that takes a deleted row's place has the same name and sorts among the same
    // ties: only its key tells it from the one before.
    {"ARowOfTheSameValuesTakesTheDeletedOnesPlace", kByName, true,
     [](ReleasedRowsTest& t, db::DataSet&) {
         t.other(QStringLiteral("delete from TBAIRRO where WBAIRRO = 9022"));
         t.other(QStringLiteral("insert into TBAIRRO values (9023, 'Bairro 1')"));
     },
     {}, {9023}},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Changes, ReleasedRowsChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A grid paints rows it reads through valueAt(): a row found gone there shows nothing for the
// moment and is removed right after, with the view told; the rows around it stay their own.
TEST_F(ReleasedRowsTest, ARowFoundGoneWhilePaintingIsRemovedRightAfter)
{
    fillDistricts(200);
    ds.setSelectSql(QString::fromLatin1(kByKey));
    ds.open();
    ds.fetchAll();
    const auto third = ds.bookmarkAt(2);
    const auto fourth = ds.bookmarkAt(3);
    ds.releaseRowsOutside(0, 0);
    other(QStringLiteral("delete from TBAIRRO where WBAIRRO = 9006"));
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);  // the removal waits for the event loop
    QList<int> removed;
    QObject::connect(&ds, &db::DataSet::rowRemoved, [&](int row) { removed << row; });
    EXPECT_TRUE(ds.valueAt(2, 0).isNull());
    EXPECT_EQ(ds.valueAt(3, 0).toInt(), 9008);
    EXPECT_EQ(ds.recordCount(), 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(removed, QList<int>{2});
    EXPECT_EQ(ds.recordCount(), 199);
    EXPECT_FALSE(ds.bookmarkValid(third));
    EXPECT_EQ(ds.rowOfBookmark(fourth), 2);
    EXPECT_EQ(ds.valueAt(2, 0).toInt(), 9008);
}

// The view tells which rows it is about to paint: released ones are read again then, and the
// gone ones removed before any painting.
TEST_F(ReleasedRowsTest, RowsInViewAreSettledBeforeTheyArePainted)
{
    fillDistricts(500);
    ds.setSelectSql(QString::fromLatin1(kByKey));
    ds.open();
    ds.fetchAll();
    ds.releaseRowsOutside(0, 0);
    other(QStringLiteral("delete from TBAIRRO where WBAIRRO in (9200, 9202)"));
    QList<int> removed;
    QObject::connect(&ds, &db::DataSet::rowRemoved, [&](int row) { removed << row; });
    ds.setRowsInView(90, 110);
    EXPECT_EQ(removed, (QList<int>{100, 99}));
    for (int row = 90; row < 108; ++row)
        EXPECT_EQ(ds.valueAt(row, 0).toInt(), row < 99 ? 9002 + 2 * row : 9006 + 2 * row) << row;
}

TEST_F(ReleasedRowsTest, ForwardOnlyReadingKeepsOnlyTheRowsAheadAndCanStillGoBack)
{
    fillDistricts(100000);
    ds.setSelectSql(QString::fromLatin1(kByKey));
    ds.setUnidirectional(true);
    ds.open();
    int rows = 0;
    for (; !ds.eof(); ds.next()) {
        ++rows;
        ASSERT_EQ(ds.fieldByName(QStringLiteral("WBAIRRO")).asInteger(), 9000 + 2 * rows);
    }
    EXPECT_EQ(rows, 100000);
    EXPECT_EQ(ds.recordCount(), 100000);
    EXPECT_EQ(ds.residentRowCount(), 1);
    EXPECT_LT(ds.bufferBytes(), 100000u * 40);  // the row index, no values
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WBAIRRO")).asInteger(), 9002);
    ds.setRecNo(70000);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SBAIRRO")).asString(), QStringLiteral("Bairro 1"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("WBAIRRO")).asInteger(), 9000 + 2 * 70001);
}

// Without a key a row could only be found again by its place: such rows are never given back.
TEST_F(ReleasedRowsTest, RowsWithoutAKeyStayInMemory)
{
    const char* const keyless[] = {
        "execute block returns (N integer, T varchar(20)) as begin N = 0; "
        "while (N < 5000) do begin N = N + 1; T = 'linha ' || N; suspend; end end",
        "select b.SBAIRRO, c.SBAIRRO as OUTRO from TBAIRRO b join TBAIRRO c on c.WBAIRRO = b.WBAIRRO + 2",
        "select SBAIRRO from TBAIRRO",
    };
    fillDistricts(3000);
    for (const char* select : keyless) {
        SCOPED_TRACE(select);
        ds.setSelectSql(QString::fromLatin1(select));
        ds.setUnidirectional(true);
        ds.open();
        while (!ds.eof())
            ds.next();
        EXPECT_TRUE(ds.keyColumns().empty());
        EXPECT_EQ(ds.residentRowCount(), ds.recordCount());
        ds.close();
    }
    // A key the program declares makes the rows of a join releasable.
    ds.setSelectSql(QString::fromLatin1(keyless[1]));
    ds.setKeyFields({QStringLiteral("SBAIRRO"), QStringLiteral("OUTRO")});
    ds.open();
    ds.fetchAll();
    EXPECT_EQ(ds.keyColumns().size(), 2u);
    const QVariant name = ds.valueAt(1500, 1);
    const auto bookmark = ds.bookmarkAt(1500);
    ds.releaseRowsOutside(0, 0);
    EXPECT_EQ(ds.residentRowCount(), 1);
    EXPECT_EQ(ds.valueAt(1500, 1), name);
    EXPECT_EQ(ds.bookmarkAt(1500), bookmark);
}

// Released far into the result, rows come back the same under their bookmarks, whichever
// kind of select gave them (an order, parameters, none, FIRST, ROWS, a union).
TEST_F(ReleasedRowsTest, RowsReleasedFarIntoAResultComeBackTheSameUnderTheirBookmarks)
{
    fillDistricts(6000);
    const char* const statements[] = {
        "select WBAIRRO, SBAIRRO from TBAIRRO where WBAIRRO > 9000 order by WBAIRRO",
        "select SBAIRRO, WBAIRRO from TBAIRRO where WBAIRRO > :LOWEST order by SBAIRRO desc, WBAIRRO",
        "select WBAIRRO, SBAIRRO from TBAIRRO where WBAIRRO > 9000",
        "select first 6000 WBAIRRO, SBAIRRO from TBAIRRO where WBAIRRO > 9000 order by WBAIRRO",
        "select WBAIRRO, SBAIRRO from TBAIRRO where WBAIRRO > 9000 order by WBAIRRO rows 6000",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        ds.setSelectSql(QString::fromLatin1(statement));
        if (ds.params().count() > 0)
            ds.paramByName(QStringLiteral("LOWEST")).setValue(9000);
        ds.open();
        ds.fetchAll();
        ASSERT_EQ(ds.recordCount(), 6000);
        const int rows[] = {5999, 3000, 17, 4500, 1, 5000, 2999};
        QList<QVariantList> values;
        QList<db::DataSet::Bookmark> bookmarks;
        for (int row : rows) {
            values << QVariantList{ds.valueAt(row, 0), ds.valueAt(row, 1)};
            bookmarks << ds.bookmarkAt(row);
        }
        ds.releaseRowsOutside(0, 0);
        ASSERT_EQ(ds.residentRowCount(), 1);
        for (qsizetype k = 0; k < values.size(); ++k) {
            const int row = rows[k];
            SCOPED_TRACE(row);
            EXPECT_EQ(ds.valueAt(row, 0), values[k][0]);
            EXPECT_EQ(ds.valueAt(row, 1), values[k][1]);
            EXPECT_EQ(ds.bookmarkAt(row), bookmarks[k]);
            ds.releaseRowsOutside(0, 0);
        }
        ds.gotoBookmark(bookmarks[1]);
        EXPECT_EQ(ds.recNo(), 3000);
        ds.close();
    }
}

// NUMERIC(18,4) beyond fifteen digits and the fourth decimal of a time travel as the database
// holds them: posting another column of the row leaves them as they were.
TEST_F(ReleasedRowsTest, ExactValuesSurviveAPostOfAnotherColumn)
{
    database.exec(QStringLiteral("create table TEXATO (ID integer not null primary key, VALOR numeric(18,4), "
                                 "HORA time, MOMENTO timestamp, NOME varchar(20))"));
    database.exec(QStringLiteral("insert into TEXATO values (1, 92233720368547.7580, '23:59:59.9999', "
                                 "'2024-02-29 23:59:59.9999', 'antes')"));
    const auto exact = [&] {
        if (transaction.isActive())
            transaction.commitRetaining();
        return database.scalar(QStringLiteral("select cast(VALOR as varchar(30)) || ' ' || cast(HORA as varchar(20)) || ' ' "
                                              "|| cast(MOMENTO as varchar(30)) from TEXATO where ID = 1"))
            .toString();
    };
    const QString stored = exact();
    ASSERT_EQ(stored, QStringLiteral("92233720368547.7580 23:59:59.9999 2024-02-29 23:59:59.9999"));
    ds.setSelectSql(QStringLiteral("select * from TEXATO"));
    ds.setModifySql(QStringLiteral("update TEXATO set VALOR = :VALOR, HORA = :HORA, MOMENTO = :MOMENTO, NOME = :NOME "
                                   "where ID = :OLD_ID and VALOR = :OLD_VALOR and HORA = :OLD_HORA"));
    ds.open();
    for (const char* name : {"depois", "de novo"}) {  // the second edit starts from the held row
        ds.edit();
        ds.fieldByName(QStringLiteral("NOME")).setAsString(QString::fromLatin1(name));
        ds.post();
        EXPECT_EQ(exact(), stored) << name;
    }
    // A value the operator sets is the one written.
    ds.edit();
    ds.fieldByName(QStringLiteral("VALOR")).setValue(12.5);
    ds.post();
    EXPECT_TRUE(exact().startsWith(QStringLiteral("12.5000 23:59:59.9999")));
}
