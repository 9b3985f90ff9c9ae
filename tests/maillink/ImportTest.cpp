/*
 * Checks how CV data texts become database rows, and which failures undo a whole CV and which lose
 * only one line. The ImportTest fixture writes a program ini that points at a fresh TestDatabase
 * and opens a DataModule on it. Its import helper runs one CvMessage through AtualizaBD with a
 * fixed clock and then commits, as the mail link does. Other cases use an ImportSession across
 * several CVs or provoke lock conflicts. The remaining tests cover the log file, the message list,
 * the external import tool and a full disk on a small mounted file system.
 */
#include "core/DataModule.h"
#include "maillink/CvMailImporter.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using testing_support::readFile;
using testing_support::TestDatabase;
using testing_support::writeFile;
using testing_support::writeProgramIni;

/// The import of CV data texts into a fresh database, with the clock fixed at 13/12 09:30.
class ImportTest : public ::testing::Test {
protected:
    // The ini must be written before the DataModule is built, because the module reads its
    // database path from the program folder it is given.
    ImportTest()
    {
        writeProgramIni(appDir, database.path());
        dataModule = std::make_unique<DataModule>(appDir, nullptr);
    }
    // The module is released in the body, so it goes before the temporary folder and the test
    // database it was opened on are destroyed.
    ~ImportTest() override { dataModule.reset(); }

    /// Imports one text and commits, as the mail link does after each message.
    CvMessage& import(const QStringList& lines, bool expected = true)
    {
        // Each message gets a clock that always returns the same instant. Every timestamped log
        // line then starts with one known prefix, and errorsOf can filter on it.
        messages.push_back(std::make_unique<CvMessage>(*dataModule, [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30)); }));
        CvMessage& m = *messages.back();
        m.Linhas = lines;
        // The result is checked inside the helper, so a test passes false only for texts that must
        // fail as a whole.
        EXPECT_EQ(m.AtualizaBD(), expected);
        // The commit runs only when a transaction is still open on the program's module, the state
        // the mail link leaves between messages.
        if (dataModule->transaction.isActive())
            dataModule->transaction.commit();
        return m;
    }
    QVariant value(const QString& sql) { return database.scalar(sql); }
    int count(const QString& table) { return value(QStringLiteral("select count(*) from ") + table).toInt(); }
    // Keeps only the timestamped log lines, which are the errors and notices. The SQL statements
    // are logged without a prefix and are left out.
    static QString errorsOf(const CvMessage& m)
    {
        QStringList errors;
        for (const QString& l : m.Log.Linhas)
            if (l.startsWith(QLatin1String("13/12 09:30: ")))
                errors << l;
        return errors.join(QLatin1Char('\n'));
    }

    // The database is declared first and appDir after dir. Members start in declaration order, so
    // dir exists when appDir reads its path.
    TestDatabase database;
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    std::unique_ptr<DataModule> dataModule;
    // Messages are kept for the whole test, so the references returned by import stay valid.
    std::vector<std::unique_ptr<CvMessage>> messages;
};

// Header lines end in 0 and name the columns; lines ending in 1 carry values in the same order.
// Here A and B fill TCANDIDATO, D and E fill courses, and F fills employment.
const QString kHeader = QStringLiteral("A0#SCPF#SNOME#DTDATANASC");

// A CV text that stores nothing is a failure of the whole import, with one log line (the mail
// link then keeps it); lines with unknown codes are skipped without a line of their own.
TEST_F(ImportTest, ATextWithoutDataLinesFailsWithOneLogLine)
{
    // The same single line is expected for all three texts: no lines at all, only an empty,
    // unknown or lower-case code, and a header with no data line.
    const QStringList noData = {QStringLiteral("13/12 09:30: Ocorreu erro 002 : O texto do CV não tem nenhuma linha de dados")};
    for (const QStringList& text : {QStringList{}, QStringList{QString(), QStringLiteral("ZZ#x#y"), QStringLiteral("a1#lower case code")},
                                    QStringList{kHeader}}) {
        const CvMessage& m = import(text, false);
        EXPECT_EQ(m.Log.Linhas, noData);
        // A text with no data is not a database failure, so the mail link does not retry it.
        EXPECT_FALSE(m.databaseFailed());
    }
    EXPECT_EQ(count(QStringLiteral("TCANDIDATO")), 0);
}

