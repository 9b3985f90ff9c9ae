/*
 * Holds a database connection with its shared transaction, scratch query and script dataset, and
 * does the work built on them. That work is reading the database path from AP001.INI, logging an
 * operator in under one of two roles, handing out counter numbers, and running update and language
 * scripts. The constructor links the transaction and dataset to the connection and reads the
 * settings, and logIn then opens the connection. Counters come either from sequences or from the
 * single row of TCONTREG. Which one is decided by a check that is cached per attachment and reset
 * by each login and each script.
 */
#include "core/DataModule.h"

#include "core/Localization.h"
#include "core/ProgramFiles.h"
#include "platform/db/DbError.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ini/IniFile.h"
#include "platform/services/MessageService.h"
#include "platform/text/TextDecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

// The destructor sets this back to null only when it points to the instance being destroyed.
DataModule* g_dataModule = nullptr;

namespace {

const QString kDataBase = QStringLiteral("DataBase");

} // namespace

// Used as the password when the environment supplies none.
QString DataModule::defaultPassword() { return QStringLiteral("stonegate"); }

DataModule::DataModule(const QString& appDir, MessageService* messages, const i18n::LanguageManager* languages)
    : transaction(&connection), scratchQuery(&connection, &transaction), m_appDir(appDir),
      m_messages(messages), m_languages(languages), m_counterTransaction(&connection)
{
    transaction.setDefaultAction(db::Transaction::EndAction::Commit);
    // Every desk sees what the others have saved as soon as it reads again, and a record held
    // by another desk's save never freezes this one for long: the wait ends with a lock error.
    // Lost updates are caught by the record windows' check before a row is written over.
    transaction.setIsolation(db::Transaction::Isolation::ReadCommitted);
    transaction.setLockTimeout(kLockWaitSeconds);
    transaction.setCommitWhenLastUserCloses(true);
    scriptDataSet.setObjectName(QStringLiteral("IBDataSet1"));
    scriptDataSet.setConnection(&connection);
    scriptDataSet.setTransaction(&transaction);
    // Scripts carry no parameters of ours; ":name" in them belongs to PSQL bodies.
    scriptDataSet.setParamCheck(false);
    // Read last, so the connection has its path and login before anything tries to open it.
    readConnectionSettings();
}

// Counter queries are cleared first, while the connection they use is still there, and the
// connection is closed last.
void DataModule::releaseDatabase()
{
    m_counterQueries.clear();
    scriptDataSet.close();
    scratchQuery.close();
    connection.close();
}

// Takes the text from the language manager when one was given. Otherwise it comes from the base
// table, which throws for an unknown name.
QString DataModule::text(const char* constant) const
{
    const QString name = QString::fromLatin1(constant);
    return m_languages ? m_languages->constant(name) : ConstantText(name);
}

DataModule::~DataModule()
{
    // The destructor must not throw, so any failure while closing is swallowed.
    if (g_dataModule == this)
        g_dataModule = nullptr;
    try {
        m_counterQueries.clear();
        scriptDataSet.close();
        scratchQuery.close();
        connection.close();
    } catch (...) {
    }
}

void DataModule::readConnectionSettings()
{
    const QString iniPath = m_appDir + QStringLiteral("AP001.INI");
    const QString defaultDatabase = m_appDir + QStringLiteral("ApBanco.gdb");
    ini::IniFile iniFile(iniPath);
    connection.setDatabaseName(iniFile.readString(kDataBase, QStringLiteral("PathDataBase"), defaultDatabase));
    // The path is written back, so the INI always carries the key, even when the default path was
    // used.
    iniFile.writeString(kDataBase, QStringLiteral("PathDataBase"), connection.databaseName());

    // No password is kept in a file: an operator logs in to a server database; the embedded
    // engine checks none. Unattended programs and tools take a login from the environment.
    if (iniFile.valueExists(kDataBase, QStringLiteral("Password")))
        qWarning("AP001.INI: [DataBase] Password is ignored (operators log in; remove the line)");
    const QByteArray user = qgetenv("KORVANE_DB_USER");
    const QByteArray password = qgetenv("KORVANE_DB_PASSWORD");
    // Only a password in the environment counts as an environment login. A user name alone leaves
    // this false.
    m_loginFromEnvironment = !password.isEmpty();
    connection.setUserName(user.isEmpty() ? QStringLiteral("SYSDBA") : QString::fromUtf8(user));
    connection.setPassword(password.isEmpty() ? defaultPassword() : QString::fromUtf8(password));
}

