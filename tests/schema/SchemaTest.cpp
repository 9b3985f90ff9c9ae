/*
 * Checks the Firebird schema the program runs on against what its code expects: table shapes read
 * from the system tables, reference rows of a new database, filter definitions, key rules,
 * counters, demo data, the script splitter and the shipped update scripts. SchemaTest gives each
 * test a TestDatabase and one transaction; its exec and scalar run inside that transaction, so a
 * test's changes see each other and a rollback undoes them. TestDatabase's own scalar and exec are
 * used where a separate, fresh transaction is needed. The update tests first take an older
 * database apart, then run a script twice through DataModule with runUpdateTwice, which changes
 * the current folder for the run and restores it afterwards.
 */
#include "core/DataModule.h"
#include "core/TextRoutines.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"
#include "schema/SqlScript.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using testing_support::TestDatabase;

namespace {

/// One table as the program needs it: columns in order as "NAME TYPE[(size)][ NN]" (a size only
/// where the program fixes one; NN for required columns), and the primary key.
struct TableShape {
    // Table name as the system tables store it, compared as given to RDB$RELATION_NAME.
    const char* table;
    // Expected columns in field-position order; each entry is compared whole with what
    // describeColumn builds for the same position.
    std::vector<const char*> columns;
    // Key columns joined by commas in key order, with no spaces, as the key query's list() returns
    // them.
    const char* primaryKey;
};

// Only the tables listed here are compared; tables of the database that are missing from this list
// are never looked at.
const std::vector<TableShape> kTables = {
    {"TCANDIDATO",
     {"DWCANDIDATO INTEGER NN", "SNOME VARCHAR(50) NN", "DTDATANASC DATE", "BYESTCIVIL SMALLINT", "SENDERECO VARCHAR",
      "SCIDADE VARCHAR(30)", "SUF VARCHAR(2)", "SCEP VARCHAR", "SCPF VARCHAR", "SRG VARCHAR", "BYCATEGHABILIT SMALLINT",
      "SCARTPROF VARCHAR", "DTDATACADASTRO DATE", "WFORMARECEB INTEGER", "BYSEXO SMALLINT", "SINDICADOPOR VARCHAR",
      "SINFCOMPL VARCHAR(255)", "SPESSOARECADO VARCHAR", "SBAIRRO VARCHAR", "BTRABALHANDO FLAG", "SAREAPRETEND VARCHAR(25)",
      "SDDD1 VARCHAR(3)", "SDDD2 VARCHAR", "SFONE1 VARCHAR(10)", "SFONE2 VARCHAR", "SEMAIL VARCHAR(50)", "SCTPS VARCHAR",
      "SPATHFOTO VARCHAR", "SCORPELE VARCHAR", "SPATHCV VARCHAR", "MCOMPETENCIA MEMO", "SRGORGEMISSOR VARCHAR",
      "SGOSTACRIANCA FLAG", "SGOSTAANIMAIS FLAG", "SFUMANTE FLAG"},
     "DWCANDIDATO"},
    {"TCANDIDATOCURSO",
     {"DWCONTADOR INTEGER NN", "DWCANDIDATO INTEGER NN", "SENTIDADE VARCHAR(50) NN", "BYGRAUINSTRUCAO SMALLINT NN",
      "BYSITUACAO SMALLINT NN", "DTINICIO DATE", "DTTERMINO DATE", "SCARGAHORARIA SMALLINT", "DWCURSO INTEGER"},
     "DWCONTADOR"},
    {"TCANDIDATOEMPREGO",
     {"DWCANDIDATO INTEGER NN", "SNOMEEMPRESA VARCHAR(50) NN", "DTENTRADA DATE NN", "DTSAIDA DATE", "SCARGO VARCHAR(30)",
      "BYMOTIVOSAIDA SMALLINT", "SATIVIDADES VARCHAR"},
     "DWCANDIDATO,SNOMEEMPRESA,DTENTRADA"},
    {"TCANDIDATOFUNCAO", {"DWCANDIDATO INTEGER NN", "WFUNCAO INTEGER NN"}, "DWCANDIDATO,WFUNCAO"},
    {"TCANDIDATOAVALIACAO",
     {"DWCANDIDATO INTEGER NN", "BYTIPO SMALLINT NN", "DTAVALIACAO DATE NN", "MAVALIACAO MEMO", "WPRETESTE INTEGER",
      "WFUNCIONARIO INTEGER NN", "BYRESULTADO SMALLINT"},
     "DWCANDIDATO,BYTIPO,DTAVALIACAO"},
    {"TCANDIDATOINFDIN", {"DWCANDIDATO INTEGER NN", "DWCAMPOINFDIN INTEGER NN", "SVALORCAMPO VARCHAR"},
     "DWCANDIDATO,DWCAMPOINFDIN"},
    {"TCONFIGINFDIN",
     {"DWCAMPOINFDIN INTEGER NN", "BYGRUPOINFDIN SMALLINT", "SNOMECAMPO VARCHAR", "BYTIPOCAMPO SMALLINT",
      "STIPOCAMPOCOMPL VARCHAR", "SEXIBIR FLAG"},
     "DWCAMPOINFDIN"},
    {"TGRUPOINFDIN", {"WGRUPO INTEGER NN", "SNOMEGRUPO VARCHAR", "SEXIBIR FLAG"}, "WGRUPO"},
    {"TEMPRESA",
     {"DWEMPRESA INTEGER NN", "SNOMEFANTASIA VARCHAR NN", "SRAZAOSOCIAL VARCHAR", "SENDERECO VARCHAR", "SBAIRRO VARCHAR",
      "SCIDADE VARCHAR", "SUF VARCHAR", "SCEP VARCHAR", "SCNPJ VARCHAR", "DTDATACADASTRO DATE", "SDDD1 VARCHAR",
      "SDDD2 VARCHAR", "SFONE1 VARCHAR", "SFONE2 VARCHAR", "SEMAIL VARCHAR", "SINFCOMPL VARCHAR(255)", "SPESSOACONTATO VARCHAR"},
     "DWEMPRESA"},
    {"TVAGA",
     {"DWVAGA INTEGER NN", "SDESCRVAGA VARCHAR(50) NN", "DWEMPRESA INTEGER", "SSEGMENTO VARCHAR", "DTABERTURA DATE",
      "DTFECHAMENTO DATE", "SNMRESPONS VARCHAR", "STIPOVAGA VARCHAR", "FSALARIO NUMERIC", "SSITUACAO VARCHAR",
      "SFORMAANUNCIO VARCHAR", "SSIGLAVAGA VARCHAR", "SSALARIO VARCHAR"},
     "DWVAGA"},
    {"TVAGACANDIDATO",
     {"DWVAGA INTEGER NN", "DWCANDIDATO INTEGER NN", "SINFCOMPL VARCHAR", "DTSELECAO DATE", "BYSTATUS SMALLINT"},
     "DWVAGA,DWCANDIDATO"},
    {"TVAGACANDSTATUS", {"BYSTATUS SMALLINT NN", "SDESCRSTATUS VARCHAR"}, "BYSTATUS"},
    {"TFUNCAO", {"WFUNCAO INTEGER NN", "SDESCRFUNCAO VARCHAR(50) NN", "MRESPONSAB MEMO", "MREQUISITOS MEMO"}, "WFUNCAO"},
    {"TPRETESTE", {"WPRETESTE INTEGER NN", "SDESCRPRETESE VARCHAR(50) NN", "SPATHARQUIVO VARCHAR"}, "WPRETESTE"},
    {"TFORMARECEB", {"WFORMARECEB INTEGER NN", "SDESCRFORMARECEB VARCHAR(50) NN"}, "WFORMARECEB"},
    {"TLISTADOC", {"WLISTADOC INTEGER NN", "SDESCRLISTADOC VARCHAR(50) NN", "MDOCUMENTOS MEMO"}, "WLISTADOC"},
    {"TBAIRRO", {"WBAIRRO INTEGER NN", "SBAIRRO VARCHAR"}, "WBAIRRO"},
    {"TCOR", {"WCOR INTEGER NN", "SCOR VARCHAR"}, "WCOR"},
    {"TINDICADOPOR", {"WINDICADOPOR INTEGER NN", "SINDICADOPOR VARCHAR"}, "WINDICADOPOR"},
    {"TAREAPRETEND", {"WAREAPRETEND INTEGER NN", "SAREAPRETEND VARCHAR(25)"}, "WAREAPRETEND"},
    {"TSTATUS", {"WSTATUS INTEGER NN", "SSTATUS VARCHAR"}, "WSTATUS"},
    {"TTPVAGA", {"WTPVAGA INTEGER NN", "STPVAGA VARCHAR"}, "WTPVAGA"},
    {"TTPANUNCIO", {"WTPANUNCIO INTEGER NN", "STPANUNCIO VARCHAR"}, "WTPANUNCIO"},
    {"TSEGMENTO", {"WSEGMENTO INTEGER NN", "SSEGMENTO VARCHAR"}, "WSEGMENTO"},
    {"TCURSOS", {"DWCURSOS INTEGER NN", "SNOMECURSO VARCHAR"}, "DWCURSOS"},
    {"TGRAUINSTRUCAO", {"BYGRAUINSTRUCAO SMALLINT NN", "BYTIPO SMALLINT NN", "SDESCRGRAU VARCHAR"}, "BYGRAUINSTRUCAO"},
    {"TCAMPOSFILTRO",
     {"ID INTEGER NN", "BYTIPO SMALLINT NN", "STABELA VARCHAR NN", "SGRUPO VARCHAR", "SNOME VARCHAR NN", "SCAMPO VARCHAR NN",
      "STABELAAUX VARCHAR", "STACAMPOCHAV VARCHAR", "STACAMPODESC VARCHAR", "BYTIPOSEC SMALLINT", "STIPOLISTA VARCHAR",
      "SVALORLISTA VARCHAR"},
     "ID"},
};

/// The same notation, read from the database's metadata. Sizes are written only when the
/// expectation names one.
QString describeColumn(db::Query& q, bool withSize)
{
    // Fields 0 to 5 follow the select in the column test: name, type code, sub-type, character
    // length, scale, and the not-null flag.
    const int type = q.field(1).asInteger();
    const int subType = q.field(2).asInteger();
    const int length = q.field(3).asInteger();
    const int scale = q.field(4).asInteger();
    QString t;
    switch (type) {
    // A negative scale turns any of the three integer codes into NUMERIC, so an exact decimal
    // column such as FSALARIO reads as NUMERIC whatever integer width stores it.
    case 7: t = scale < 0 ? QStringLiteral("NUMERIC") : QStringLiteral("SMALLINT"); break;
    case 8: t = scale < 0 ? QStringLiteral("NUMERIC") : QStringLiteral("INTEGER"); break;
    case 16: t = scale < 0 ? QStringLiteral("NUMERIC") : QStringLiteral("BIGINT"); break;
    case 12: t = QStringLiteral("DATE"); break;
    // Length 1 reads as FLAG for both the fixed and the varying character codes, so a
    // one-character column can never be described as CHAR or VARCHAR.
    case 14: t = length == 1 ? QStringLiteral("FLAG") : QStringLiteral("CHAR"); break;
    case 37: t = length == 1 ? QStringLiteral("FLAG") : QStringLiteral("VARCHAR"); break;
    case 261: t = subType == 1 ? QStringLiteral("MEMO") : QStringLiteral("BLOB"); break;
    // Any other code still gives a readable text, such as TYPE99, which then simply fails the
    // comparison.
    default: t = QStringLiteral("TYPE%1").arg(type);
    }
    // Only VARCHAR gets a size, and only when asked: SNOME with length 50, not-null, becomes
    // "SNOME VARCHAR(50) NN", and "SENDERECO VARCHAR" when the expectation names no size.
    if (withSize && t == QLatin1String("VARCHAR"))
        t += QStringLiteral("(%1)").arg(length);
    QString s = q.field(0).asString() + QLatin1Char(' ') + t;
    // Field 5 is already the coalesce of the column's and the domain's not-null flags, so a flag
    // of 1 from either makes the column required.
    if (q.field(5).asInteger() == 1)
        s += QStringLiteral(" NN");
    return s;
}

} // namespace

