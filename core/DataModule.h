#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class MessageService;

/// The data module: the one database connection and its default transaction, scratch queries,
/// record counters and the runner of '@'-separated SQL scripts. Created before any window and
/// destroyed last; the connection opens on first use.
namespace i18n {
class LanguageManager;
}

class DataModule final {
public:
    /// `appDir` is the program's folder (ending with a separator): AP001.INI, the update-script
    /// list and the language database scripts live there.
    /// `languages`: where its messages take their texts (the program's manager when none).
    DataModule(const QString& appDir, MessageService* messages, const i18n::LanguageManager* languages = nullptr);
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    /// How long the default transaction waits for a record another desk holds.
    static constexpr int kLockWaitSeconds = 10;

    // Components, in the order the data module declares them.
    db::Connection connection;
    db::Transaction transaction;
    db::Query scratchQuery;
    QStringList scriptLines;  // the buffer into which script files are loaded
    db::DataSet scriptDataSet;

    /// A query on the connection and the default transaction, without SQL. The caller owns it.
    std::unique_ptr<db::Query> newQuery();
    /// Hands out the next number of counter `name` (column WPROX_ + name of TCONTREG) in a
    /// transaction of its own, committed at once. Errors reach the caller. With `count` > 1 the
    /// numbers from the result to result + count - 1 are all handed out at once. On a database
    /// whose counters are sequences (TCONTREG a view of them) the number comes from the sequence
    /// GEN_WPROX_ + name, at a cost that does not grow with the numbers handed out; on one not
    /// yet updated, from the row of TCONTREG.
    int nextCounter(const QString& name, int count = 1);
    /// Runs the statements of a script, each ended by '@'; failures are counted and logged.
    void runScript(const QString& script);
    /// Runs the scripts listed in KorvaneConvBD.INI that have not run yet.
    void runUpdateScripts();
    /// Runs the database script of a language (KorvaneBD_PTB.lng for 1046, else KorvaneBD_EN.lng).
    void runLanguageScript(int languageId);

    const QString& appDir() const { return m_appDir; }

    /// The administrator's password of the embedded engine, which checks none, and of a server
    /// when KORVANE_DB_PASSWORD does not give one.
    static QString defaultPassword();

    /// Whether the database is reached through a Firebird server ("host:/path"): each operator
    /// then logs in as a user of the server.
    bool isServerDatabase() const;
    /// Whether the operator must log in before the database is used: a server database, without
    /// a login given by the environment (KORVANE_DB_USER and KORVANE_DB_PASSWORD, for unattended
    /// programs and tools).
    bool needsLogin() const { return isServerDatabase() && !m_loginFromEnvironment; }

    enum class Login { ReadWrite, ReadOnly, Refused, NoRole };
    /// Attaches as the operator, with the program's role he holds (the read-write one is asked
    /// for first). Refused: the server does not know that name and password; NoRole: the
    /// operator holds neither of the program's roles (nothing stays attached). Other failures
    /// (the server out of reach) throw db::DbError.
    Login logIn(const QString& user, const QString& password);
    /// Lets the database go: every statement and transaction of the module closed and the
    /// connection closed (it opens again on its next use). For work that needs the file to
    /// itself, such as putting a backup in its place.
    void releaseDatabase();
    /// Whether the operator logged in may only read.
    bool isReadOnly() const { return m_readOnly; }

private:
    void readConnectionSettings();
    bool loadScriptFile(const QString& path);
    bool countersAreSequences();
    int nextFromSequence(const QString& name, int count);
    int nextFromCounterRow(const QString& name, int count);

    QString m_appDir;
    MessageService* m_messages;
    bool m_loginFromEnvironment = false;
    bool m_readOnly = false;
    const i18n::LanguageManager* m_languages;
    QString text(const char* constant) const;

    // Counter allocation: its own transaction, and one prepared statement per counter.
    enum class CounterStore { Unknown, Row, Sequences };
    CounterStore m_counterStore = CounterStore::Unknown;
    quint64 m_counterStoreAttachment = 0;
    db::Transaction m_counterTransaction;
    std::map<QString, std::unique_ptr<db::Query>> m_counterQueries;
};

/// The program's data module, set by start-up.
extern DataModule* g_dataModule;
