/*
 * Integration tests that run a private Firebird server, attach to a prepared database through it,
 * and check that several attachments share one database, that logins are checked, and that each
 * operator role limits what can be written. ServerTest starts the server in SetUp and keeps its
 * password and the database name. operatorConnection builds connections from whatever `name` holds
 * when it is called, so a test that reassigns `name` redirects every later connection.
 * OperatorsTest adds helpers that run a statement in its own committed transaction, read results
 * into text rows, or return the SQLSTATE of a refusal. Operators are created and changed through
 * schema functions on an administrator connection, then tried through their own logins, the
 * server's isql tool, the operators tool and DataModule.
 */
#include "core/DataModule.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "schema/Operators.h"
#include "schema/PrepareDatabase.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::FirebirdServer;
using testing_support::TestDatabase;
using testing_support::writeProgramIni;

/// A Firebird server of the test's own on a free loopback port, serving a prepared database (a
/// copy of the tests' template: preparing one through the server costs seconds). Several
/// operators share the database through it.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When no server can be run here, the test is reported as skipped, not failed, and the
        // message names the packages it needs.
        if (!FirebirdServer::available())
            GTEST_SKIP() << "no Firebird server here (packages firebird3.0-server and firebird3.0-utils)";
        // A fatal assertion in SetUp stops the test before its body runs, and the server's error
        // text is shown.
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        password = server.password();
        // The name addresses this fixture's copy of the template through the running server, so
        // each test gets a fresh database.
        name = server.databaseName(prepared.path());
    }
    std::unique_ptr<db::Connection> operatorConnection()
    {
        // Each call returns a new connection that has not been opened yet. It carries only the
        // database name and the server password, and connectionOf adds a user and a role on top of
        // it.
        auto c = std::make_unique<db::Connection>();
        c->setDatabaseName(name);
        c->setPassword(password);
        return c;
    }

    FirebirdServer server;
    TestDatabase prepared;  // never opened here: the server opens it
    QString password;
    QString name;
};