// Fixture whose helpers run every statement in one transaction, unlike TestDatabase's own exec and
// scalar.
class SchemaTest : public ::testing::Test {
protected:
    // Runs a statement that returns no rows inside the fixture's transaction; a database error is
    // left to propagate, which the key tests catch.
    void exec(const QString& sql)
    {
        db::Query q(&database.connection(), &transaction);
        q.setSql(sql);
        q.execSql();
    }
    // Returns the first column of the first row, or a null QVariant when the query gives no row.
    QVariant scalar(const QString& sql)
    {
        db::Query q(&database.connection(), &transaction);
        q.setSql(sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).value();
    }

    // Declared before the transaction so the connection exists when the transaction is built from
    // it.
    TestDatabase database;
    // Shared by exec, scalar and the queries the tests build, so nothing is committed unless a
    // test commits it.
    db::Transaction transaction{&database.connection()};
};

TEST_F(SchemaTest, EveryTableHasItsColumnsInOrderAndItsPrimaryKey)
{
    // Reads each column's name and type details in position order, with the not-null flag from the
    // column or else its domain, 0 when neither sets it.
    db::Query columns(&database.connection(), &transaction);
    columns.setSql(QStringList{
        QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$CHARACTER_LENGTH,"),
        QStringLiteral("  f.RDB$FIELD_SCALE, coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0)"),
        QStringLiteral("from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"),
        QStringLiteral("where rf.RDB$RELATION_NAME = :t order by rf.RDB$FIELD_POSITION")});
    // Gives the primary key's column names joined by commas in key order, for example
    // "DWCANDIDATO,BYTIPO,DTAVALIACAO".
    db::Query key(&database.connection(), &transaction);
    key.setSql(QStringList{
        QStringLiteral("select list(trim(s.RDB$FIELD_NAME), ',') from (select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c"),
        QStringLiteral("join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"),
        QStringLiteral("where c.RDB$RELATION_NAME = :t and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
        QStringLiteral("order by s.RDB$FIELD_POSITION) s")});
    // The two prepared queries are reused: each table only sets the parameter t again and reopens
    // them.
    for (const TableShape& shape : kTables) {
        const QString table = QString::fromUtf8(shape.table);
        columns.paramByName(QStringLiteral("t")).setAsString(table);
        columns.open();
        QStringList actual, expected;
        for (const char* c : shape.columns) {
            const QString e = QString::fromUtf8(c);
            expected << e;
            // A table with fewer columns than expected stops the test here, before the next read
            // would run past the end.
            ASSERT_FALSE(columns.eof()) << table.toStdString() << " lacks " << c;
            // The size is read only when the expectation itself writes one, so "SCEP VARCHAR"
            // matches whatever length the column has.
            actual << describeColumn(columns, e.contains(QLatin1Char('(')));
            columns.next();
        }
        // Having consumed exactly as many rows as the expectation lists, any row left over is a
        // column the program does not know.
        EXPECT_TRUE(columns.eof()) << table.toStdString() << " has more columns than the program knows";
        // Compared as whole lists, so a column in the wrong position shows up even when every
        // column is present.
        EXPECT_EQ(actual, expected) << table.toStdString();
        key.paramByName(QStringLiteral("t")).setAsString(table);
        key.open();
        // A table without a primary key gives an empty text here and fails against its expected
        // key.
        EXPECT_EQ(key.field(0).asString(), QString::fromUtf8(shape.primaryKey)) << table.toStdString();
    }
}

TEST_F(SchemaTest, ReferenceRowsOfAnEmptyDatabase)
{
    // A new database holds exactly one counter row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCONTREG")).toInt(), 1);
    // Every counter at 0, but for the way of receipt "Korvane Web", which took number 1.
    db::Query q(&database.connection(), &transaction);
    q.setSql(QStringLiteral("select * from TCONTREG"));
    q.open();
    // Twenty counter columns; a new counter column added to the schema fails this count.
    EXPECT_EQ(q.fieldCount(), 20);
    for (int i = 0; i < q.fieldCount(); ++i)
        EXPECT_EQ(q.field(i).asInteger(), q.field(i).name() == QLatin1String("WPROX_TFORMARECEB") ? 1 : 0) << q.field(i).name().toStdString();
    // The comparison is case-blind, so the stored description may use any capitals.
    EXPECT_EQ(scalar(QStringLiteral("select WFORMARECEB from TFORMARECEB where UPPER(SDESCRFORMARECEB) = 'KORVANE WEB'")).toInt(), 1);
    // Seven grades in grade order, with pairs grade:type: grades 1 to 5 are type 1, grade 6 type
    // 2, grade 7 type 3.
    EXPECT_EQ(scalar(QStringLiteral("select list(BYGRAUINSTRUCAO || ':' || BYTIPO) from "
                                    "(select * from TGRAUINSTRUCAO order by BYGRAUINSTRUCAO)")).toString(),
              QStringLiteral("1:1,2:1,3:1,4:1,5:1,6:2,7:3"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), 0);
}

TEST_F(SchemaTest, FilterFieldsCoverEveryKindAndNameRealColumns)
{
    // Each of the four kinds 1 to 4 has at least one filter field.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct BYTIPO) from TCAMPOSFILTRO where BYTIPO between 1 and 4")).toInt(), 4);
    // No filter field uses an ID above 9000.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCAMPOSFILTRO where ID > 9000")).toInt(), 0);
    db::Query rows(&database.connection(), &transaction);
    // Rows are read one by one; the count in seen grows as the loop advances.
    rows.setSql(QStringLiteral("SELECT * from TCAMPOSFILTRO order by SNOME"));
    int seen = 0;
    for (rows.open(); !rows.eof(); rows.next(), ++seen) {
        const QString table = rows.fieldByName(QStringLiteral("STABELA")).asString();
        const QString column = rows.fieldByName(QStringLiteral("SCAMPO")).asString();
        // BYTIPO picks the extra checks below: kind 3 keeps a list of texts and codes, kind 4
        // names an auxiliary table.
        const int kind = rows.fieldByName(QStringLiteral("BYTIPO")).asInteger();
        // The filter joins every table by DWCANDIDATO and names the column.
        EXPECT_NO_THROW(scalar(QStringLiteral("select first 1 %1.DWCANDIDATO, %1.%2 from %1").arg(table, column))) << column.toStdString();
        // Kind 3 keeps parallel lists separated by semicolons: "A;B;C" as texts needs three codes
        // such as "1;2;3"; both lists empty still pass, each splitting into one empty element.
        if (kind == 3) {
            const QStringList texts = rows.fieldByName(QStringLiteral("STIPOLISTA")).asString().split(QLatin1Char(';'));
            const QStringList codes = rows.fieldByName(QStringLiteral("SVALORLISTA")).asString().split(QLatin1Char(';'));
            EXPECT_EQ(texts.size(), codes.size()) << column.toStdString();
        }
        // Kind 4 reads its choices from another table, so that table must hold both the key column
        // and the description column named in the row.
        if (kind == 4) {
            const QString aux = rows.fieldByName(QStringLiteral("STABELAAUX")).asString();
            EXPECT_NO_THROW(scalar(QStringLiteral("SELECT %1, %2 from  %3")
                                       .arg(rows.fieldByName(QStringLiteral("STACAMPOCHAV")).asString(),
                                            rows.fieldByName(QStringLiteral("STACAMPODESC")).asString(), aux)));
        }
    }
    // At least twenty filter fields must be defined.
    EXPECT_GE(seen, 20);
}

// Each failing insert below runs in the fixture's transaction after rows it depends on were added
// there, so nothing is committed.
TEST_F(SchemaTest, KeyViolationsTheProgramRelieson)
{
    exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (1, 'Ana')"));
    exec(QStringLiteral("insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, WFUNCIONARIO) values (1, 1, '2024-03-01', 1)"));
    // Accepted because BYTIPO is part of the key: the same candidate and date with another type is
    // a different row.
    exec(QStringLiteral("insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, WFUNCIONARIO) values (1, 2, '2024-03-01', 1)"));
    // The same candidate, type and date again is refused.
    EXPECT_THROW(exec(QStringLiteral("insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, WFUNCIONARIO) "
                                     "values (1, 1, '2024-03-01', 1)")),
                 db::DbError);
    exec(QStringLiteral("insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA) values (1, 'Acme', '2020-01-10')"));
    // Written as try and catch, not EXPECT_THROW, so the error can be checked as a key violation
    // and not just any database error.
    try {
        exec(QStringLiteral("insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA) values (1, 'Acme', '2020-01-10')"));
        FAIL() << "a second job with the same employer and admission date was accepted";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isKeyViolation());
    }
    // The column was not named in the insert and stays null, so no default is filled in for it.
    EXPECT_TRUE(scalar(QStringLiteral("select BYMOTIVOSAIDA from TCANDIDATOEMPREGO")).isNull());
    EXPECT_THROW(exec(QStringLiteral("insert into TCANDIDATOFUNCAO values (1, 999)")), db::DbError); // no such function
    // DWCANDIDATO is new, so the refusal can only come from SNOME being required.
    EXPECT_THROW(exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO) values (2)")), db::DbError); // name required
}