bool DataModule::isServerDatabase() const
{
    // "host:/path", "host/port:/path", "inet://host/path"; not "/path", nor a Windows "C:\path".
    static const QRegularExpression server(QStringLiteral("^(inet\\d?|xnet|wnet)://|^[^/\\\\:]{2,}(/\\w+)?:"));
    return server.match(connection.databaseName()).hasMatch();
}

DataModule::Login DataModule::logIn(const QString& user, const QString& password)
{
    connection.close();
    connection.setUserName(user);
    connection.setPassword(password);
    // The operator role is tried first, so a user granted both roles logs in read-write.
    for (const QString& role : {QStringLiteral("KORVANE_OPERADOR"), QStringLiteral("KORVANE_CONSULTA")}) {
        connection.setRole(role);
        try {
            connection.open();
        } catch (const db::DbError& e) {
            // SQLSTATE 28000 means the user name or password was refused. Any other error passes
            // to the caller.
            if (e.sqlState() == QLatin1String("28000"))
                return Login::Refused;
            throw;
        }
        // In Firebird 3 a role asked for but not granted is silently dropped.
        db::Transaction check(&connection);
        db::Query query(&connection, &check);
        query.setSql(QStringLiteral("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE"));
        query.open();
        const bool granted = query.field(0).asString() == role;
        query.close();
        check.commit();
        if (granted) {
            m_readOnly = role == QLatin1String("KORVANE_CONSULTA");
            // A new attachment may be a different database, so the counter store is checked again
            // on next use.
            m_counterStore = CounterStore::Unknown;
            return m_readOnly ? Login::ReadOnly : Login::ReadWrite;
        }
        connection.close();
    }
    // Neither role was granted. The connection was closed after the last try and is left closed,
    // without a role.
    connection.setRole(QString());
    return Login::NoRole;
}

std::unique_ptr<db::Query> DataModule::newQuery()
{
    // The new query shares the scratch query's connection and transaction, and the caller owns it.
    return std::make_unique<db::Query>(scratchQuery.connection(), scratchQuery.transaction());
}

// Returns the first of count consecutive numbers reserved for the caller. The name is joined into
// the SQL, so it must look like a plain identifier.
int DataModule::nextCounter(const QString& name, int count)
{
    if (count < 1)
        throw db::DbError(QStringLiteral("Invalid number of counter values %1").arg(count));
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        throw db::DbError(QStringLiteral("Invalid counter name '%1'").arg(name));
    return countersAreSequences() ? nextFromSequence(name, count) : nextFromCounterRow(name, count);
}

bool DataModule::countersAreSequences()
{
    db::Connection* connection = scratchQuery.connection();
    // The cached answer is used only while the same attachment is still open.
    if (m_counterStore != CounterStore::Unknown && connection->isOpen() &&
        m_counterStoreAttachment == connection->generation())
        return m_counterStore == CounterStore::Sequences;
    db::Transaction transaction(connection);
    db::Query query(connection, &transaction);
    // A view named TCONTREG means the counters have been turned into sequences.
    query.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TCONTREG' "
                                "AND RDB$VIEW_BLR IS NOT NULL"));
    query.open();
    const bool sequences = query.field(0).asInteger() > 0;
    query.close();
    transaction.commit();
    m_counterStore = sequences ? CounterStore::Sequences : CounterStore::Row;
    m_counterStoreAttachment = connection->generation();
    return sequences;
}

// GEN_ID adds count and returns the new value. With the sequence at 10 and count 3, it returns 13,
// the method returns 11, and the caller owns 11, 12 and 13.
int DataModule::nextFromSequence(const QString& name, int count)
{
    // GEN_ID moves the sequence atomically and outside every transaction: two operators never
    // get the same number, and a rollback leaves a gap, as a counter committed at once does.
    // The transaction is committed all the same, which writes the sequence's page to disk.
    std::unique_ptr<db::Query>& slot = m_counterQueries[name];
    if (!slot) {
        slot = std::make_unique<db::Query>(scratchQuery.connection(), &m_counterTransaction);
        slot->setSql(QStringLiteral("SELECT GEN_ID(GEN_WPROX_") + name + QStringLiteral(", CAST(:N AS INTEGER)) FROM RDB$DATABASE"));
    }
    db::Query& query = *slot;
    qlonglong last = 0;
    try {
        query.paramByName(QStringLiteral("N")).setAsInteger(count);
        query.open();
        last = query.field(0).asLargeInt();
        query.close();
        m_counterTransaction.commit();
    } catch (...) {
        query.close();
        if (m_counterTransaction.isActive())
            m_counterTransaction.rollback();
        // Dropping the cached query means the next call builds it again instead of reusing one in
        // an unknown state.
        m_counterQueries.erase(name);
        throw;
    }
    // The sequence is 64-bit but keys are int, so a value past INT_MAX is refused rather than cut
    // short.
    if (last > std::numeric_limits<int>::max())
        throw db::DbError(QStringLiteral("Counter %1 passed the largest key (%2)").arg(name).arg(last));
    return int(last - count + 1);
}

