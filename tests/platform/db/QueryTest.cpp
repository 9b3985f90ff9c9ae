/*
 * Tests Query against the test database. It covers connecting on first use, describing columns
 * through prepare, binding typed parameters and reading them back, refusing impossible date text,
 * keeping the server's error text, binding rather than splicing parameter values, sending colons
 * unchanged when parameter checking is off, and passing long texts whole. The fixture's members
 * are declared so that the database exists before the transaction and query that use its
 * connection.
 */
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using testing_support::TestDatabase;

class QueryTest : public ::testing::Test {
protected:
    TestDatabase database;
    db::Transaction transaction{&database.connection()};
    db::Query query{&database.connection(), &transaction};
};

TEST_F(QueryTest, ConnectsOnFirstUse)
{
    // Building a transaction and a query does not connect; open() does.
    EXPECT_FALSE(database.connection().isOpen());
    query.setSql(QStringLiteral("select count(*) from TFORMARECEB"));
    query.open();
    EXPECT_TRUE(database.connection().isOpen());
    // TFORMARECEB holds exactly one row in the test data, the same key the duplicate insert below
    // collides with.
    EXPECT_EQ(query.field(0).asInteger(), 1);
}

TEST_F(QueryTest, DescribesColumnsWithNamesAliasesTablesAndTypes)
{
    // The statement is given as a list of lines; "where 0 = 1" returns nothing, so only the column
    // description is checked.
    query.setSql(QStringList{QStringLiteral("select c.DWCANDIDATO, c.SNOME as NOME, c.DTDATANASC, c.MCOMPETENCIA,"),
                             QStringLiteral("  upper(c.SCIDADE), v.FSALARIO from TCANDIDATO c, TVAGA v where 0 = 1")});
    query.prepare();
    ASSERT_EQ(query.fieldCount(), 6);
    const db::FieldDef& key = query.field(0).def();
    EXPECT_EQ(key.name, QStringLiteral("DWCANDIDATO"));
    EXPECT_EQ(key.relation, QStringLiteral("TCANDIDATO"));
    EXPECT_EQ(key.type, db::FieldType::Integer);
    // The key column is declared not null, so its definition is required.
    EXPECT_TRUE(key.required);
    const db::FieldDef& name = query.field(1).def();
    EXPECT_EQ(name.name, QStringLiteral("NOME"));
    // An alias becomes the field's name, and sourceName keeps the column it came from.
    EXPECT_EQ(name.sourceName, QStringLiteral("SNOME"));
    EXPECT_EQ(name.type, db::FieldType::String);
    EXPECT_EQ(name.size, 50);
    EXPECT_EQ(query.field(2).type(), db::FieldType::Date);
    EXPECT_EQ(query.field(3).type(), db::FieldType::Memo);
    // An unaliased expression is named after its function.
    EXPECT_EQ(query.field(4).name(), QStringLiteral("UPPER"));
    EXPECT_EQ(query.field(5).type(), db::FieldType::Numeric);
    EXPECT_EQ(query.field(5).def().scale, 2);
    // fieldByName throws on an unknown name, while findField returns null instead; findField
    // matches "nome" to NOME, so it ignores case.
    EXPECT_THROW(query.fieldByName(QStringLiteral("NOPE")), db::DbError);
    EXPECT_NE(query.findField(QStringLiteral("nome")), nullptr);
}

TEST_F(QueryTest, BindsTypedValuesAndReadsThemBack)
{
    query.setSql(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATANASC, MCOMPETENCIA, BYSEXO, SCIDADE) "
                                "values (:k, :n, :d, :m, :s, :c)"));
    query.paramByName(QStringLiteral("k")).setAsInteger(7);
    query.paramByName(QStringLiteral("n")).setAsString(QStringLiteral("Ana Conceição d'Ávila"));
    // Date text is read as day/month/year and converted before binding.
    query.paramByName(QStringLiteral("d")).setAsString(QStringLiteral("10/05/1980")); // day/month/year
    query.paramByName(QStringLiteral("m")).setAsString(QStringLiteral("Excel, inglês fluente"));
    // Text bound to a small-integer column is converted to a number.
    query.paramByName(QStringLiteral("s")).setAsString(QStringLiteral("2")); // text into a small integer
    // A cleared parameter is sent as null.
    query.paramByName(QStringLiteral("c")).clear();
    // execSql returns the number of rows affected.
    EXPECT_EQ(query.execSql(), 1);

    query.setSql(QStringLiteral("select * from TCANDIDATO where DWCANDIDATO = :k"));
    // Parameter names match regardless of case: :k is set through "K".
    query.paramByName(QStringLiteral("K")).setValue(7);
    query.open();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.fieldByName(QStringLiteral("SNOME")).asString(), QStringLiteral("Ana Conceição d'Ávila"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("DTDATANASC")).asDate(), QDate(1980, 5, 10));
    EXPECT_EQ(query.fieldByName(QStringLiteral("DTDATANASC")).asString(), QStringLiteral("10/05/1980"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("MCOMPETENCIA")).asString(), QStringLiteral("Excel, inglês fluente"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("BYSEXO")).asInteger(), 2);
    EXPECT_TRUE(query.fieldByName(QStringLiteral("SCIDADE")).isNull());
    query.next();
    EXPECT_TRUE(query.eof());
}