TEST_F(SchemaTest, ListTextsAreCopiesThatRenamingLeavesAlone)
{
    // The candidate stores the district's text, not its number, which is what the test below
    // relies on.
    exec(QStringLiteral("insert into TBAIRRO values (1, 'Centro')"));
    exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME, SBAIRRO) values (1, 'Ana', 'Centro')"));
    exec(QStringLiteral("update TBAIRRO set SBAIRRO = 'Centro Velho' where WBAIRRO = 1"));
    // Renaming the list entry leaves the candidate's text as it was.
    EXPECT_EQ(scalar(QStringLiteral("select SBAIRRO from TCANDIDATO")).toString(), QStringLiteral("Centro"));
    exec(QStringLiteral("delete from TBAIRRO")); // rebuilding a list deletes it whole
    // Deleting every list row neither fails on the candidate that uses the text nor changes it.
    EXPECT_EQ(scalar(QStringLiteral("select SBAIRRO from TCANDIDATO")).toString(), QStringLiteral("Centro"));
}

TEST_F(SchemaTest, SchoolingRowsGetUniqueNumbersWhicheverWayTheyArrive)
{
    // The candidate must exist before schooling rows are added for it.
    exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (1, 'Ana')"));
    const QString insert = QStringLiteral("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, "
                                          "BYSITUACAO) values (%1, 1, 'Escola', 1, 1)");
    // Two inserts with 0 must both succeed, so 0 cannot stay the stored key; the checks below
    // require it replaced by a free number.
    exec(insert.arg(0));                                   // the schooling dialog sends 0
    exec(insert.arg(0));
    // max is read after the two zeros were replaced, so max plus one is the first number above
    // them.
    const int max = scalar(QStringLiteral("select max(DWCONTADOR) from TCANDIDATOCURSO")).toInt();
    // max plus 5 leaves a gap, and numbers handed out later must still avoid every number already
    // used.
    exec(insert.arg(max + 1));                             // the candidate window: highest plus one
    exec(insert.arg(max + 5));
    // The web import takes the counter's next number (read afresh, as its own transaction does):
    // it must be free.
    const int next = database.scalar(QStringLiteral("select WPROX_TCANDIDATOCURSO from TCONTREG")).toInt() + 1;
    // The counter's next number must be free even after rows were written with numbers the counter
    // did not hand out.
    exec(insert.arg(next));
    exec(insert.arg(0));
    // Six inserts with 0, 0, max+1, max+5, next and 0 must end as six distinct numbers, none of
    // them 0.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct DWCONTADOR) from TCANDIDATOCURSO")).toInt(), 6);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATOCURSO where DWCONTADOR = 0")).toInt(), 0);
    // The rollback undoes every row of the test but not the counter changes checked next.
    transaction.rollback();
    // The counter was moved in transactions of its own: nothing of it is locked or undone.
    EXPECT_GE(database.scalar(QStringLiteral("select WPROX_TCANDIDATOCURSO from TCONTREG")).toInt(), next + 1);
    // Updating the counter row in the fixture's transaction after the rollback must not fail, so
    // no transaction still holds an uncommitted change to it.
    exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = WPROX_TCANDIDATO"));
}