// With WPROX_ at 10 and count 3, it stores 13 and returns 11. An empty TCONTREG returns 1 and
// writes nothing.
int DataModule::nextFromCounterRow(const QString& name, int count)
{
    db::Transaction transaction(scratchQuery.connection());
    db::Query query(scratchQuery.connection(), &transaction);
    try {
        query.setSql(QStringLiteral("SELECT WPROX_") + name + QStringLiteral(" FROM TCONTREG"));
        query.open();
        if (query.eof()) {
            query.close();
            transaction.rollback();
            return 1;
        }
        const int next = query.field(0).asInteger() + 1;
        query.close();
        query.setSql(QStringLiteral("UPDATE TCONTREG SET  WPROX_") + name + QStringLiteral(" = ") + QString::number(next + count - 1));
        query.prepare();
        query.execSql();
        query.close();
        transaction.commit();
        return next;
    } catch (...) {
        query.close();
        if (transaction.isActive())
            transaction.rollback();
        throw;
    }
}

// Commands end with '@'. Each command runs on its own, and text after the last '@' is not run.
void DataModule::runScript(const QString& script)
{
    m_counterStore = CounterStore::Unknown;  // a script may turn the counter table into sequences
    int errors = 0;
    try {
        qsizetype start = 0;
        for (qsizetype i = 0; i < script.size(); ++i) {
            if (script[i] != QLatin1Char('@'))
                continue;
            const QString command = script.mid(start, i - start);
            start = i + 1;
            try {
                scriptDataSet.close();
                scriptDataSet.setSelectSql(command);
                scriptDataSet.open();
                // Committing after each command keeps earlier commands applied when a later one
                // fails.
                if (transaction.isActive())
                    transaction.commit();
            } catch (const std::exception& e) {
                ++errors;
                const QString message = dynamic_cast<const db::DbError*>(&e)
                                            ? static_cast<const db::DbError&>(e).message()
                                            : QString::fromUtf8(e.what());
                // A failed command is written with its error to the log file, and the rest of the
                // script still runs.
                AppendLogLine(QStringLiteral("Korvane_updateBD.log"), command + QStringLiteral(" -> ") + message);
            }
        }
        // One message at the end gives the number of failed commands.
        if (errors != 0 && m_messages)
            m_messages->showMessage(QString::number(errors) + QLatin1Char(' ') + text("ERRATUALIBD"));
    } catch (...) {
        // Any failure outside a single command shows the error text without a count.
        if (m_messages)
            m_messages->showMessage(text("ERRATUALIBD"));
    }
}

bool DataModule::loadScriptFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The file is decoded as UTF-8 or Latin-1 and split into lines; callers join them again with
    // '\n'.
    scriptLines = text::splitLines(text::decodeUtf8OrLatin1(f.readAll()));
    return true;
}

void DataModule::runUpdateScripts()
{
    ini::IniFile list(m_appDir + QStringLiteral("KorvaneConvBD.INI"));
    // Reads ArqConv1, ArqConv2 and so on, stopping at the first empty key. A listed file that does
    // not exist keeps its key.
    for (int n = 1;; ++n) {
        const QString key = QStringLiteral("ArqConv") + QString::number(n);
        const QString fileName = list.readString(QStringLiteral("Database"), key, QString());
        if (fileName.isEmpty())
            break;
        const QString path = m_appDir + fileName;
        if (!QFileInfo::exists(path))
            continue;
        if (!loadScriptFile(path))
            continue; // a file that cannot be read keeps its key for the next time
        runScript(scriptLines.join(QLatin1Char('\n')));
        try {
            // Blanking the key after the run stops the script from running again at the next
            // start.
            list.writeString(QStringLiteral("Database"), key, QString());
        } catch (const std::exception&) {
            // The list cannot be written: the script runs again next time, as before this run.
        }
    }
    // This message is shown after the loop even when no file ran or some commands failed.
    if (m_messages)
        m_messages->showMessage(text("MSGSCRPTSUC"));
}

void DataModule::runLanguageScript(int languageId)
{
    const QString path =
        m_appDir + (languageId == 1046 ? QStringLiteral("KorvaneBD_PTB.lng") : QStringLiteral("KorvaneBD_EN.lng"));
    if (!QFileInfo::exists(path) || !loadScriptFile(path))
        return;
    runScript(scriptLines.join(QLatin1Char('\n')));
}
