#pragma once

// The CV messages of the agency's web form and their import into the candidate tables.
//
// A CV data text is a list of '#'-separated lines: header lines (A0..F0) name the columns of a
// target table, data lines (A1..F1) carry the values. The import updates the rows already there
// and inserts the others, with keys from the counter table, and writes every statement and every
// failure to the message's log; it never shows anything.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/FieldType.h"
#include "platform/db/Transaction.h"

class DataModule;
namespace db {
class Query;
}

/// What the imports of one run share: the transaction each CV is stored in (one CV, one
/// transaction, committed once at its end), the statements prepared so far (each text is
/// prepared once and then only bound), the columns of the target tables (read once from the
/// database's description of a prepared statement) and the counter numbers taken ahead.
class ImportSession final {
public:
    explicit ImportSession(DataModule& dataModule);
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    DataModule& dataModule() { return m_dm; }
    db::Transaction& transaction() { return m_transaction; }

    /// The statement with this text, prepared on first use; closed and ready to be bound.
    db::Query& statement(const QStringList& sql);
    /// The columns of a table and their types, as the database describes them.
    const std::vector<std::pair<QString, db::FieldType>>& columnsOf(const QString& table);
    /// The next number of a counter. When the numbers taken before are used up, at least
    /// `wanted` more are taken at once, so a CV takes each counter at most once. A number is
    /// never handed out twice; numbers not used when the session ends are gaps.
    int nextNumber(const QString& counter, int wanted);

    /// Ends the CV: commits its work (rolls it back in a dry run).
    void finish();
    /// Ends the CV without storing anything. After a failure of the database itself the
    /// prepared statements are dropped as well: they belong to a connection that is gone.
    void abandon(bool databaseFailed);
    /// Drops the prepared statements (for a connection that was opened again).
    void forgetStatements();
    /// Checks CV texts without storing them: every CV is rolled back instead of committed.
    void setDryRun(bool on) { m_dryRun = on; }

private:
    struct Numbers {
        int next = 0;
        int last = -1;
        int block = 0;  // the size of the next allocation
    };
    DataModule& m_dm;
    db::Transaction m_transaction;
    std::map<QString, std::unique_ptr<db::Query>> m_statements;
    std::map<QString, std::vector<std::pair<QString, db::FieldType>>> m_columns;
    std::map<QString, Numbers> m_numbers;
    bool m_dryRun = false;
};

/// One column of the current header: its name as sent, its type class and whether it exists in
/// the target table (and so takes part in the statements).
struct HeaderColumn {
    QString Nome;
    quint8 Tipo = 0;  // 0 other, 1 integer, 2 real, 3 text, 4 date
    bool Usado = false;
};

/// The header's columns; one more entry than a header may use.
using HeaderColumns = std::array<HeaderColumn, 51>;

/// The log of one message: every statement run (with its values) and every failure.
class ImportLog final {
public:
    QStringList Linhas;
    /// Appends the log to "KRVLinkDB.txt" in the current folder: each line ended by CR LF, then
    /// an empty line. Failures to write are ignored.
    void GravaArquivo() const;
};

/// One received CV message.
class CvMessage final {
public:
    using Clock = std::function<QDateTime()>;
    /// Without a session the message keeps one of its own.
    explicit CvMessage(DataModule& dataModule, Clock clock = {}, ImportSession* session = nullptr);
    ~CvMessage();
    CvMessage(const CvMessage&) = delete;
    CvMessage& operator=(const CvMessage&) = delete;

    QString IdMensagem;
    QStringList Linhas;
    ImportLog Log;

    /// Stores the CV data text in the database, in one transaction committed at its end. True
    /// when the whole text was walked, whatever failed on single lines (those are logged); false,
    /// with nothing stored, when the walk stopped (error 002): the text has no data line, or the
    /// database itself failed.
    bool AtualizaBD();
    /// The last AtualizaBD stopped because the database itself failed (connection lost,
    /// read-only, disk full, lock conflict): the CV must be imported again later, not kept.
    bool databaseFailed() const { return m_databaseFailed; }
    /// Adds a line to the log: the time, then the text. A note is no failure.
    void logNote(const QString& text);