TEST_F(SchemaTest, DeletingACandidateWithEveryKindOfDetailWorksBothWays)
{
    // A demo database of 20 candidates, so both candidates below have details in every kind of
    // table.
    TestDatabase demo(20);
    // The lambda's queries run in this transaction, which is committed before the counts are read
    // through demo's own scalar.
    db::Transaction t(&demo.connection());
    auto run = [&](const QString& sql) {
        db::Query q(&demo.connection(), &t);
        q.setSql(sql);
        q.execSql();
    };
    // Lowest and highest candidate keys, taken as the two candidates to delete.
    const int a = demo.scalar(QStringLiteral("select min(DWCANDIDATO) from TCANDIDATO")).toInt();
    // A separate candidate from a, since twenty candidates are filled.
    const int b = demo.scalar(QStringLiteral("select max(DWCANDIDATO) from TCANDIDATO")).toInt();
    // Vacancies 1 and 2 must exist in the demo data for these links to be accepted.
    run(QStringLiteral("insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO) values (1, %1)").arg(a));
    run(QStringLiteral("insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO) values (2, %1)").arg(b));
    // The candidate window deletes only the candidate row.
    run(QStringLiteral("delete from TCANDIDATO where DWCANDIDATO = %1").arg(a));
    // The CV clean-up deletes four detail tables, then the candidate.
    for (const char* table : {"tcandidatofuncao", "tcandidatoemprego", "tcandidatocurso", "tcandidatoavaliacao", "tcandidato"})
        run(QStringLiteral("delete from %1 where dwcandidato=%2").arg(QString::fromUtf8(table)).arg(b));
    // Committed so the checks below, run in their own transaction, see the deletes.
    t.commit();
    // Candidate a had only its own row deleted and b had neither its vacancy links nor its dynamic
    // values deleted, so every count reaching 0 shows the schema removes a candidate's remaining
    // details with him.
    for (const char* table : {"TCANDIDATOCURSO", "TCANDIDATOEMPREGO", "TCANDIDATOFUNCAO", "TCANDIDATOAVALIACAO",
                              "TCANDIDATOINFDIN", "TVAGACANDIDATO", "TCANDIDATO"})
        EXPECT_EQ(demo.scalar(QStringLiteral("select count(*) from %1 where DWCANDIDATO in (%2, %3)")
                                  .arg(QString::fromUtf8(table)).arg(a).arg(b)).toInt(), 0) << table;
    // Other candidates' dynamic values survive, so the deletes did not empty the table.
    EXPECT_GT(demo.scalar(QStringLiteral("select count(*) from TCANDIDATOINFDIN")).toInt(), 0);
}