// Lines end at CR LF, LF or CR alone, also inside one entry of the text.
TEST_F(ImportTest, LinesEndAtCrLfLfOrCrAlone)
{
    // The candidate number comes from the ending's length, plus 10 for a lone LF: CR gives 1, LF
    // gives 11 and CR LF gives 2. The three sorted names are therefore "Linha 1|Linha 11|Linha 2".
    for (const char* end : {"\r", "\n", "\r\n"}) {
        const QString e = QString::fromLatin1(end);
        import({kHeader + e + QStringLiteral("A1#%1#Linha %1#01/01/1990").arg(int(strlen(end)) + (end[0] == '\n' ? 10 : 0)) + e});
    }
    EXPECT_EQ(value(QStringLiteral("select list(SNOME, '|') from (select SNOME from TCANDIDATO order by SNOME)")).toString(),
              QStringLiteral("Linha 1|Linha 11|Linha 2"));
    // textLines splits a single entry that mixes all three endings into four lines.
    EXPECT_EQ(CvMessage::textLines({QStringLiteral("a\rb\r\nc\nd")}), (QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                                                 QStringLiteral("c"), QStringLiteral("d")}));
}

// One CV, one transaction: nothing of a CV is visible to others before its end, and then all of it.
TEST_F(ImportTest, ACvIsCommittedOnceAtItsEnd)
{
    // Filled from inside the clock, which is only called while a log line is written. That happens
    // during the failing middle header, before the CV ends.
    QList<int> seenDuring;
    messages.push_back(std::make_unique<CvMessage>(*dataModule, [&] {
        // Called for the log line of the failing middle line: what do other connections see now?
        seenDuring << value(QStringLiteral("select count(*) from TCANDIDATO")).toInt()
                   << value(QStringLiteral("select count(*) from TCANDIDATOCURSO")).toInt();
        return QDateTime(QDate(2026, 12, 13), QTime(9, 30));
    }));
    CvMessage& m = *messages.back();
    // The unknown column XCPF makes the "A1#9" line fail, which produces the log line. The lines
    // around it still store one candidate and two course rows.
    m.Linhas = QStringList{kHeader, QStringLiteral("A1#1#Ana#01/01/1990"), QStringLiteral("D0#SCPF#SENTIDADE#SNOMECURSO"),
                           QStringLiteral("D1#1#Escola#Curso A"), QStringLiteral("A0#XCPF"), QStringLiteral("A1#9"),
                           QStringLiteral("D0#SCPF#SENTIDADE#SNOMECURSO"), QStringLiteral("D1#1#Escola#Curso B")};
    EXPECT_TRUE(m.AtualizaBD());
    ASSERT_FALSE(seenDuring.isEmpty());
    // Every count taken through the other connection during the CV must be zero.
    EXPECT_EQ(seenDuring.count(0), seenDuring.size()) << "the candidate or a course row was visible before the end";
    EXPECT_EQ(count(QStringLiteral("TCANDIDATO")), 1);
    EXPECT_EQ(count(QStringLiteral("TCANDIDATOCURSO")), 2);
    // The CV ran in its own transaction, so the program's transaction was never started.
    EXPECT_FALSE(dataModule->transaction.isActive());  // the program's own transaction is not involved
}

// A lock conflict is a failure of the database, not of a line: the whole CV is undone and the
// import says so, for the message to be tried again.
TEST_F(ImportTest, ALockConflictFailsTheWholeCv)
{
    import({kHeader, QStringLiteral("A1#1#Ana#01/01/1990")});
    // The session's transaction is started by hand below, so the conflicting commit can happen
    // between its start and the CV's updates.
    ImportSession session(*dataModule);
    CvMessage m(*dataModule, {}, &session);
    m.Linhas = QStringList{kHeader, QStringLiteral("A1#2#Bia#01/01/1990"), QStringLiteral("A1#1#Ana Souza#01/01/1990")};
    session.transaction().start();  // the CV's transaction has begun ...
    // This commit lands after the session's transaction began. Updating row '1' from inside that
    // transaction then conflicts with it.
    database.exec(QStringLiteral("update TCANDIDATO set SNOME = 'Outro operador' where SCPF = '1'"));  // ... when another commits
    EXPECT_FALSE(m.AtualizaBD());
    // databaseFailed tells a failure of the whole CV, which should be retried, apart from a failed
    // line.
    EXPECT_TRUE(m.databaseFailed());
    EXPECT_TRUE(m.Log.Linhas.last().contains(QStringLiteral("Ocorreu erro 002 : ")));
    // Bia's insert ran before the conflicting line, yet it is gone: the whole transaction was
    // undone.
    EXPECT_EQ(count(QStringLiteral("TCANDIDATO")), 1);  // Bia was undone with the rest
    // The lines are set again before the retry, and the same message object is used for it.
    m.Linhas = QStringList{kHeader, QStringLiteral("A1#2#Bia#01/01/1990"), QStringLiteral("A1#1#Ana Souza#01/01/1990")};
    EXPECT_TRUE(m.AtualizaBD());  // tried again, it goes through
    EXPECT_EQ(value(QStringLiteral("select list(SNOME, '|') from (select SNOME from TCANDIDATO order by SNOME)")).toString(),
              QStringLiteral("Ana Souza|Bia"));
}