TEST_F(QueryTest, ImpossibleDateTextIsRefusedNotRolledOver)
{
    query.setSql(QStringLiteral("select cast(:d as date) from RDB$DATABASE"));
    // Each text is refused rather than adjusted: 31/02 does not become a March date, 2000/13/01
    // and 13/13/2000 have month 13, and "abc" is no date.
    for (const char* bad : {"31/02/2000", "2000/13/01", "abc", "13/13/2000"}) {
        query.paramByName(QStringLiteral("d")).setAsString(QString::fromUtf8(bad));
        EXPECT_THROW(query.open(), db::DbError) << bad;
    }
}

TEST_F(QueryTest, ServerErrorsKeepTheServersText)
{
    query.setSql(QStringLiteral("insert into TFORMARECEB (WFORMARECEB, SDESCRFORMARECEB) values (1, 'x')"));
    try {
        query.execSql();
        FAIL() << "a duplicate key was accepted";
    } catch (const db::DbError& e) {
        // The error both classifies itself as a key violation and keeps the server's code and full
        // text.
        EXPECT_TRUE(e.isKeyViolation());
        EXPECT_EQ(e.gdsCode(), 335544665);
        EXPECT_TRUE(e.message().contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_TFORMARECEB\"")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Problematic key value is (\"WFORMARECEB\" = 1)")));
    }
    query.setSql(QStringLiteral("select nothing from NOWHERE"));
    try {
        query.open();
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Table unknown"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOWHERE")));
    }
}

TEST_F(QueryTest, TextValuesCannotChangeTheStatement)
{
    query.setSql(QStringLiteral("select count(*) from TFORMARECEB where SDESCRFORMARECEB = :d"));
    // The value is bound, not spliced into the SQL, so the quotes are compared as plain text and
    // no row matches.
    query.paramByName(QStringLiteral("d")).setAsString(QStringLiteral("x' or '1'='1"));
    query.open();
    EXPECT_EQ(query.field(0).asInteger(), 0);
}

TEST_F(QueryTest, ParamCheckOffSendsColonsUnchanged)
{
    // With checking off, :x stays a variable of the block, so no parameter is created and the
    // block computes 41 + 1.
    query.setParamCheck(false);
    query.setSql(QStringLiteral("execute block returns (n integer) as declare x integer = 41; begin n = :x + 1; suspend; end"));
    EXPECT_EQ(query.params().count(), 0);
    query.open();
    EXPECT_EQ(query.field(0).asInteger(), 42);
}

TEST_F(QueryTest, TextsLongerThanAMessageCarriesAreNeverCut)
{
    database.exec(QStringLiteral("create table TLONGO (ID integer, CURTO varchar(100), LONGO blob sub_type text)"));
    // The text is 70000 characters plus "fim", 70003 in all.
    const QString text = QString(70000, QLatin1Char('x')) + QStringLiteral("fim");
    // A text parameter too long for its target is refused, never cut to what fits.
    query.setSql(QStringLiteral("select char_length(cast(:t as varchar(8000))) from rdb$database"));
    query.paramByName(QStringLiteral("t")).setAsString(text);
    EXPECT_THROW(query.open(), db::DbError);
    // CURTO holds only 100 characters, so this insert is refused too.
    query.setSql(QStringLiteral("insert into TLONGO (ID, CURTO) values (1, :t)"));
    query.paramByName(QStringLiteral("t")).setAsString(text);
    EXPECT_THROW(query.execSql(), db::DbError);

    // Where it fits it travels whole, in a text blob.
    query.setSql(QStringLiteral("insert into TLONGO (ID, LONGO) values (2, :t)"));
    query.paramByName(QStringLiteral("t")).setAsString(text);
    query.execSql();
    query.setSql(QStringLiteral("select char_length(LONGO), LONGO from TLONGO where ID = 2"));
    query.open();
    // The server counts all 70003 characters, and the text read back equals the one sent.
    EXPECT_EQ(query.field(0).asInteger(), 70003);
    EXPECT_EQ(query.field(1).asString(), text);
}