TEST(DemoDataTest, IsAlivingAgencyWithValidCpfsAndAlignedCounters)
{
    // Demo data of 50 candidates, checked through the CPF test used by the program.
    TestDatabase demo(50);
    db::Transaction t(&demo.connection());
    db::Query q(&demo.connection(), &t);
    q.setSql(QStringLiteral("select SCPF from TCANDIDATO"));
    int n = 0;
    // Counts the rows read so the total can be checked against the requested 50.
    for (q.open(); !q.eof(); q.next(), ++n)
        EXPECT_TRUE(IsValidCPF(q.field(0).asString())) << q.field(0).asString().toStdString();
    // Exactly as many candidates as asked for.
    EXPECT_EQ(n, 50);
    // Each listed detail table holds at least one row.
    for (const char* check : {"select count(*) from TCANDIDATOCURSO", "select count(*) from TCANDIDATOFUNCAO",
                              "select count(*) from TVAGA", "select count(*) from TEMPRESA",
                              "select count(*) from TCANDIDATOINFDIN", "select count(*) from TVAGACANDIDATO"})
        EXPECT_GT(demo.scalar(QString::fromUtf8(check)).toInt(), 0) << check;
    // Starting from a new database at 0, the candidate counter ends at 50, the last key handed
    // out.
    EXPECT_EQ(demo.scalar(QStringLiteral("select WPROX_TCANDIDATO from TCONTREG")).toInt(), 50);
    // The schooling counter holds the last number used, equal to the highest DWCONTADOR, not the
    // next one.
    EXPECT_EQ(demo.scalar(QStringLiteral("select WPROX_TCANDIDATOCURSO from TCONTREG")),
              demo.scalar(QStringLiteral("select max(DWCONTADOR) from TCANDIDATOCURSO")));
}

/// The fill takes its keys from the counters, as the program does, so numbers handed out before
/// are never handed out again and the program's next numbers follow the demo rows; every
/// candidate gets its schooling, functions and dynamic values (rows sent in blocks, the last
/// block of each table shorter).
TEST(DemoDataTest, TakesItsKeysFromTheCountersAndGivesEveryCandidateItsDetails)
{
    // A new database with no candidates, where only the counters are set before the fill.
    TestDatabase database;
    // Counters set as if 100 candidates and 500 schooling rows had been numbered before.
    database.exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = 100, WPROX_TCANDIDATOCURSO = 500"));
    // Fills 30 candidates, which must take keys from the counters set above.
    schema::fillDemoData(database.connection(), 30);
    // Keys 101 to 130, thirty of them: the fill continues after 100 without gaps.
    EXPECT_EQ(database.scalar(QStringLiteral("select min(DWCANDIDATO) || '-' || max(DWCANDIDATO) || '/' || count(*) "
                                             "from TCANDIDATO")).toString(), QStringLiteral("101-130/30"));
    // Schooling numbers start right after the counter's 500.
    EXPECT_EQ(database.scalar(QStringLiteral("select min(DWCONTADOR) from TCANDIDATOCURSO")).toInt(), 501);
    // Zero means no gaps and no repeats: numbers 501 to 560 with 60 distinct values give 560 - 501
    // + 1 - 60 = 0.
    EXPECT_EQ(database.scalar(QStringLiteral("select max(DWCONTADOR) - min(DWCONTADOR) + 1 - count(distinct DWCONTADOR) "
                                             "from TCANDIDATOCURSO")).toInt(), 0);
    // Each rule is wrapped in not (...) and counted over every candidate; one candidate breaking
    // it makes the count non-zero.
    for (const char* rule : {"(select count(*) from TCANDIDATOCURSO d where d.DWCANDIDATO = c.DWCANDIDATO) between 1 and 3",
                             "(select count(*) from TCANDIDATOFUNCAO d where d.DWCANDIDATO = c.DWCANDIDATO) between 1 and 3",
                             "(select count(*) from TCANDIDATOEMPREGO d where d.DWCANDIDATO = c.DWCANDIDATO) <= 3",
                             "(select count(*) from TCANDIDATOINFDIN d where d.DWCANDIDATO = c.DWCANDIDATO) = 4",
                             "(select count(*) from TCANDIDATOAVALIACAO d where d.DWCANDIDATO = c.DWCANDIDATO) <= 2"})
        EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCANDIDATO c where not (%1)").arg(QString::fromUtf8(rule))).toInt(), 0)
            << rule;
    // At least one evaluation text contains this phrase; containing is the server's case-blind
    // substring test.
    EXPECT_GT(database.scalar(QStringLiteral("select count(*) from TCANDIDATOAVALIACAO where MAVALIACAO containing 'boa apresentação'")).toInt(), 0);

    // A temporary program folder whose settings file points at the test database, so DataModule
    // connects to it.
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    testing_support::writeProgramIni(appDir, database.path());
    testing_support::RecordingMessages messages;
    DataModule dataModule(appDir, &messages);
    // The program's next candidate number is 131, one above the fill's last key 130.
    EXPECT_EQ(dataModule.nextCounter(QStringLiteral("TCANDIDATO")), 131);
    const int lastCourse = database.scalar(QStringLiteral("select max(DWCONTADOR) from TCANDIDATOCURSO")).toInt();
    // The schooling counter likewise gives the number after the last row the fill wrote.
    EXPECT_EQ(dataModule.nextCounter(QStringLiteral("TCANDIDATOCURSO")), lastCourse + 1);
}