TEST_F(ServerTest, TwoOperatorsShareOneDatabasePreparedThroughTheServer)
{
    QTemporaryDir folder;
    // This points `name` at a new file that does not exist yet, so the test prepares its own
    // database through the server. The operatorConnection calls below pick up this new name.
    name = server.databaseName(folder.path() + QStringLiteral("/shared.fdb"));
    schema::prepareDatabase(name, QStringLiteral("SYSDBA"), password);
    auto first = operatorConnection();
    auto second = operatorConnection();
    first->open();
    second->open();  // both attached at once: the server serves both

    // Operator 1 registers a function and confirms it (commit-retaining, as the windows do).
    db::Transaction t1(first.get());
    // post runs the insert SQL, binding each :PARAM to the field of the same name set after
    // append.
    db::DataSet functions;
    functions.setConnection(first.get());
    functions.setTransaction(&t1);
    functions.setSelectSql(QStringLiteral("select * from TFUNCAO"));
    functions.setInsertSql(QStringLiteral("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (:WFUNCAO, :SDESCRFUNCAO)"));
    functions.open();
    functions.append();
    functions.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(1);
    functions.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Recepcionista"));
    functions.post();
    // commitRetaining makes the row visible to other attachments and keeps t1 usable afterwards.
    t1.commitRetaining();

    // Operator 2 sees it.
    db::Transaction t2(second.get());
    // t2 starts only after t1 has committed, so the second attachment reads a row that is already
    // committed.
    db::Query q(second.get(), &t2);
    q.setSql(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = 1"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("Recepcionista"));
}

TEST_F(ServerTest, TheDataModuleReachesTheServerByTheConfiguredName)
{
    QTemporaryDir programFolder;
    const QString appDir = programFolder.path() + QLatin1Char('/');
    // The ini written into the program folder gives DataModule the server database name.
    writeProgramIni(appDir, name);
    // The variable is removed before the counters are drawn, so each module must take the password
    // while it is being built.
    qputenv("KORVANE_DB_PASSWORD", password.toUtf8());
    DataModule a(appDir, nullptr);
    DataModule b(appDir, nullptr);  // a second operator on another workstation
    qunsetenv("KORVANE_DB_PASSWORD");
    QList<int> numbers;
    // The calls alternate between the two modules. Expecting 1 to 10 in order means both draw from
    // one shared counter: a gets 1, 3, 5, 7, 9 and b gets 2, 4, 6, 8, 10.
    for (int i = 0; i < 5; ++i) {
        numbers << a.nextCounter(QStringLiteral("TCANDIDATO"));
        numbers << b.nextCounter(QStringLiteral("TCANDIDATO"));
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ServerTest, TheServerChecksLoginsAgainstItsOwnSecurityDatabase)
{
    auto intruder = operatorConnection();
    // Appending a character makes the password wrong while the user and database stay valid.
    intruder->setPassword(password + QStringLiteral("x"));
    try {
        intruder->open();
        // This line is reached only if open did not throw.
        FAIL() << "a wrong password was accepted";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("28000")) << e.message().toStdString();
    }
}

// ---------------------------------------------------------------- operators and their rights

class OperatorsTest : public ServerTest {
protected:
    /// An operator's own attachment: his name and password, asking for the program's role.
    std::unique_ptr<db::Connection> connectionOf(const QString& user, const QString& password, schema::OperatorRole role)
    {
        // Starting from operatorConnection keeps the database name; the server password set there
        // is then replaced by the operator's own.
        auto c = operatorConnection();
        c->setUserName(user);
        c->setPassword(password);
        // As the listing checks below show, ReadWrite maps to KORVANE_OPERADOR and ReadOnly maps
        // to KORVANE_CONSULTA.
        c->setRole(schema::roleName(role));
        return c;
    }
    static void execute(db::Connection& c, const QString& sql)
    {
        // If execSql throws, the commit is skipped and the DbError propagates, which refusal
        // relies on.
        db::Transaction t(&c);
        db::Query q(&c, &t);
        q.setSql(sql);
        q.execSql();
        t.commit();
    }
    static QStringList rows(db::Connection& c, const QString& sql)
    {
        db::Transaction t(&c);
        db::Query q(&c, &t);
        q.setSql(sql);
        QStringList rows;
        // Each row becomes its trimmed cells joined by '|', for example "ANA|TCANDIDATO|I", so
        // padded values compare as plain text.
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.field(i).asString().trimmed();
            rows << cells.join(QLatin1Char('|'));
        }
        q.close();
        t.commit();
        return rows;
    }
    /// The server's refusal of a statement: its SQLSTATE ("" when it was not refused).
    static QString refusal(db::Connection& c, const QString& sql)
    {
        try {
            execute(c, sql);
            // An empty string means the statement ran and committed.
            return QString();
        } catch (const db::DbError& e) {
            return e.sqlState();
        }
    }
};

