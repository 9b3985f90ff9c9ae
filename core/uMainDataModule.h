#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QStringList>

#include <memory>

class MessageService;

/// The data module: the one database connection and its default transaction, scratch queries,
/// record counters and the runner of '@'-separated SQL scripts. Created before any window and
/// destroyed last; the connection opens on first use.
namespace i18n {
class LanguageManager;
}

class TDmAP001 final {
public:
    /// `appDir` is the program's folder (ending with a separator): AP001.INI, the update-script
    /// list and the language database scripts live there.
    /// `languages`: where its messages take their texts (the program's manager when none).
    TDmAP001(const QString& appDir, MessageService* messages, const i18n::LanguageManager* languages = nullptr);
    ~TDmAP001();
    TDmAP001(const TDmAP001&) = delete;
    TDmAP001& operator=(const TDmAP001&) = delete;

    // Components, in the order the data module declares them.
    db::Connection DtbAP001;
    db::Transaction IBTransactionAP001;
    db::Query QryTemp;
    QStringList IBSQL1;  // the buffer into which script files are loaded
    db::DataSet IBDataSet1;

    /// A query on the connection and the default transaction, without SQL. The caller owns it.
    std::unique_ptr<db::Query> NewQuery();
    /// Hands out the next number of counter `name` (column WPROX_ + name of TCONTREG) in a
    /// transaction of its own, committed at once. Errors reach the caller. With `count` > 1 the
    /// numbers from the result to result + count - 1 are all handed out at once.
    int NextCounter(const QString& name, int count = 1);
    /// Runs the statements of a script, each ended by '@'; failures are counted and logged.
    void RunScript(const QString& script);
    /// Runs the scripts listed in KorvaneConvBD.INI that have not run yet.
    void RunUpdateScripts();
    /// Runs the database script of a language (KorvaneBD_PTB.lng for 1046, else KorvaneBD_EN.lng).
    void RunLanguageScript(int languageId);

    const QString& appDir() const { return m_appDir; }

    /// The password used when [DataBase] Password and KORVANE_DB_PASSWORD are both absent.
    static QString defaultPassword();

private:
    void DataModuleCreate();
    bool loadScriptFile(const QString& path);

    QString m_appDir;
    MessageService* m_messages;
    const i18n::LanguageManager* m_languages;
    QString text(const char* constant) const;
};

/// The program's data module, set by start-up.
extern TDmAP001* DmAP001;