// The splitter must treat semicolons inside comments and quotes as text, and follow SET TERM
// changes of terminator.
TEST(SqlScriptTest, SplitsLikeIsql)
{
    // Expected statements: the create table, the insert, the procedure and the commit; the SET
    // TERM lines and the comments are not statements of their own.
    const QStringList s = schema::splitSqlScript(QStringLiteral(
        "-- a comment; with a semicolon\ncreate table A (x varchar(5));\ninsert into A values ('a;b');\n"
        "/* block; */ SET TERM ^ ;\ncreate procedure P as begin exit; end^\nSET TERM ; ^\ncommit;"));
    // Four, not more: the semicolons in the line comment and the block comment do not split
    // anything.
    ASSERT_EQ(s.size(), 4);
    // The quoted 'a;b' stays whole and the terminating semicolon is dropped.
    EXPECT_EQ(s[1], QStringLiteral("insert into A values ('a;b')"));
    // While ^ is the terminator, the semicolon after exit stays in the body and the ^ is dropped.
    EXPECT_EQ(s[2], QStringLiteral("create procedure P as begin exit; end"));
    // After "SET TERM ; ^" the semicolon terminates statements again.
    EXPECT_EQ(s[3], QStringLiteral("commit"));
}

TEST(PrepareDatabaseTest, RefusesToOverwriteAnExistingDatabase)
{
    // A database that already holds the full schema and its reference rows.
    TestDatabase existing;
    // The password given is never used: the refusal comes from the file already existing.
    EXPECT_THROW(schema::prepareDatabase(existing.path(), QStringLiteral("SYSDBA"), QStringLiteral("x")), db::DbError);
    // The seven grade rows remain, so nothing of the existing database was replaced.
    EXPECT_EQ(existing.scalar(QStringLiteral("select count(*) from TGRAUINSTRUCAO")).toInt(), 7);
}

namespace {

// The indexes the searches on large bases use, added after the first version of the schema.
const char* const kSearchIndexes[] = {"IX_TCANDIDATO_CIDADE", "IX_TCANDIDATO_CIDADE_UPPER", "IX_TCANDIDATO_NOME_UPPER",
                                      "IX_TEMPRESA_NOMEFANTASIA", "IX_TVAGA_DESCR"};

/// The indexes of a database (name, table, columns or expression), in name order.
QStringList indexesOf(TestDatabase& database)
{
    // Own transaction, committed after reading, so each call sees the indexes as they stand at
    // that moment.
    db::Transaction t(&database.connection());
    db::Query q(&database.connection(), &t);
    // Each row reads "NAME TABLE columns" or "NAME TABLE expression", so two lists compare equal
    // only when names, tables and definitions match; system indexes are left out.
    q.setSql(QStringLiteral(
        "select trim(i.RDB$INDEX_NAME) || ' ' || trim(i.RDB$RELATION_NAME) || ' ' || "
        "coalesce(cast(i.RDB$EXPRESSION_SOURCE as varchar(500)), "
        "(select list(trim(s.RDB$FIELD_NAME)) from RDB$INDEX_SEGMENTS s where s.RDB$INDEX_NAME = i.RDB$INDEX_NAME)) "
        "from RDB$INDICES i where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 order by i.RDB$INDEX_NAME"));
    // In name order, so two calls on equal schemas give equal lists.
    QStringList indexes;
    for (q.open(); !q.eof(); q.next())
        indexes << q.field(0).asString();
    // Closed before the commit so the transaction ends with no open cursor.
    q.close();
    t.commit();
    return indexes;
}

} // namespace

namespace {

/// What two runs of an update script left: the program's messages, and its update log (empty when
/// no statement failed).
struct UpdateRuns {
    // Every message the program showed during both runs, in order.
    QStringList shown;
    // Text of the update log file, or empty when none was written.
    QString log;
};

/// Runs a shipped update script twice on the database as "Atualizar Estrutura BD" runs it (listed
/// in KorvaneConvBD.INI beside the program each time); `afterRun` looks at the database after each.
UpdateRuns runUpdateTwice(TestDatabase& database, const QString& script, const std::function<void(int)>& afterRun = {})
{
    // The temporary folder stands in as the program's own folder, holding the settings, the script
    // and the log.
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    testing_support::writeProgramIni(appDir, database.path());
    // The script is copied from the source tree so the test runs the file that ships, not a copy
    // of its text.
    QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/schema/updates/") + script, appDir + script);
    const QString previousFolder = QDir::currentPath();
    // The old current folder is kept to be restored once both runs are over.
    QDir::setCurrent(dir.path());  // where the update log goes
    testing_support::RecordingMessages messages;
    {
        DataModule dataModule(appDir, &messages);
        for (int run = 0; run < 2; ++run) {
            testing_support::writeFile(appDir + QStringLiteral("KorvaneConvBD.INI"), "[Database]\nArqConv1=" + script.toUtf8() + "\n");
            // Runs every script listed in the update settings file, as the menu command does.
            dataModule.runUpdateScripts();
            // Called after each run, with 0 then 1, so a test can check both the first run and the
            // repeat.
            if (afterRun)
                afterRun(run);
        }
    }
    // Restored so later tests do not write into a folder about to be deleted.
    QDir::setCurrent(previousFolder);
    return {messages.shown, QString::fromUtf8(testing_support::readFile(dir.path() + QStringLiteral("/Korvane_updateBD.log")))};
}

} // namespace