// A session takes each counter at most once per CV, in growing blocks, never a number twice.
TEST_F(ImportTest, ASessionTakesEachCounterOncePerCv)
{
    // One session serves all three CVs, so the counter blocks it takes carry over from one CV to
    // the next.
    ImportSession session(*dataModule);
    for (int i = 0; i < 3; ++i) {
        CvMessage m(*dataModule, {}, &session);
        // Each CV has its own CPF, so each inserts one candidate. Course names Curso 0 to 2 repeat
        // in every CV, so only the first adds rows to TCURSOS.
        m.Linhas = QStringList{kHeader, QStringLiteral("A1#%1#Candidato %1#01/01/1990").arg(i), QStringLiteral("D0#SCPF#SENTIDADE#SNOMECURSO")};
        for (int k = 0; k < 3; ++k)
            m.Linhas << QStringLiteral("D1#%1#Escola#Curso %2").arg(i).arg(k);
        ASSERT_TRUE(m.AtualizaBD()) << m.Log.Linhas.join(QLatin1Char('\n')).toStdString();
    }
    // Three CVs, one candidate and three course rows each, the courses new in the first only.
    EXPECT_EQ(value(QStringLiteral("select list(DWCANDIDATO) from (select DWCANDIDATO from TCANDIDATO order by 1)")).toString(),
              QStringLiteral("1,2,3"));
    // Nine distinct DWCONTADOR values for nine course rows: no number was handed out twice across
    // the CVs.
    EXPECT_EQ(value(QStringLiteral("select count(distinct DWCONTADOR) from TCANDIDATOCURSO")).toInt(), 9);
    // The numbers came in blocks of at least what each CV needed: 3, then 3, then 4 (one left over).
    EXPECT_EQ(value(QStringLiteral("select WPROX_TCANDIDATOCURSO || ' ' || WPROX_TCURSOS from TCONTREG")).toString(), QStringLiteral("10 3"));
    EXPECT_EQ(value(QStringLiteral("select max(DWCONTADOR) from TCANDIDATOCURSO")).toInt(), 9);
}