// The read-write operator writes, the read-only one only reads, and every change of a candidate
// leaves a row of the log with its operator, which no operator may change or delete.
TEST_F(OperatorsTest, EachRoleWritesOnlyWhatItMayAndEveryChangeIsLoggedForGood)
{
    auto administrator = operatorConnection();
    // The names are given in mixed case, and Bia's password contains a quote, so it must reach the
    // server quoted correctly.
    schema::addOperator(*administrator, QStringLiteral("ana"), QStringLiteral("ana-123"), schema::OperatorRole::ReadWrite);
    schema::addOperator(*administrator, QStringLiteral("Bia"), QStringLiteral("bia'456"), schema::OperatorRole::ReadOnly);
    const QList<schema::OperatorEntry> listed = schema::listOperators(*administrator);
    ASSERT_EQ(listed.size(), 2);
    // The names come back upper-cased with the role's name appended, and ana is listed before Bia.
    EXPECT_EQ(listed[0].name + listed[0].role, QStringLiteral("ANAKORVANE_OPERADOR"));
    EXPECT_EQ(listed[1].name + listed[1].role, QStringLiteral("BIAKORVANE_CONSULTA"));
    // A name carrying a semicolon and a second statement must be rejected with a DbError instead
    // of being run.
    EXPECT_THROW(schema::addOperator(*administrator, QStringLiteral("x; DROP USER ANA"), QStringLiteral("p"), schema::OperatorRole::ReadOnly),
                 db::DbError);

    auto ana = connectionOf(QStringLiteral("ana"), QStringLiteral("ana-123"), schema::OperatorRole::ReadWrite);
    // CURRENT_ROLE confirms that the role requested by connectionOf was granted.
    EXPECT_EQ(rows(*ana, QStringLiteral("select CURRENT_ROLE from RDB$DATABASE")), QStringList{QStringLiteral("KORVANE_OPERADOR")});
    // GEN_ID both needs the right to use the generator and advances it; a positive result gives
    // sign 1.
    EXPECT_EQ(rows(*ana, QStringLiteral("select sign(GEN_ID(GEN_WPROX_TCANDIDATO, 1)) from RDB$DATABASE")),
              QStringList{QStringLiteral("1")});  // the counters
    // The six writes are expected to leave five log rows for candidate 900; the TFUNCAO insert has
    // no candidate, so it adds none here.
    execute(*ana, QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (900, 'TESTE')"));
    execute(*ana, QStringLiteral("update TCANDIDATO set SCIDADE = 'PELOTAS' where DWCANDIDATO = 900"));
    execute(*ana, QStringLiteral("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (900, 'RECEPCIONISTA')"));
    execute(*ana, QStringLiteral("insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (900, 900)"));
    // The link row is deleted before its candidate, the same order the expected log records.
    execute(*ana, QStringLiteral("delete from TCANDIDATOFUNCAO where DWCANDIDATO = 900"));
    execute(*ana, QStringLiteral("delete from TCANDIDATO where DWCANDIDATO = 900"));
    // Ordering by DWLOG lists the log rows in the order the changes were made.
    EXPECT_EQ(rows(*ana, QStringLiteral("select SOPERADOR, STABELA, SOPERACAO from TLOGALTERACAO where DWCANDIDATO = 900 order by DWLOG")),
              (QStringList{QStringLiteral("ANA|TCANDIDATO|I"), QStringLiteral("ANA|TCANDIDATO|U"), QStringLiteral("ANA|TCANDIDATOFUNCAO|I"),
                           QStringLiteral("ANA|TCANDIDATOFUNCAO|D"), QStringLiteral("ANA|TCANDIDATO|D")}));
    // "no permission": SQLSTATE 28000.
    EXPECT_EQ(refusal(*ana, QStringLiteral("delete from TLOGALTERACAO")), QStringLiteral("28000"));
    // Altering existing log rows is refused, just as deleting and inserting them are.
    EXPECT_EQ(refusal(*ana, QStringLiteral("update TLOGALTERACAO set SOPERADOR = 'BIA'")), QStringLiteral("28000"));
    EXPECT_EQ(refusal(*ana, QStringLiteral("insert into TLOGALTERACAO (DWLOG, DTMOMENTO, SOPERADOR, STABELA, SOPERACAO) "
                                           "values (-1, LOCALTIMESTAMP, 'X', 'X', 'I')")),
              QStringLiteral("28000"));

    // Bia was added as "Bia" but logs in here as "BIA", so user names match regardless of case.
    auto bia = connectionOf(QStringLiteral("BIA"), QStringLiteral("bia'456"), schema::OperatorRole::ReadOnly);
    // count(*) always returns one row, so a non-empty result only shows that the select was
    // allowed.
    EXPECT_FALSE(rows(*bia, QStringLiteral("select count(*) from TCANDIDATO")).isEmpty());
    EXPECT_FALSE(rows(*bia, QStringLiteral("select count(*) from TLOGALTERACAO")).isEmpty());
    for (const char* write : {"insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (9999, 'X')", "update TCANDIDATO set SNOME = 'X'",
                              "delete from TVAGACANDIDATO", "delete from TLOGALTERACAO"})
        EXPECT_EQ(refusal(*bia, QString::fromLatin1(write)), QStringLiteral("28000")) << write;
    // Asking for the other role gives no more than the one granted.
    auto biaAsWriter = connectionOf(QStringLiteral("BIA"), QStringLiteral("bia'456"), schema::OperatorRole::ReadWrite);
    // Bia asks here for the read-write role that was never granted to her.
    EXPECT_EQ(refusal(*biaAsWriter, QStringLiteral("update TCANDIDATO set SNOME = 'X'")), QStringLiteral("28000"));
}

// The server's own tool, with the read-only operator's login, is refused every write too.
TEST_F(OperatorsTest, TheReadOnlyOperatorCannotWriteThroughIsqlEither)
{
    auto administrator = operatorConnection();
    schema::addOperator(*administrator, QStringLiteral("bia"), QStringLiteral("bia-456"), schema::OperatorRole::ReadOnly);
    administrator->close();
    QProcess isql;
    // The server's own client runs with Bia's login and the read-only role against the same
    // database name.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("BIA"), QStringLiteral("-password"), QStringLiteral("bia-456"),
                                           QStringLiteral("-role"), QStringLiteral("KORVANE_CONSULTA"), QStringLiteral("-q"), name});
    ASSERT_TRUE(isql.waitForStarted());
    // The script tries a read, a write and a commit; closing stdin afterwards lets isql end on
    // quit.
    isql.write("select count(*) from TFUNCAO;\ninsert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (9999, 'X');\ncommit;\nquit;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    // Both streams are searched because the refusal text may appear on either one.
    const QString output = QString::fromUtf8(isql.readAllStandardOutput() + isql.readAllStandardError());
    EXPECT_TRUE(output.contains(QStringLiteral("no permission for INSERT access to TABLE TFUNCAO"))) << output.toStdString();
    auto check = operatorConnection();
    // A separate connection confirms that the refused insert left no row, even though the script
    // ran commit.
    EXPECT_EQ(rows(*check, QStringLiteral("select count(*) from TFUNCAO where WFUNCAO = 9999")), QStringList{QStringLiteral("0")});
}