/// A database prepared by an earlier version gets the indexes of the searches through the update
/// script that comes with the program, run as "Atualizar Estrutura BD" runs it; the script also
/// runs, changing nothing, on a database that has them.
TEST(SchemaUpdateTest, TheIndexUpdateGivesAnOlderDatabaseTheIndexesOfANewOne)
{
    TestDatabase database;
    // The index list of a new database, to compare against after the update.
    const QStringList fresh = indexesOf(database);
    for (const char* index : kSearchIndexes)
        database.exec(QStringLiteral("drop index ") + QString::fromLatin1(index));
    // Proves the drops took effect; otherwise the comparisons below would pass without the script
    // doing anything.
    ASSERT_NE(indexesOf(database), fresh);

    // After the first run the indexes must match a new database exactly, and the second run must
    // leave them so.
    const UpdateRuns runs = runUpdateTwice(database, QStringLiteral("KorvaneConv001.sql"),
                                           [&](int run) { EXPECT_EQ(indexesOf(database), fresh) << "run " << run; });
    // One success message per run, two in all.
    EXPECT_EQ(runs.shown, QStringList(2, QStringLiteral("Script de atualização do BD executado com sucesso !")));
    // Printed on failure so the failed statements are visible.
    EXPECT_TRUE(runs.log.isEmpty()) << runs.log.toStdString();
}

/// A database prepared before operators had rights gets the two roles, their rights and the change
/// log through the update script, run as "Atualizar Estrutura BD" runs it; run again, it changes
/// nothing.
TEST(SchemaUpdateTest, TheAccessUpdateGivesAnOlderDatabaseTheRolesAndTheLog)
{
    TestDatabase database;
    // The nine tables whose changes are logged, each with a trigger named after it with _LOG at
    // the end.
    const char* const logged[] = {"TCANDIDATO", "TCANDIDATOCURSO", "TCANDIDATOEMPREGO", "TCANDIDATOFUNCAO", "TCANDIDATOAVALIACAO",
                                  "TCANDIDATOINFDIN", "TEMPRESA", "TVAGA", "TVAGACANDIDATO"};
    for (const char* table : logged)
        database.exec(QStringLiteral("drop trigger %1_LOG").arg(QString::fromLatin1(table)));
    // Older than the person's data too: its procedure on the log goes first.
    for (const char* drop : {"drop procedure TLOGALTERACAO_ESQUECE", "drop table TLOGALTERACAO", "drop sequence GEN_TLOGALTERACAO", "drop role KORVANE_OPERADOR", "drop role KORVANE_CONSULTA"})
        database.exec(QString::fromLatin1(drop));
    const auto count = [&](const char* sql) { return database.scalar(QString::fromLatin1(sql)).toInt(); };
    // Both roles are gone before the script runs.
    ASSERT_EQ(count("select count(*) from RDB$ROLES where RDB$ROLE_NAME starting with 'KORVANE_'"), 0);

    // This script's run is checked after both runs are done, not after each.
    const UpdateRuns runs = runUpdateTwice(database, QStringLiteral("KorvaneConv003.sql"));
    EXPECT_TRUE(runs.log.isEmpty()) << runs.log.toStdString();
    EXPECT_EQ(runs.shown, QStringList(2, QStringLiteral("Script de atualização do BD executado com sucesso !")));
    // Both roles exist once more after two runs, and are not doubled.
    EXPECT_EQ(count("select count(*) from RDB$ROLES where RDB$ROLE_NAME starting with 'KORVANE_'"), 2);
    // The backslash escapes the underscore, which like would otherwise match any character; all
    // nine triggers are back.
    EXPECT_EQ(count("select count(*) from RDB$TRIGGERS where trim(RDB$TRIGGER_NAME) like '%\\_LOG' escape '\\'"), 9);
    // The consultation role reads more than twenty objects.
    EXPECT_GT(count("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'KORVANE_CONSULTA' and RDB$PRIVILEGE = 'S'"), 20);
    // and may do nothing but read.
    EXPECT_EQ(count("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'KORVANE_CONSULTA' and RDB$PRIVILEGE <> 'S'"), 0);
    // A new company, inserted through TestDatabase's own transaction, so it is logged under that
    // connection's user.
    database.exec(QStringLiteral("insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (77, 'LOJA')"));
    EXPECT_EQ(database.scalar(QStringLiteral("select SOPERADOR || '|' || STABELA || '|' || SOPERACAO || '|' || SCHAVE from TLOGALTERACAO")).toString(),
              QStringLiteral("SYSDBA|TEMPRESA|I|77"));
}

