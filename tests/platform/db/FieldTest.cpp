/*
 * Tests how fields present and guard their values in DataSet and MemTable. Lookup fields turn a
 * code into text, either from another dataset or from a fixed list. Calculated fields compute from
 * their row. Display formats shape the text, and labels, visibility, alignment, width and
 * read-only settings survive a reopen. The fixture wires two datasets to one connection and one
 * transaction: ds reads candidate/function pairs and can write them, and functions lists TFUNCAO
 * as the lookup source.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using testing_support::TestDatabase;

class FieldTest : public ::testing::Test {
protected:
    FieldTest()
    {
        // Both datasets share the transaction, so a lookup sees the same data as the rows it
        // describes.
        for (db::DataSet* d : {&ds, &functions}) {
            d->setConnection(&database.connection());
            d->setTransaction(&transaction);
        }
        functions.setSelectSql(QStringLiteral("select * from TFUNCAO"));
        ds.setSelectSql(QStringLiteral("select DWCANDIDATO, WFUNCAO from TCANDIDATOFUNCAO order by DWCANDIDATO, WFUNCAO"));
        ds.setInsertSql(QStringLiteral("insert into TCANDIDATOFUNCAO values (:DWCANDIDATO, :WFUNCAO)"));
        // The OLD_ parameters hold the row's values from before the edit, because WFUNCAO itself
        // is a key column that the edit may change.
        ds.setModifySql(QStringLiteral("update TCANDIDATOFUNCAO set WFUNCAO = :WFUNCAO "
                                       "where DWCANDIDATO = :OLD_DWCANDIDATO and WFUNCAO = :OLD_WFUNCAO"));
    }
    QString functionName(int key)
    {
        // Reads the description straight from the server, independently of any dataset, as the
        // reference for lookup results.
        return database.scalar(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = %1").arg(key)).toString();
    }

    TestDatabase database{30};
    // Members are built in declaration order, so database exists before the transaction and the
    // datasets that take its connection.
    db::Transaction transaction{&database.connection()};
    db::DataSet ds, functions;
};

TEST_F(FieldTest, LookupShowsTheTextOfTheCodeInEveryRowAndFollowsEdits)
{
    // The lookup source is opened before ds shows any row through it.
    functions.open();
    // The arguments are the new field's name, ds's key field, the source dataset, the source's key
    // and result columns, and a display width of 50.
    db::Field& name = ds.addLookupField(QStringLiteral("DESCRFUNCAO"), QStringLiteral("WFUNCAO"), &functions,
                                        QStringLiteral("WFUNCAO"), QStringLiteral("SDESCRFUNCAO"), 50);
    ds.open();
    ds.fetchAll();
    ASSERT_GT(ds.recordCount(), 2);
    // Three fields but two data fields: the lookup is counted among the fields but is not a column
    // of the select.
    EXPECT_EQ(ds.fieldCount(), 3);
    EXPECT_EQ(ds.dataFieldCount(), 2);
    EXPECT_EQ(name.kind(), db::FieldKind::Lookup);
    EXPECT_EQ(name.displayWidth(), 50);
    for (int row = 0; row < ds.recordCount(); ++row)
        EXPECT_EQ(ds.displayTextAt(row, name.index()), functionName(ds.valueAt(row, 1).toInt())) << row;
    EXPECT_EQ(functions.recNo(), 0); // looking up never moves the list

    ds.edit();
    // Chooses 20, or 19 when the row already holds 20, so the new value always differs from the
    // current one.
    int other = ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger() == 20 ? 19 : 20;
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(other);
    // The lookup follows the edit buffer at once, before any post.
    EXPECT_EQ(name.asString(), functionName(other));
    // A lookup is derived, so writing to it throws.
    EXPECT_THROW(name.setAsString(QStringLiteral("Motorista")), db::DbError);
    ds.cancel();

    ds.close();
    ds.setSelectSql(QStringLiteral("select * from TCANDIDATOFUNCAO"));
    // A new select with different columns; the lookup object survives and is placed after every
    // data column.
    ds.open(); // the lookup field stays, after the new columns
    EXPECT_EQ(&ds.fieldByName(QStringLiteral("DESCRFUNCAO")), &name);
    EXPECT_EQ(name.index(), ds.dataFieldCount());
    EXPECT_EQ(name.asString(), functionName(ds.fieldByName(QStringLiteral("WFUNCAO")).asInteger()));
}

TEST_F(FieldTest, LookupInAFixedListOfCodes)
{
    db::MemTable grades;
    grades.addField(QStringLiteral("DWGrauInstrucao"), db::FieldType::Integer);
    grades.addField(QStringLiteral("SDescrGrau"), db::FieldType::String, 15);
    grades.createDataSet();
    // grades is a MemTable used as a dataset lookup source, keyed by DWGrauInstrucao.
    grades.appendRecord({1, QStringLiteral("Primeiro Grau")});
    grades.appendRecord({2, QStringLiteral("Segundo Grau")});

    db::MemTable rows;
    rows.addField(QStringLiteral("BYGRAU"), db::FieldType::SmallInt);
    rows.addField(QStringLiteral("BYMOTIVO"), db::FieldType::SmallInt);
    rows.addLookupField(QStringLiteral("DescrGrau"), QStringLiteral("BYGRAU"), &grades, QStringLiteral("DWGrauInstrucao"),
                        QStringLiteral("SDescrGrau"));
    // This lookup uses an inline code-to-text list instead of a dataset.
    rows.addLookupField(QStringLiteral("DescrMotivo"), QStringLiteral("BYMOTIVO"),
                        {{1, QStringLiteral("Demissão sem justa causa")}, {4, QStringLiteral("Temporário")}});
    rows.createDataSet();
    // Row 0 resolves both codes. Row 1 has a null reason code. Row 2 holds codes (9 and 3) that
    // neither source contains.
    rows.appendRecord({1, 4});
    rows.appendRecord({2, QVariant()});
    rows.appendRecord({9, 3});
    struct Case {
        int row;
        const char* grade;
        const char* reason;
    };
    // A null or unknown code shows as an empty text rather than failing.
    for (const Case& c : {Case{0, "Primeiro Grau", "Temporário"}, Case{1, "Segundo Grau", ""}, Case{2, "", ""}}) {
        // Columns 2 and 3 are the two lookup fields, appended after the two data fields in the
        // order they were added.
        EXPECT_EQ(rows.displayTextAt(c.row, 2), QString::fromUtf8(c.grade)) << c.row;
        EXPECT_EQ(rows.displayTextAt(c.row, 3), QString::fromUtf8(c.reason)) << c.row;
    }
}

TEST_F(FieldTest, CalculatedFieldComputesFromItsRow)
{
    db::MemTable t;
    t.addField(QStringLiteral("PRECO"), db::FieldType::Numeric);
    t.addField(QStringLiteral("QTDE"), db::FieldType::Integer);
    // Returns null when either input is null, which displays as empty text.
    db::Field& total = t.addCalculatedField(QStringLiteral("TOTAL"), db::FieldType::Numeric, [](const db::DataSet& d, int row) {
        const QVariant price = d.valueAt(row, 0), quantity = d.valueAt(row, 1);
        return (price.isNull() || quantity.isNull()) ? QVariant() : QVariant(price.toDouble() * quantity.toInt());
    });
    t.createDataSet();
    t.appendRecord({2.5, 4});
    t.appendRecord({1234.5, 1000});
    t.appendRecord({1.0, QVariant()});
    EXPECT_EQ(total.kind(), db::FieldKind::Calculated);
    EXPECT_TRUE(total.isReadOnly());
    total.setDisplayFormat(QStringLiteral("#,##0.00"));
    // 2.5 × 4 = 10, which shows as "10.00". Row 1 is 1234.5 × 1000 = 1234500, shown as
    // "1,234,500.00". Row 2 has a null quantity and shows nothing.
    EXPECT_EQ(t.displayTextAt(0, total.index()), QStringLiteral("10.00"));
    EXPECT_EQ(t.displayTextAt(1, total.index()), QStringLiteral("1,234,500.00"));
    EXPECT_EQ(t.displayTextAt(2, total.index()), QString());
    t.first();
    t.edit();
    // Editing the first row's quantity to 10 makes the total 2.5 × 10 = 25 from the edit buffer,
    // before posting.
    t.fieldByName(QStringLiteral("QTDE")).setAsInteger(10);
    EXPECT_EQ(total.asDouble(), 25.0);
    t.cancel();
}

struct DisplayCase {
    db::FieldType type;
    QVariant value;
    const char* format;
    const char* shown;
};

// Each DisplayCase is one field type, value and format, with the text it must show.
class FieldDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(FieldDisplay, ShowsTheValueThroughItsFormat)
{
    const DisplayCase c = GetParam();
    db::MemTable t;
    t.addField(QStringLiteral("V"), c.type);
    t.createDataSet();
    t.appendRecord({c.value});
    db::Field& f = t.field(0);
    f.setDisplayFormat(QString::fromUtf8(c.format));
    // Both the current-record text and the row-addressed text must agree.
    EXPECT_EQ(f.displayText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(t.displayTextAt(0, 0), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldDisplay,
    ::testing::Values(DisplayCase{db::FieldType::Numeric, 1234.5, "", "1234.50"},
                      DisplayCase{db::FieldType::Numeric, -1234567.891, "#,##0.00", "-1,234,567.89"},
                      DisplayCase{db::FieldType::Float, 0.125, "0.0", "0.1"},
                      DisplayCase{db::FieldType::Integer, 42, "000", "042"},
                      DisplayCase{db::FieldType::Date, QDate(1980, 5, 10), "", "10/05/1980"},
                      DisplayCase{db::FieldType::Date, QDate(1980, 5, 10), "MM/yyyy", "05/1980"},
                      DisplayCase{db::FieldType::String, QStringLiteral("texto"), "", "texto"},
                      DisplayCase{db::FieldType::Numeric, QVariant(), "#,##0.00", ""}));

TEST_F(FieldTest, PresentationAndRulesSetByTheProgramSurviveReopening)
{
    ds.open();
    db::Field& key = ds.fieldByName(QStringLiteral("WFUNCAO"));
    // The defaults are the column name as label and right alignment for this integer column.
    EXPECT_EQ(key.displayLabel(), QStringLiteral("WFUNCAO"));
    EXPECT_EQ(key.alignment(), db::FieldAlignment::Right);
    key.setDisplayLabel(QStringLiteral("Função"));
    key.setVisible(false);
    key.setAlignment(db::FieldAlignment::Center);
    key.setReadOnly(true);
    key.setDisplayWidth(7);
    ds.close();
    // Reopening rebuilds the columns, yet the settings made by the program are applied again.
    ds.open();
    db::Field& again = ds.fieldByName(QStringLiteral("WFUNCAO"));
    EXPECT_EQ(again.displayLabel(), QStringLiteral("Função"));
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.alignment(), db::FieldAlignment::Center);
    EXPECT_EQ(again.displayWidth(), 7);
    ds.edit();
    try {
        again.setAsInteger(3);
        // Reached only if the read-only field accepted the value.
        FAIL() << "a read-only field took a value";
    } catch (const db::DbError& e) {
        // The error says what was refused and which field refused it.
        EXPECT_EQ(e.kind(), db::DbError::Kind::ReadOnlyField);
        EXPECT_EQ(e.fieldName(), QStringLiteral("WFUNCAO"));
    }
    ds.cancel();

    // A field the table requires can be made optional, and one it does not can be made required.
    ds.append();
    // Marked optional, the dataset no longer stops the null, so the refusal in post comes from the
    // server.
    ds.fieldByName(QStringLiteral("DWCANDIDATO")).setRequired(false);
    // The read-only flag set above survived the reopen, so it is lifted before assigning the key.
    ds.fieldByName(QStringLiteral("WFUNCAO")).setReadOnly(false);
    ds.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(1);
    EXPECT_THROW(ds.post(), db::DbError); // the server refuses the null now
    ds.cancel();
}