// A removed operator can no longer log in; a changed role takes effect at his next login.
TEST_F(OperatorsTest, ARemovedOperatorCanNoLongerLogInAndAChangedRoleCountsAtTheNextLogin)
{
    auto administrator = operatorConnection();
    schema::addOperator(*administrator, QStringLiteral("caio"), QStringLiteral("caio-789"), schema::OperatorRole::ReadOnly);
    // The role is changed before caio's first login, so he logs in with the new one.
    schema::setOperatorRole(*administrator, QStringLiteral("caio"), schema::OperatorRole::ReadWrite);
    auto caio = connectionOf(QStringLiteral("caio"), QStringLiteral("caio-789"), schema::OperatorRole::ReadWrite);
    // With where 1 = 0 no row changes, yet the update still needs write permission, so an empty
    // refusal proves the right was granted.
    EXPECT_EQ(refusal(*caio, QStringLiteral("update TFUNCAO set SDESCRFUNCAO = SDESCRFUNCAO where 1 = 0")), QString());
    // After closing, reopening with the same settings must fail once the user is removed.
    caio->close();
    schema::removeOperator(*administrator, QStringLiteral("caio"));
    // caio was the only operator in this fixture's fresh database, so the list must now be empty.
    EXPECT_TRUE(schema::listOperators(*administrator).isEmpty());
    try {
        caio->open();
        FAIL() << "a removed operator logged in";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("28000")) << e.message().toStdString();
    }
}