/// A database prepared before a person's data was kept gets its tables through the update script;
/// the operators may add erasure records but never change or delete them; run again, it changes
/// nothing.
TEST(SchemaUpdateTest, ThePersonDataUpdateGivesAnOlderDatabaseItsTablesAndKeepsErasuresUnchangeable)
{
    TestDatabase database;
    // Dropped in dependency order: the procedure first, then the tables that refer to others, then
    // sequences and the index.
    for (const char* drop : {"drop procedure TLOGALTERACAO_ESQUECE", "drop table TEXCLUSAOARQUIVO", "drop exception E_TEXCLUSAO", "drop table TEXCLUSAOTITULAR", "drop table TDOCUMENTOCANDIDATO",
                             "drop table TDOCUMENTO", "drop table TCONSENTIMENTO", "drop sequence GEN_TEXCLUSAOTITULAR",
                             "drop sequence GEN_TDOCUMENTO", "drop index IX_TCANDIDATO_PATHCV"})
        database.exec(QString::fromLatin1(drop));
    const auto count = [&](const char* sql) { return database.scalar(QString::fromLatin1(sql)).toInt(); };
    // Runs the person-data script twice; its outcome is checked after both runs.
    const UpdateRuns runs = runUpdateTwice(database, QStringLiteral("KorvaneConv004.sql"));
    EXPECT_TRUE(runs.log.isEmpty()) << runs.log.toStdString();
    EXPECT_EQ(runs.shown, QStringList(2, QStringLiteral("Script de atualização do BD executado com sucesso !")));
    // All five person-data tables exist again.
    EXPECT_EQ(count("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('TCONSENTIMENTO', 'TDOCUMENTO', "
                    "'TDOCUMENTOCANDIDATO', 'TEXCLUSAOTITULAR', 'TEXCLUSAOARQUIVO')"), 5);
    // The CV path index is back, created once.
    EXPECT_EQ(count("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IX_TCANDIDATO_PATHCV'"), 1);
    // Operators can neither update nor delete erasure records.
    EXPECT_EQ(count("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'KORVANE_OPERADOR' "
                    "and RDB$RELATION_NAME = 'TEXCLUSAOTITULAR' and RDB$PRIVILEGE in ('U', 'D')"), 0);
    // but can insert them.
    EXPECT_EQ(count("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'KORVANE_OPERADOR' "
                    "and RDB$RELATION_NAME = 'TEXCLUSAOTITULAR' and RDB$PRIVILEGE = 'I'"), 1);
    // The consultation role still only reads, now including the new tables.
    EXPECT_EQ(count("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'KORVANE_CONSULTA' and RDB$PRIVILEGE <> 'S'"), 0);
    // The change log's keys of a candidate are cleared only by his erasure's own transaction, once
    // his row is gone: an erasure record alone neither opens the log nor lists a file to delete.
    database.exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (5, 'Ana')"));
    database.exec(QStringLiteral("insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA) values (5, 'Loja X', '2020-01-01')"));
    // Reads the logged key of the job insert; the key is the employer and start date joined by a
    // slash.
    const auto keyLogged = [&] {
        return database.scalar(QStringLiteral("select SCHAVE from TLOGALTERACAO where STABELA = 'TCANDIDATOEMPREGO' and SOPERACAO = 'I'"))
            .toString();
    };
    // Runs the statements in one fresh transaction and commits it, so the erasure record and the
    // procedure share that transaction.
    const auto inOneTransaction = [&](const QStringList& statements) {
        db::Transaction t(&database.connection());
        t.start();
        for (const QString& sql : statements) {
            db::Query q(&database.connection(), &t);
            q.setSql(sql);
            q.execSql();
        }
        t.commit();
    };
    // The moment, the operator and the transaction are the server's, whatever is sent.
    const QString record = QStringLiteral("insert into TEXCLUSAOTITULAR (DWEXCLUSAO, DTMOMENTO, SOPERADOR, DWCANDIDATO, SMODO, SMOTIVO) "
                                          "values (%1, '2001-01-01', 'OUTRO', 5, 'E', 'P')");
    // Record and procedure share one transaction, but the candidate's row still exists, so the key
    // stays.
    inOneTransaction({record.arg(77), QStringLiteral("execute procedure TLOGALTERACAO_ESQUECE 5")});  // he is still there
    EXPECT_EQ(keyLogged(), QStringLiteral("Loja X/2020-01-01"));
    // The candidate row is gone now, in a transaction of its own.
    database.exec(QStringLiteral("delete from TCANDIDATO where DWCANDIDATO = 5"));
    // The procedure runs without a record of its own transaction, and only record 77 from an
    // earlier one exists.
    database.exec(QStringLiteral("execute procedure TLOGALTERACAO_ESQUECE 5"));  // another transaction's record
    // Still logged: neither condition alone clears the key.
    EXPECT_EQ(keyLogged(), QStringLiteral("Loja X/2020-01-01"));
    // A file row for record 77 is refused, since that record belongs to a committed earlier
    // transaction.
    EXPECT_ANY_THROW(database.exec(QStringLiteral("insert into TEXCLUSAOARQUIVO (DWEXCLUSAO, SCAMINHO) values (77, '/etc/passwd')")));
    // Record 78, its file and the procedure in one transaction after the row is gone: now the key
    // is cleared.
    inOneTransaction({record.arg(78), QStringLiteral("insert into TEXCLUSAOARQUIVO (DWEXCLUSAO, SCAMINHO) values (78, '/tmp/cv.pdf')"),
                      QStringLiteral("execute procedure TLOGALTERACAO_ESQUECE 5")});
    EXPECT_EQ(keyLogged(), QString());
    // Both records show the server's user, though 'OUTRO' was sent.
    EXPECT_EQ(database.scalar(QStringLiteral("select list(distinct SOPERADOR) from TEXCLUSAOTITULAR")).toString(), QStringLiteral("SYSDBA"));
    // Both moments fall in the current year, though 2001 was sent.
    EXPECT_EQ(database.scalar(QStringLiteral("select min(extract(year from DTMOMENTO)) from TEXCLUSAOTITULAR")).toInt(),
              QDate::currentDate().year());
}

/// The tool's demo base: filled with its writes unsafe and its indexes off for speed, handed back
/// with forced writes on, every index active and its statistics computed, counters at the top.
TEST(DemoDataTest, ADemoDatabaseIsHandedBackSafeWithItsIndexesBuilt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/demo.fdb");
    // Forty candidates, with the program's default password.
    schema::prepareDemoDatabase(path, QStringLiteral("SYSDBA"), DataModule::defaultPassword(), 40);
    db::Connection c;
    c.setDatabaseName(path);
    c.setPassword(DataModule::defaultPassword());
    db::Transaction t(&c);
    auto scalar = [&](const char* sql) {
        db::Query q(&c, &t);
        q.setSql(QString::fromUtf8(sql));
        q.open();
        return q.field(0).value();
    };
    // Forced writes must be back on after the fast fill.
    EXPECT_EQ(scalar("select MON$FORCED_WRITES from MON$DATABASE").toInt(), 1);
    // No user index may be left inactive.
    EXPECT_EQ(scalar("select count(*) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                     "and RDB$INDEX_INACTIVE = 1").toInt(), 0);
    // The CPF index selectivity is one over its distinct keys, about 1/40 = 0.025 here; 0 would
    // mean it was never computed.
    EXPECT_GT(scalar("select RDB$STATISTICS from RDB$INDICES where RDB$INDEX_NAME = 'IX_TCANDIDATO_CPF'").toDouble(), 0.0);
    // Below 0.1, so the statistic reflects the forty distinct CPFs rather than a few repeated
    // ones.
    EXPECT_LT(scalar("select RDB$STATISTICS from RDB$INDICES where RDB$INDEX_NAME = 'IX_TCANDIDATO_CPF'").toDouble(), 0.1);
    EXPECT_EQ(scalar("select count(*) from TCANDIDATO").toInt(), 40);
    // The counter holds the last schooling number used, as after a normal fill.
    EXPECT_EQ(scalar("select WPROX_TCANDIDATOCURSO from TCONTREG"), scalar("select max(DWCONTADOR) from TCANDIDATOCURSO"));
    // Committed to end the read-only transaction before the connection goes away.
    t.commit();
}
