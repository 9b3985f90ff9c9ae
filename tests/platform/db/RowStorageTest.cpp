/*
 * Round-trips one value of each column type through a data set and checks that every read path
 * gives back the same value and the same type. Each TypeCase in kCases names a column, what is
 * written and what must come back. The test writes all cases into a fresh table and commits. It
 * then reads each value fetched, as the current row, after the row is released and read again,
 * after a cancelled edit, and through a second connection. The suite runs twice: once on the
 * table's own columns and once with wide extra columns added to the select.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using testing_support::TestDatabase;

namespace {

/// A value written into one column and what reading it back must give, type included.
struct TypeCase {
    // Label given to SCOPED_TRACE so that a failure names its case.
    const char* name;
    const char* column;
    // What is set on the field; an invalid QVariant writes null.
    QVariant written;
    // Expected value; for a null, expectSame compares only null-ness, so the type carried by
    // none() is not checked.
    QVariant read;
};

// Every byte value from 0 to 255 once, in order, so the binary column must keep zero bytes and
// high bytes alike.
QByteArray everyByte()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

/// Longer than 65,535 bytes in UTF-8, with two- and four-byte characters.
QString longMemo()
{
    QString s;
    // The loop stops at the first length above 70000 UTF-8 bytes. Each line carries the current
    // length, so lines differ. The result is deterministic, so the two calls in kCases give equal
    // written and read strings.
    while (s.toUtf8().size() <= 70000)
        s += QStringLiteral("Ação número %1 com 🙂 e 𝄞\n").arg(s.size());
    return s;
}

const QString kPortuguese = QStringLiteral("Conceição Ãngela Açaí Pêssego Úrsula");
const QString kFourBytes = QStringLiteral("🙂 clave 𝄞 e 𠜎");
/// More than 255 bytes: its length takes two bytes in a packed row.
const QString kLongText = (kPortuguese + QLatin1Char(' ') + kFourBytes + QLatin1Char(' ')).repeated(6);

// A null QVariant that still carries the given type.
QVariant none(QMetaType::Type type) { return QVariant(QMetaType(type)); }

// Cases are stored three rows apart, so case k owns IDs 3k+1 to 3k+3.
const TypeCase kCases[] = {
    {"SmallIntNegative", "VSMALL", -32768, -32768},
    {"SmallIntNull", "VSMALL", QVariant(), none(QMetaType::Int)},
    {"IntegerLargest", "VINT", 2147483647, 2147483647},
    {"IntegerNegative", "VINT", -7, -7},
    {"IntegerNull", "VINT", QVariant(), none(QMetaType::Int)},
    {"BigIntBeyondDouble", "VBIG", qlonglong(9007199254740993LL), qlonglong(9007199254740993LL)},
    {"BigIntNegative", "VBIG", qlonglong(-9007199254740993LL), qlonglong(-9007199254740993LL)},
    {"BigIntNull", "VBIG", QVariant(), none(QMetaType::LongLong)},
    {"NumericNegative", "VNUM", -1234.56, -1234.56},
    {"NumericLargest", "VNUM", 9999999999999.99, 9999999999999.99},
    {"NumericLargestNegative", "VNUM", -9999999999999.99, -9999999999999.99},
    {"NumericCent", "VNUM", -0.01, -0.01},
    {"NumericFromText", "VNUM", QStringLiteral("1234,5"), 1234.5},
    {"NumericNull", "VNUM", QVariant(), none(QMetaType::Double)},
    {"DoubleThird", "VDBL", 1.0 / 3, 1.0 / 3},
    {"DateLeapDay", "VDATE", QDate(2000, 2, 29), QDate(2000, 2, 29)},
    {"DateBeforeTheServersDayZero", "VDATE", QDate(1858, 11, 16), QDate(1858, 11, 16)},
    {"DateLast", "VDATE", QDate(9999, 12, 31), QDate(9999, 12, 31)},
    {"DateTypedDayFirst", "VDATE", QStringLiteral("10/05/1980"), QDate(1980, 5, 10)},
    {"DateNull", "VDATE", QVariant(), none(QMetaType::QDate)},
    {"Timestamp", "VTS", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
     QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999))},
    {"TimestampNull", "VTS", QVariant(), none(QMetaType::QDateTime)},
    {"Time", "VTIME", QTime(13, 45, 30, 250), QTime(13, 45, 30, 250)},
    {"TimeNull", "VTIME", QVariant(), none(QMetaType::QTime)},
    {"TextPortuguese", "VTEXT", kPortuguese, kPortuguese},
    {"TextFourByteCharacters", "VTEXT", kFourBytes, kFourBytes},
    {"TextEmptyIsNotNull", "VTEXT", QString(QLatin1String("")), QString(QLatin1String(""))},
    {"TextNull", "VTEXT", QVariant(), none(QMetaType::QString)},
    {"TextLongerThan255Bytes", "VLONG", kLongText, kLongText},
    {"CharWithoutPadding", "VCHAR", QStringLiteral("ção"), QStringLiteral("ção")},
    {"CharOfSpacesOnlyIsEmpty", "VCHAR", QStringLiteral("   "), QString(QLatin1String(""))},
    {"MemoLongerThan64K", "VMEMO", longMemo(), longMemo()},
    {"MemoNull", "VMEMO", QVariant(), none(QMetaType::QString)},
    {"BinaryBlob", "VBIN", everyByte(), everyByte()},
    {"BooleanTrue", "VBOOL", true, true},
    {"BooleanFalse", "VBOOL", false, false},
    {"BooleanNull", "VBOOL", QVariant(), none(QMetaType::Bool)},
};

// Null-ness must match. When a value is wanted, the type id and then the value must match too;
// messages cut each side to 80 characters so the long memo does not flood the output.
void expectSame(const QVariant& got, const QVariant& want, const char* where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(got.isNull(), want.isNull());
    if (want.isNull())
        return;
    EXPECT_EQ(got.typeId(), want.typeId()) << got.typeName() << " for " << want.typeName();
    EXPECT_TRUE(got == want) << got.toString().left(80).toStdString() << " for " << want.toString().left(80).toStdString();
}

} // namespace

/// Read through the table's columns alone, and with wide columns more: rows whose texts could take
/// more than the room a row is written into are measured before they are packed.
class RowStorageTest : public ::testing::TestWithParam<const char*> {
protected:
    // Creates the table every case writes to; ID is the only column that may not be null.
    RowStorageTest()
    {
        database.exec(QStringLiteral(
            "create table TTIPOS (ID integer not null primary key, VSMALL smallint, VINT integer, VBIG bigint, "
            "VNUM numeric(15,2), VDBL double precision, VDATE date, VTS timestamp, VTIME time, VTEXT varchar(60), "
            "VLONG varchar(1000), VCHAR char(5), VMEMO blob sub_type text, VBIN blob sub_type binary, VBOOL boolean)"));
    }

    void open(db::DataSet& ds)
    {
        ds.setConnection(&database.connection());
        ds.setTransaction(&transaction);
        // GetParam() is appended after T.* so the wide instance adds its extra columns; ordering
        // by ID makes each row's index equal its ID minus one.
        ds.setSelectSql(QStringLiteral("select T.*%1 from TTIPOS T order by ID").arg(QString::fromLatin1(GetParam())));
        ds.open();
    }

    TestDatabase database;
    // The one transaction through which every data set in a test reads and writes.
    db::Transaction transaction{&database.connection()};
};

// Each case writes its value into the middle one of three rows (the other two hold nulls), then
// reads it back: fetched, as the current row, released and read again from the server, after
// an edit, and from a second connection.
TEST_P(RowStorageTest, EveryTypeIsReadBackAsWrittenWithItsType)
{
    const int count = int(std::size(kCases));
    {
        db::DataSet writer;
        open(writer);
        for (int k = 0; k < count; ++k) {
            const QString column = QString::fromLatin1(kCases[k].column);
            // The insert names only ID and the case's column, so every other column of the row
            // stays null.
            writer.setInsertSql(QStringLiteral("insert into TTIPOS (ID, %1) values (:ID, :%1)").arg(column));
            // For k = 0 the rows are IDs 1, 2 and 3, and only ID 2 gets the value.
            for (int id = 3 * k + 1; id <= 3 * k + 3; ++id) {
                writer.append();
                writer.fieldByName(QStringLiteral("ID")).setValue(id);
                if (id == 3 * k + 2)
                    writer.fieldByName(column).setValue(kCases[k].written);
                writer.post();
            }
        }
        // Committed so that the second connection below can see the rows; retaining keeps the
        // transaction open for the reader.
        transaction.commitRetaining();
    }

    db::DataSet reader;
    open(reader);
    reader.fetchAll();
    // Three rows per case, all fetched.
    ASSERT_EQ(reader.recordCount(), 3 * count);
    db::Connection other;
    other.setDatabaseName(database.path());
    db::Transaction t(&other);
    for (int k = 0; k < count; ++k) {
        const TypeCase& c = kCases[k];
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        const int index = reader.fieldByName(column).index();
        // Zero-based index of the middle row: for k = 0 this is 1, the row with ID 2.
        const int row = 3 * k + 1;
        expectSame(reader.valueAt(row, index), c.read, "fetched");
        // The null neighbours show that the value did not spill into the rows around it.
        EXPECT_TRUE(reader.valueAt(row - 1, index).isNull());
        EXPECT_TRUE(reader.valueAt(row + 1, index).isNull());
        reader.setRecNo(row);
        expectSame(reader.fieldByName(column).value(), c.read, "current row");

        // Released and read again from the server at its place in the result.
        reader.setRecNo(row + 1);
        // Keeps only the next row resident, so reading the case's row must go back to the server.
        reader.releaseRowsOutside(row + 1, row + 1);
        ASSERT_EQ(reader.residentRowCount(), 1);
        // Taken while the row is not resident; reading it again must leave its bookmark unchanged.
        const auto bookmark = reader.bookmarkAt(row);
        expectSame(reader.valueAt(row, index), c.read, "read again");
        EXPECT_EQ(reader.bookmarkAt(row), bookmark);

        // Edited and cancelled, the row shows its value as read.
        reader.setRecNo(row);
        reader.edit();
        // A change to another column, then cancelled, must restore the whole row, including the
        // case's column.
        reader.fieldByName(QStringLiteral("ID")).setValue(0);
        reader.cancel();
        expectSame(reader.fieldByName(column).value(), c.read, "after an edit");

        // What another connection reads from the database.
        db::Query q(&other, &t);
        // row + 1 is the ID of the case's row, since IDs start at 1.
        q.setSql(QStringLiteral("select %1 from TTIPOS where ID = %2").arg(column).arg(row + 1));
        q.open();
        expectSame(q.field(0).value(), c.read, "second connection");
    }
}

// Two instances. Narrow uses the table's columns alone. Wide adds a text built from ID and two
// columns cast to varchar(8191), one null and one a copy of VTEXT.
INSTANTIATE_TEST_SUITE_P(Tables, RowStorageTest,
                         ::testing::Values("", ", 'ção' || ID W1, cast(null as varchar(8191)) W2, "
                                                               "cast(T.VTEXT as varchar(8191)) W3"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Narrow" : "Wide"); });