    /// A failure of the last AtualizaBD and the line it happened on (empty outside a line).
    struct Refusal {
        QString line;
        QString reason;  // as logged: the time, then the error text
    };
    /// Every failure of the last AtualizaBD: the CV was stored whole only when there is none.
    const QList<Refusal>& refusals() const { return m_refusals; }

    void VerificaCamposExistem(const QString& table, HeaderColumns& columns);
    /// True when `table` has a row whose column1 is value1 (and column2 is value2 when given).
    bool ExisteRegistro(const QString& table, const QString& column1, const QString& value1,
                        const QString& column2 = QString(), const QString& value2 = QString());
    /// `column` of the first row of `table` matching `condition`; "0" when none; empty on error.
    QString BuscaValor(const QString& table, const QString& column, const QString& condition);
    /// Adds a course (only TCURSOS is handled) with the next TCURSOS number.
    bool IncluiRegistro(const QString& table, const QString& column, const QString& value);

    /// Whether a failure is one of the database itself rather than of the data of one line.
    static bool isDatabaseFailure(const std::exception& e);
    /// The text's lines whatever their ends: a line that holds CR or LF is split there.
    static QStringList textLines(const QStringList& lines);
    /// Whether a text is a CV data text: one of its lines has a header or data code.
    static bool isCvText(const QStringList& lines);

private:
    void logError(const QString& text);
    void rethrowDatabaseFailure(const std::exception& e);
    void walk(const QStringList& lines);
    void handleHeader(const QString& code, const QString& line);
    void handleDataLine(const QString& code, const QString& line);
    /// Records the day the candidate's CV came (the consent's date when none was recorded).
    void noteReceipt(const QString& keyColumn, const QString& keyValue);
    bool isRealColumn(const QString& name) const;
    QString categoryNumber(const QString& letters) const;
    QVariant parameterValue(const HeaderColumn& column, const QString& field) const;
    /// `column` of the first row of `table` whose `keyColumn` is `value` (bound, never written
    /// into the statement); "0" when none; empty on error.
    QString BuscaValor(const QString& table, const QString& column, const QString& keyColumn, const QString& value);
    /// A key looked up by BuscaValor, kept until the cache is cleared (a failed look-up is asked again).
    QString cachedKey(std::map<QString, QString>& cache, const QString& table, const QString& keyField,
                      const QString& field, const QString& value);
    QString candidateKey(const QString& cpf);
    QString courseKey(const QString& name);
    int nextNumber(const QString& counter);
    db::Query& lookup(const QStringList& sql);

    DataModule& m_dm;
    Clock m_clock;
    std::unique_ptr<ImportSession> m_ownSession;
    ImportSession& m_session;
    QString m_table;
    HeaderColumns m_columns;
    QStringList m_realColumns;  // the target table's columns, as the database names them
    std::map<QString, int> m_linesLeft;  // data lines not yet walked that may take a number, by counter
    // Keys found in this CV: candidates by CPF, courses by name. The CV's transaction sees no
    // other connection's work after it starts, so a key only changes through the CV's own lines:
    // a candidate line drops the candidates' keys, a course added drops the courses'. A failed
    // look-up is not kept (it is logged again when asked again, as before).
    std::map<QString, QString> m_candidateKeys;
    std::map<QString, QString> m_courseKeys;
    bool m_databaseFailed = false;
    QString m_currentLine;  // the line being walked, for the refusals
    QList<Refusal> m_refusals;
};

/// The messages of one scan; owns them. Its import session lasts as long as the list.
class CvMessageList final {
public:
    explicit CvMessageList(DataModule& dataModule, CvMessage::Clock clock = {});
    CvMessage* Novo();
    void Limpa();
    int Quantidade() const { return int(m_items.size()); }
    CvMessage* Item(int index) const { return m_items.at(size_t(index)).get(); }
    ImportSession& session() { return *m_session; }

private:
    DataModule& m_dm;
    CvMessage::Clock m_clock;
    std::unique_ptr<ImportSession> m_session;
    std::vector<std::unique_ptr<CvMessage>> m_items;
};