TEST_F(ImportTest, NewCandidateTakesTheNextNumberAndAKnownOneIsUpdated)
{
    // With the counter at 41, the insert below takes 42 and leaves the counter at 42. The later
    // update takes nothing.
    database.exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = 41"));
    // The log holds the SQL text of the statement run, with the values as quoted literals.
    const CvMessage& first = import({kHeader, QStringLiteral("A1#123.456.789-09#Ana Vivev#10/05/1980")});
    EXPECT_EQ(first.Log.Linhas,
              QStringList{QStringLiteral("INSERT into TCANDIDATO (dwCandidato, SCPF , SNOME , DTDATANASC, WFORMARECEB) values "
                                         "(42,  '123.456.789-09' ,  'Ana Vivev' ,  '10/05/1980', 1)")});
    EXPECT_EQ(value(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 42")).toString(), QStringLiteral("Ana Vivev"));
    EXPECT_EQ(value(QStringLiteral("select DTDATANASC from TCANDIDATO where DWCANDIDATO = 42")).toDate(), QDate(1980, 5, 10));
    // The day the CV came stands for the person's consent, in the CV's own transaction.
    EXPECT_EQ(value(QStringLiteral("select DTRECEBIMENTOWEB from TCONSENTIMENTO where DWCANDIDATO = 42")).toDate(), QDate(2026, 12, 13));

    // Same CPF, so the line becomes an UPDATE keyed on SCPF and no second row is made.
    const CvMessage& again = import({kHeader, QStringLiteral("A1#123.456.789-09#Ana Vivev Souza#11/05/1980")});
    EXPECT_EQ(again.Log.Linhas,
              QStringList{QStringLiteral("UPDATE TCANDIDATO SET SCPF='123.456.789-09' , SNOME='Ana Vivev Souza' , "
                                         "DTDATANASC='11/05/1980' Where SCPF= '123.456.789-09'")});
    EXPECT_EQ(count(QStringLiteral("TCANDIDATO")), 1);
    EXPECT_EQ(value(QStringLiteral("select WPROX_TCANDIDATO from TCONTREG")).toInt(), 42);  // no number taken
    EXPECT_EQ(value(QStringLiteral("select SNOME from TCANDIDATO")).toString(), QStringLiteral("Ana Vivev Souza"));
}

// Only letter A lines get the defaults: a reception form and a placeholder birth date when none is
// sent. B lines leave both null.
TEST_F(ImportTest, OnlyLetterACandidatesGetTheWebDefaults)
{
    import({QStringLiteral("A0#SCPF#SNOME"), QStringLiteral("A1#111#Com Padrões"),
            QStringLiteral("B0#SCPF#SNOME"), QStringLiteral("B1#222#Sem Padrões")});
    EXPECT_EQ(value(QStringLiteral("select WFORMARECEB || ' ' || DTDATANASC from TCANDIDATO where SCPF = '111'")).toString(),
              QStringLiteral("1 1900-01-01"));
    EXPECT_TRUE(value(QStringLiteral("select WFORMARECEB from TCANDIDATO where SCPF = '222'")).isNull());
    EXPECT_TRUE(value(QStringLiteral("select DTDATANASC from TCANDIDATO where SCPF = '222'")).isNull());

    // Once the reception-form table's description changes, a new A candidate gets 0 instead of 1.
    // The default therefore depends on that table's contents.
    database.exec(QStringLiteral("update TFORMARECEB set SDESCRFORMARECEB = 'Balcão'"));
    import({QStringLiteral("A0#SCPF#SNOME"), QStringLiteral("A1#333#Sem Web")});
    EXPECT_EQ(value(QStringLiteral("select WFORMARECEB from TCANDIDATO where SCPF = '333'")).toInt(), 0);
}

// Unknown header names such as NAOEXISTE are dropped from the statement rather than failing it, as
// long as a row is found.
TEST_F(ImportTest, HeadersWithoutRealColumns)
{
    import({kHeader, QStringLiteral("A1#555#Existente#01/01/2000")});
    // The row exists: only the real columns are updated.
    const CvMessage& known = import({QStringLiteral("A0#SCPF#NAOEXISTE"), QStringLiteral("A1#555#x")});
    EXPECT_EQ(known.Log.Linhas, QStringList{QStringLiteral("UPDATE TCANDIDATO SET SCPF='555' Where SCPF= '555'")});
    // A new row: the INSERT has an empty place and fails, logged with its text first.
    const CvMessage& unknown = import({QStringLiteral("A0#XCPF#NAOEXISTE"), QStringLiteral("A1#556#x")});
    ASSERT_EQ(unknown.Log.Linhas.size(), 3);
    EXPECT_EQ(unknown.Log.Linhas[0], QStringLiteral("13/12 09:30: Ocorreu erro 003 : Column unknown XCPF"));
    EXPECT_TRUE(unknown.Log.Linhas[1].startsWith(QStringLiteral("INSERT into TCANDIDATO (dwCandidato, ")));
    EXPECT_TRUE(unknown.Log.Linhas[2].startsWith(QStringLiteral("13/12 09:30: Ocorreu erro 001 : "))) << unknown.Log.Linhas[2].toStdString();
    EXPECT_EQ(count(QStringLiteral("TCANDIDATO")), 1);
}

// A is 6, CDE is 19, lower case and an unknown letter give null, and BC is 10.
TEST_F(ImportTest, DrivingLicenceLettersBecomeTheirNumber)
{
    import({QStringLiteral("A0#SCPF#SNOME#BYCATEGHABILIT"), QStringLiteral("A1#1#Um#AB"), QStringLiteral("A1#2#Dois#CDE"),
            QStringLiteral("A1#3#Tres#ab"), QStringLiteral("A1#4#Quatro#F")});
    EXPECT_EQ(value(QStringLiteral("select list(coalesce(BYCATEGHABILIT, -1), ',') from (select * from TCANDIDATO order by SCPF)")).toString(),
              QStringLiteral("6,19,-1,-1"));
    import({QStringLiteral("B0#SCPF#BYCATEGHABILIT"), QStringLiteral("B1#3#BC")});  // an update translates too
    EXPECT_EQ(value(QStringLiteral("select BYCATEGHABILIT from TCANDIDATO where SCPF = '3'")).toInt(), 10);
}

// The first D1 line adds Contabilidade as course 1. The second D1 line, for the same candidate and
// course, updates that row's hours to 80 instead of adding a row.
TEST_F(ImportTest, CourseLinesAddTheirCourseAndTheirDefaults)
{
    import({kHeader, QStringLiteral("A1#123.456.789-09#Ana#10/05/1980"),
            QStringLiteral("D0#SCPF#SCARGAHORARIA#SNOMECURSO"), QStringLiteral("D1#123.456.789-09#40#Contabilidade"),
            QStringLiteral("D1#123.456.789-09#80#Contabilidade"),  // the same course again: updated
            QStringLiteral("E0#SCPF#SENTIDADE#SNOMECURSO#BYGRAUINSTRUCAO"), QStringLiteral("E1#123.456.789-09#SENAI##6")});
    // The E line's empty course name still adds a course, with an empty name, as course 2.
    EXPECT_EQ(value(QStringLiteral("select list(SNOMECURSO || '=' || DWCURSOS, ',') from TCURSOS")).toString(),
              QStringLiteral("Contabilidade=1,=2"));
    // The D line gave no entity, level or situation, so defaults fill them. The E line's own
    // values replace them: SENAI and 6.
    EXPECT_EQ(value(QStringLiteral("select SENTIDADE || '/' || BYGRAUINSTRUCAO || '/' || BYSITUACAO || '/' || SCARGAHORARIA "
                                   "from TCANDIDATOCURSO where DWCURSO = 1")).toString(),
              QStringLiteral(".../7/1/80"));
    EXPECT_EQ(value(QStringLiteral("select SENTIDADE || '/' || BYGRAUINSTRUCAO from TCANDIDATOCURSO where DWCURSO = 2")).toString(),
              QStringLiteral("SENAI/6"));
    // Only two course rows: the duplicate D1 line did not take a DWCONTADOR.
    EXPECT_EQ(value(QStringLiteral("select list(DWCONTADOR) from TCANDIDATOCURSO")).toString(), QStringLiteral("1,2"));
}

TEST_F(ImportTest, CourseOfAnUnknownCpfGoesUnderCandidateZeroAsFarAsTheDatabaseAllows)
{
    // No candidate has that CPF, so the course row is inserted with candidate key 0.
    const CvMessage& m = import({QStringLiteral("D0#SCPF#SENTIDADE#SNOMECURSO"), QStringLiteral("D1#000.000.000-00#Escola#Inglês")});
    EXPECT_TRUE(m.Log.Linhas.join(QLatin1Char('\n')).contains(QStringLiteral("values (1, 0,  'Escola', 1")));
    EXPECT_TRUE(errorsOf(m).contains(QStringLiteral("Ocorreu erro 001 : violation of FOREIGN KEY constraint")));
    // The course was added before the row that refers to it. The row's failure does not undo the
    // course.
    EXPECT_EQ(count(QStringLiteral("TCURSOS")), 1);  // the course itself was added
}

// A candidate's key found once serves the CV's later lines until a candidate line runs: that
// line may add the candidate or give it another CPF, and the lines after it follow the change.
TEST_F(ImportTest, KeysFoundInACvFollowItsOwnCandidateLines)
{
    // The first D1 fails because there is no candidate 5 yet, which is one foreign-key error. Eva
    // then takes key 1 and the second D1 stores course 1 under her. B1 moves her to CPF 6, so F1#5
    // fails, the second error, and F1#6 stores Loja under key 1.
    const CvMessage& m = import({QStringLiteral("D0#SCPF#SENTIDADE#SNOMECURSO"), QStringLiteral("D1#5#Escola#Inglês"),  // no candidate 5 yet
                               QStringLiteral("A0#SCPF#SNOME"), QStringLiteral("A1#5#Eva"),
                               QStringLiteral("D0#SCPF#SENTIDADE#SNOMECURSO"), QStringLiteral("D1#5#Escola#Inglês"),
                               QStringLiteral("B0#SNOME#SCPF"), QStringLiteral("B1#Eva#6"),  // Eva's CPF is 6 from here on
                               QStringLiteral("F0#SCPF#SCARGO#SNOMEEMPRESA"), QStringLiteral("F1#5#Caixa#Mercado"),
                               QStringLiteral("F1#6#Gerente#Loja")});
    EXPECT_EQ(value(QStringLiteral("select list(DWCANDIDATO || ' ' || DWCURSO) from TCANDIDATOCURSO")).toString(), QStringLiteral("1 1"));
    EXPECT_EQ(value(QStringLiteral("select list(DWCANDIDATO || ' ' || SNOMEEMPRESA) from TCANDIDATOEMPREGO")).toString(),
              QStringLiteral("1 Loja"));
    EXPECT_EQ(errorsOf(m).count(QStringLiteral("violation of FOREIGN KEY constraint")), 2) << errorsOf(m).toStdString();
    // Inglês appears twice but is added to TCURSOS once.
    EXPECT_EQ(count(QStringLiteral("TCURSOS")), 1);
}

TEST_F(ImportTest, EmploymentLinesAndEmptyValues)
{
    import({QStringLiteral("A0#SCPF#SNOME#DTDATANASC#BYSEXO#SINFCOMPL"), QStringLiteral("A1#9#Beto###"),
            QStringLiteral("F0#SCPF#SCARGO#SNOMEEMPRESA"), QStringLiteral("F1#9#Motorista#Transportadora Rápida")});
    // An empty date becomes the placeholder date, an empty number becomes 0, and an empty text is
    // stored as an empty string.
    EXPECT_EQ(value(QStringLiteral("select DTDATANASC from TCANDIDATO")).toDate(), QDate(1900, 1, 1));
    EXPECT_EQ(value(QStringLiteral("select BYSEXO from TCANDIDATO")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select SINFCOMPL from TCANDIDATO")), QVariant(QString()));  // empty, not null
    EXPECT_EQ(value(QStringLiteral("select SNOMEEMPRESA || ' ' || DTENTRADA || ' ' || SCARGO from TCANDIDATOEMPREGO")).toString(),
              QStringLiteral("Transportadora Rápida 1900-01-01 Motorista"));
    // Employment rows are matched by candidate key and company name, so a new job title updates
    // the existing row.
    const CvMessage& update = import({QStringLiteral("F0#SCPF#SCARGO#SNOMEEMPRESA"), QStringLiteral("F1#9#Gerente#Transportadora Rápida")});
    EXPECT_EQ(update.Log.Linhas.first(),
              QStringLiteral("UPDATE TCANDIDATOEMPREGO SET SCARGO='Gerente' , SNOMEEMPRESA='Transportadora Rápida' "
                             "Where dwCandidato = 1 and SNOMEEMPRESA = 'Transportadora Rápida'"));
    EXPECT_EQ(count(QStringLiteral("TCANDIDATOEMPREGO")), 1);
}

TEST_F(ImportTest, AFailedLineLeavesTheOthersAndItsNumberIsSpent)
{
    // The impossible date fails only its own line. The other two lines are stored.
    const CvMessage& m = import({QStringLiteral("A0#SCPF#SNOME#DTDATANASC"), QStringLiteral("A1#1#Primeira#01/01/1990"),
                               QStringLiteral("A1#2#Data ruim#31/02/1990"), QStringLiteral("A1#3#Terceira#03/03/1990")});
    EXPECT_EQ(count(QStringLiteral("TCANDIDATO")), 2);
    // The failed line had already taken number 2, and it is not reused: the keys are 1 and 3.
    EXPECT_EQ(value(QStringLiteral("select list(DWCANDIDATO) from TCANDIDATO")).toString(), QStringLiteral("1,3"));
    EXPECT_TRUE(errorsOf(m).startsWith(QStringLiteral("13/12 09:30: Ocorreu erro 001 : conversion error from string \"31/02/1990\"")));
}

// Values from the text never change what a statement does: quotes are stored as sent.
TEST_F(ImportTest, ApostrophesAreStoredAsSent)
{
    // The quote in the CPF also has to match when the last A line finds the candidate again for
    // its update.
    const CvMessage& m = import({QStringLiteral("A0#SCPF#SNOME"), QStringLiteral("A1#12'3#Joana D'Ávila"),
                               QStringLiteral("D0#SCPF#SENTIDADE#SNOMECURSO"), QStringLiteral("D1#12'3#Escola d'Artes#Inglês d'Oxford"),
                               QStringLiteral("F0#SCPF#SCARGO#SNOMEEMPRESA"), QStringLiteral("F1#12'3#Atendente#McDonald's"),
                               QStringLiteral("A0#SCPF#SNOME"), QStringLiteral("A1#12'3#Joana D'Ávila Souza")});
    EXPECT_TRUE(errorsOf(m).isEmpty()) << errorsOf(m).toStdString();
    EXPECT_EQ(value(QStringLiteral("select SNOME from TCANDIDATO where SCPF = '12''3'")).toString(), QStringLiteral("Joana D'Ávila Souza"));
    EXPECT_EQ(value(QStringLiteral("select SNOMECURSO from TCURSOS")).toString(), QStringLiteral("Inglês d'Oxford"));
    EXPECT_EQ(value(QStringLiteral("select SNOMEEMPRESA from TCANDIDATOEMPREGO where DWCANDIDATO = 1")).toString(), QStringLiteral("McDonald's"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from TCANDIDATOCURSO where DWCANDIDATO = 1")).toInt(), 1);
    // The logged statement shows the quote doubled inside the literal.
    EXPECT_TRUE(m.Log.Linhas.last().endsWith(QStringLiteral("Where SCPF= '12''3'")));
}

TEST_F(ImportTest, HostileHeadersAndAreasChangeNothing)
{
    import({kHeader, QStringLiteral("A1#1#Vítima#01/01/1990")});
    // Header names that are not plain columns are not used as columns. The first line changes only
    // SNOME, through its last header name.
    const CvMessage& m = import({QStringLiteral("A0#SCPF#SNOME=1 OR 1#SINFCOMPL;DELETE FROM TCANDIDATO#SNOME"),
                               QStringLiteral("A1#1#x#y#Nome Novo"),
                               QStringLiteral("A0#SCPF = SCPF OR 1=1 --#SNOME"), QStringLiteral("A1#1#Todos"),
                               QStringLiteral("A0#SCPF#SNOME#DWAREAPRETEND"), QStringLiteral("A1#7#Área#0 OR 1=1"),
                               QStringLiteral("A1#8#Área certa#2")});
    EXPECT_EQ(value(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 1")).toString(), QStringLiteral("Nome Novo"));
    EXPECT_EQ(count(QStringLiteral("TCANDIDATO")), 4);  // the third header's line inserted a row of its own
    // "0 OR 1=1" is not stored as an area and leaves SAREAPRETEND null. The area "2" stores "0".
    EXPECT_EQ(value(QStringLiteral("select coalesce(SAREAPRETEND, 'nula') from TCANDIDATO where SCPF = '7'")).toString(), QStringLiteral("nula"));
    EXPECT_EQ(value(QStringLiteral("select SAREAPRETEND from TCANDIDATO where SCPF = '8'")).toString(), QStringLiteral("0"));
    // The second header's odd name never reaches a SET clause in any logged statement.
    EXPECT_FALSE(m.Log.Linhas.join(QLatin1Char('\n')).contains(QStringLiteral("OR 1=1 --=")));
}

TEST_F(ImportTest, AHeaderOfMoreThanFiftyColumnsIsCutAndLogged)
{
    QString header = QStringLiteral("A0#SCPF#SNOME");
    QString data = QStringLiteral("A1#77#Muitas Colunas");
    // SCPF and SNOME plus 58 extras make 60 columns. That is 10 past the limit of 50, and those 10
    // are dropped with one notice.
    for (int i = 0; i < 58; ++i) {
        header += QStringLiteral("#EXTRA%1").arg(i);
        data += QStringLiteral("#v%1").arg(i);
    }
    const CvMessage& m = import({header, data});
    EXPECT_TRUE(m.Log.Linhas.contains(QStringLiteral("13/12 09:30: Cabeçalho com mais de 50 colunas: 10 coluna(s) ignorada(s)")));
    EXPECT_EQ(value(QStringLiteral("select SNOME from TCANDIDATO")).toString(), QStringLiteral("Muitas Colunas"));
}

TEST_F(ImportTest, HostileTextsNeverCrash)
{
    // The 10000-character name makes its line fail with a truncation error. The 10000 lines with
    // unknown codes are skipped.
    QStringList lines{kHeader, QStringLiteral("A1#1#") + QString(10000, QLatin1Char('x')) + QStringLiteral("#01/01/1990")};
    for (int i = 0; i < 10000; ++i)
        lines << QStringLiteral("Q%1#;--#'\"#\\").arg(i);
    // The filler bytes, read as Latin-1, give a line of assorted characters, including NUL, ahead
    // of one last valid line.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 256);
    lines << QString::fromLatin1(garbage) << QStringLiteral("A1#2#Depois do lixo#02/02/1990");
    const CvMessage& m = import(lines);
    EXPECT_TRUE(errorsOf(m).contains(QStringLiteral("string right truncation")));
    // The only candidate stored is the line after the filler, so the scan went on past it.
    EXPECT_EQ(value(QStringLiteral("select SNOME from TCANDIDATO")).toString(), QStringLiteral("Depois do lixo"));
}

TEST_F(ImportTest, LogFileGetsEveryLineWithCrLfAndAnEmptyLine)
{
    // GravaArquivo writes to KRVLinkDB.txt in the current folder, so the folder is switched for
    // the call and restored after.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ImportLog log;
    log.Linhas << QStringLiteral("INSERT ...") << QStringLiteral("13/12 09:30: Ocorreu erro 001 : x");
    log.GravaArquivo();
    // The second call appends to the file rather than replacing it, and each call ends with an
    // empty line.
    log.GravaArquivo();
    QDir::setCurrent(before);
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/KRVLinkDB.txt")),
              QByteArray("INSERT ...\r\n13/12 09:30: Ocorreu erro 001 : x\r\n\r\nINSERT ...\r\n13/12 09:30: Ocorreu erro 001 : x\r\n\r\n"));
}

TEST(MessageListTest, OwnsItsMessagesAndEmptiesOnDemand)
{
    QTemporaryDir dir;
    DataModule dataModule(dir.path() + QLatin1Char('/'), nullptr);
    CvMessageList list(dataModule);
    // Novo returns a message the list keeps. Limpa then empties the list, and Quantidade drops to
    // 0.
    CvMessage* a = list.Novo();
    a->IdMensagem = QStringLiteral("<a@web>");
    list.Novo();
    EXPECT_EQ(list.Quantidade(), 2);
    EXPECT_EQ(list.Item(0)->IdMensagem, QStringLiteral("<a@web>"));
    list.Limpa();
    EXPECT_EQ(list.Quantidade(), 0);
}

TEST(ImportToolTest, ImportsUtf8AndLatin1FilesWithTheirAccents)
{
    TestDatabase database;
    QProcess tool;
    // The tool's path and the test data folder are built into the test at compile time.
    tool.start(QStringLiteral(KORVANE_IMPORT_TOOL),
               {QStringLiteral("--database"), database.path(), QStringLiteral(KORVANE_TEST_DATA "/cv/completo.txt"),
                QStringLiteral(KORVANE_TEST_DATA "/cv/completo-latin1.txt"), QStringLiteral(KORVANE_TEST_DATA "/cv/invalido.txt")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    // The line with the impossible date fails alone, so the tool still exits with 0 and prints the
    // error on its standard output.
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Ocorreu erro 001 : conversion error from string \"31/02/1990\""))) << out.toStdString();
    // The three names show accents read correctly from both the UTF-8 file and the Latin-1 file,
    // and the apostrophe kept.
    EXPECT_EQ(database.scalar(QStringLiteral("select list(SNOME, '|') from (select SNOME from TCANDIDATO order by DWCANDIDATO)")).toString(),
              QStringLiteral("Ana Conceição|Márcia Gonçalves|João d'Ávila"));
    EXPECT_EQ(database.scalar(QStringLiteral("select list(SNOMEEMPRESA, '|') from TCANDIDATOEMPREGO")).toString(),
              QStringLiteral("Padaria Pão Dourado|Padaria Pão Dourado"));
    EXPECT_EQ(database.scalar(QStringLiteral("select SINFCOMPL from TCANDIDATO where SCPF = '529.982.247-25'")).toString(), QStringLiteral("boa"));
}

TEST(ImportToolTest, ExitsNonZeroWhenAFileFailsAsAWhole)
{
    TestDatabase database;
    QProcess tool;
    tool.start(QStringLiteral(KORVANE_IMPORT_TOOL), {QStringLiteral("--database"), database.path(),
                                                     QStringLiteral(KORVANE_TEST_DATA "/cv/completo.txt"),
                                                     QStringLiteral("/no/such/file.txt")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    // A file that cannot be read fails as a whole and gives exit code 1.
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), 1);  // the good file stays imported
}

namespace {

/// A small file system of its own (tmpfs, when the test may mount one), to fill up.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        // QProcess::execute returns 0 only when the mount succeeds. Without the rights to mount,
        // m_mounted stays false and the test skips.
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                               QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_dir.path()}) == 0;
    }
    ~SmallDisk()
    {
        // Unmounting only what was mounted. It runs in the body, before m_dir is destroyed, so the
        // folder is empty again by then.
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    /// Fills what is left with one file.
    void fill()
    {
        QFile filler(path(QStringLiteral("filler")));
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        // Writes 4 KB blocks until a write is short or a flush fails, which is when the file
        // system has no room left.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Removing the filler gives back the space it took.
    void makeRoom() { QFile::remove(path(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

// A full disk is a failure of the database: nothing of the CV is stored and the import says so,
// for the message to be tried again; with room again, the same CV goes through.
TEST(DiskFullTest, AFullDiskFailsTheWholeCv)
{
    TestDatabase database;
    // Closed so no connection of this test holds the file while it is copied onto the small disk.
    database.connection().close();
    // The disk gets the database's size plus 2 MB, so the file fits and later growth can still
    // fill it.
    SmallDisk disk(QFileInfo(database.path()).size() + 2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString path = disk.path(QStringLiteral("cheio.fdb"));
    ASSERT_TRUE(QFile::copy(database.path(), path));
    QTemporaryDir dir;
    writeProgramIni(dir.path() + QLatin1Char('/'), path);
    {
        DataModule dataModule(dir.path() + QLatin1Char('/'), nullptr);
        dataModule.connection.open();
        disk.fill();
        QStringList cv{QStringLiteral("A0#SCPF#SNOME#SINFCOMPL")};
        // 12000 rows of about 250 characters each come to roughly 3 MB, more than the disk leaves
        // once it is filled.
        for (int i = 0; i < 12000; ++i)  // about 3 MB of rows: more than the disk has left
            cv << QStringLiteral("A1#%1#Candidato %1#").arg(i) + QString(250, QLatin1Char('a' + i % 26));
        CvMessage m(dataModule);
        m.Linhas = cv;
        EXPECT_FALSE(m.AtualizaBD());
        EXPECT_TRUE(m.databaseFailed());
        // The last log line carries the operating system's error text.
        EXPECT_TRUE(m.Log.Linhas.last().contains(QStringLiteral("No space left on device"))) << m.Log.Linhas.last().toStdString();
        disk.makeRoom();
        // The header plus the first ten data lines make the retry, which stores exactly ten
        // candidates.
        m.Linhas = cv.mid(0, 11);
        EXPECT_TRUE(m.AtualizaBD()) << m.Log.Linhas.last().toStdString();
        dataModule.connection.close();
    }
    // A separate connection opened after the module closed confirms what actually reached the
    // file.
    db::Connection check;
    check.setDatabaseName(path);
    check.setPassword(DataModule::defaultPassword());
    db::Transaction t(&check);
    db::Query q(&check, &t);
    q.setSql(QStringLiteral("select count(*) from TCANDIDATO"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 10);  // the retried CV only
}