// The administrator's tool: the password of a new operator comes from the standard input, never
// from the command line; the list shows each operator's role.
TEST_F(OperatorsTest, TheToolAddsListsChangesAndRemovesOperators)
{
    // This runs the operators tool with the database name first, then the arguments, feeding
    // `input` on stdin and the server password through the environment. It expects exit code 0 and
    // returns stdout.
    const auto tool = [this](const QStringList& arguments, const QByteArray& input = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_DB_PASSWORD"), password);
        p.setProcessEnvironment(env);
        // The macro supplies the path of the tool that is started.
        p.start(QStringLiteral(KORVANE_OPERATORS_TOOL), QStringList{name} + arguments);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The new operator's password goes in on stdin as a line of its own.
    tool({QStringLiteral("add"), QStringLiteral("dora"), QStringLiteral("read-only")}, "dora-1\n");
    // Each operator is listed as an upper-cased name, a tab and the role word, on a line of its
    // own.
    EXPECT_EQ(tool({QStringLiteral("list")}), QStringLiteral("DORA\tread-only\n"));
    auto dora = connectionOf(QStringLiteral("dora"), QStringLiteral("dora-1"), schema::OperatorRole::ReadOnly);
    EXPECT_EQ(rows(*dora, QStringLiteral("select CURRENT_ROLE from RDB$DATABASE")), QStringList{QStringLiteral("KORVANE_CONSULTA")});
    dora->close();
    tool({QStringLiteral("role"), QStringLiteral("dora"), QStringLiteral("read-write")});
    EXPECT_EQ(tool({QStringLiteral("list")}), QStringLiteral("DORA\tread-write\n"));
    tool({QStringLiteral("remove"), QStringLiteral("dora")});
    // After the removal, the list prints nothing.
    EXPECT_EQ(tool({QStringLiteral("list")}), QString());
}

// The program's data module logs an operator in with the role he holds, and says why it cannot.
TEST_F(OperatorsTest, TheDataModuleLogsOperatorsInWithTheirRole)
{
    auto administrator = operatorConnection();
    schema::addOperator(*administrator, QStringLiteral("ana"), QStringLiteral("ana-123"), schema::OperatorRole::ReadWrite);
    schema::addOperator(*administrator, QStringLiteral("bia"), QStringLiteral("bia-456"), schema::OperatorRole::ReadOnly);
    // EVA can log in to the server but holds neither program role.
    execute(*administrator, QStringLiteral("CREATE USER EVA PASSWORD 'eva-000'"));  // a server user who is no operator
    administrator->close();

    QTemporaryDir programFolder;
    const QString appDir = programFolder.path() + QLatin1Char('/');
    writeProgramIni(appDir, name);
    DataModule desk(appDir, nullptr);
    EXPECT_TRUE(desk.isServerDatabase());
    // A server database makes the module require a login before it is used.
    EXPECT_TRUE(desk.needsLogin());
    using Login = DataModule::Login;
    EXPECT_EQ(desk.logIn(QStringLiteral("ana"), QStringLiteral("wrong")), Login::Refused);
    EXPECT_EQ(desk.logIn(QStringLiteral("eva"), QStringLiteral("eva-000")), Login::NoRole);
    // A login without a role leaves the module's connection closed.
    EXPECT_FALSE(desk.connection.isOpen());
    EXPECT_EQ(desk.logIn(QStringLiteral("bia"), QStringLiteral("bia-456")), Login::ReadOnly);
    EXPECT_TRUE(desk.isReadOnly());
    // Logging in again on the same module switches it from Bia's read-only role to Ana's
    // read-write role.
    EXPECT_EQ(desk.logIn(QStringLiteral("ana"), QStringLiteral("ana-123")), Login::ReadWrite);
    EXPECT_FALSE(desk.isReadOnly());
    // Logged in, the desk works: a number from the counters, a row written and logged as Ana's.
    const int key = desk.nextCounter(QStringLiteral("TEMPRESA"));
    auto query = desk.newQuery();
    query->setSql(QStringLiteral("insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (%1, 'LOJA')").arg(key));
    query->execSql();
    desk.transaction.commit();
    auto check = operatorConnection();
    // A separate connection reads the log, which records the desk's write as ANA's.
    EXPECT_EQ(rows(*check, QStringLiteral("select SOPERADOR from TLOGALTERACAO where STABELA = 'TEMPRESA'")), QStringList{QStringLiteral("ANA")});
}
