#pragma once

// Everything the program holds about one candidate: his rows in every table, the files they
// point to, the documents merged for him, the mail link's kept copies and import logs that name
// him. What the "Dados do titular" window shows, the export hands over and the erasure removes.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
class Query;
class Transaction;
}

namespace persondata {

/// The statements of one transaction, each prepared once and run again: reading everything of a
/// person takes a dozen statements, and an erasure of thousands reads each person with the same.
class Statements final {
public:
    Statements(db::Connection& connection, db::Transaction& transaction);
    ~Statements();
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    /// The statement of that text, prepared on first use. Its caller closes it after reading.
    db::Query& get(const QString& sql);
    db::Query& get(const char* sql) { return get(QString::fromUtf8(sql)); }
    db::Connection& connection() const { return m_connection; }
    db::Transaction& transaction() const { return m_transaction; }

private:
    db::Connection& m_connection;
    db::Transaction& m_transaction;
    std::map<QString, std::unique_ptr<db::Query>> m_queries;
};

/// Where the program keeps files outside the database that may name a person.
struct Places {
    QStringList keptMessageFolders;  // the mail link's kept messages (and their "reimportados")
    QStringList importLogs;          // "KRVLinkDB.txt" files: the import's statements, with values

    /// The program's places: the kept messages beside the program, the logs in the current
    /// folder and beside the program.
    static Places ofProgram(const QString& appDir);
};

/// One value as the operator sees it: the field's label and its text (codes shown as words).
struct Value {
    QString label;
    QVariant value;
    bool word = false;  // a code shown as the word the windows show ("Feminino"), not the person's own text
};
using Row = QList<Value>;

/// A part of the person's data: the candidate's own row, his schooling, jobs, ...
struct Section {
    QString key;    // the JSON member: "dados_pessoais", "escolaridade", ...
    QString title;  // as the candidate window names it: "Dados Pessoais", "Formação Escolar", ...
    QList<Row> rows;
};

struct PersonFile {
    enum class Kind { Cv, Photo, MergedDocument, KeptMessage };
    Kind kind = Kind::Cv;
    QString path;
    bool exists = false;
    /// Why an erasure leaves the file: another candidate's row points to it or names the same
    /// CPF. Empty when the file goes with the person.
    QString keptBecause;
    /// A merged document: how many other candidates it holds.
    int otherCandidates = 0;
};

/// A block of an import log ("KRVLinkDB.txt"): one message's log, naming the person.
struct LogBlock {
    QString file;
    QStringList lines;
};

struct PersonData {
    int candidate = 0;
    QString name;
    QString cpf;
    QString email;
    QStringList phones;
    QDate consentGiven; // the date the operator recorded
    QDate webReceipt;   // the day the web import last received his CV
    QDate consent;      // the operator's date, else the web import's receipt date
    QDate lastContact;  // the newest of registration, consent, receipt, evaluations, selections
    bool anonymised = false;  // erased before and still so: kept only for his selection entries
    int selectionEntries = 0;
    QList<Section> sections;
    QList<PersonFile> files;
    QList<LogBlock> importLogBlocks;
};

/// The name an anonymised candidate keeps: his row stays only because a selection entry a
/// client was told about refers to it. (KorvaneConv004.sql's procedure knows it too.)
QString anonymousName();

/// The label of a kind of file, as the window and the export name it.
QString fileKindName(PersonFile::Kind kind);

/// The digits of a CPF written in any way ("123.456.789-09", "12345678909", " 123 456 789 09").
QString cpfDigits(const QString& text);
/// The CPF as the candidate window writes it: ###.###.###-##; the text as it stands when it has
/// not eleven digits.
QString formattedCpf(const QString& text);

/// The candidates a text names: a candidate code (digits, at most nine), else a CPF in any format.
/// Empty when none.
std::vector<int> findCandidates(db::Connection& connection, db::Transaction& transaction, const QString& codeOrCpf);

/// Whether the database has the tables of consent and erasures (updated by KorvaneConv004.sql).
bool hasPersonDataTables(db::Connection& connection, db::Transaction& transaction);
bool hasPersonDataTables(Statements& statements);

class FileIndex;

/// The candidates with this CPF: as the program writes it (an index look-up), and with
/// `anyWriting` in any other way too when none was found so.
std::vector<int> candidatesWithCpf(Statements& statements, const QString& cpf, bool anyWriting);

/// How long a person's work waits for a row another desk holds, as a desk's own transaction does.
inline constexpr int kLockWaitSeconds = 10;

/// Runs `work` in a read-committed transaction of its own: committed at its end, rolled back when
/// `work` throws (and the exception passed on).
void inOwnTransaction(db::Connection& connection, const std::function<void(db::Transaction&)>& work);

/// Reads everything held about a candidate; none when no candidate has that code.
std::optional<PersonData> collect(Statements& statements, int candidate, FileIndex& files);
std::optional<PersonData> collect(db::Connection& connection, db::Transaction& transaction, int candidate, FileIndex& files);
/// The same, in a transaction of its own.
std::optional<PersonData> collect(db::Connection& connection, int candidate, FileIndex& files);

/// The kept-message files and import-log blocks that name a person, by his CPF or e-mail. Read
/// once and asked many times (an erasure of thousands reads each file once).
class FileIndex final {
public:
    explicit FileIndex(Places places);
    /// Kept-message files naming this CPF (digits), or this e-mail (any case) when they name no
    /// CPF at all; with the other files of the same kept message (its .eml and its note), which
    /// may hold him in an encoded body.
    QStringList keptMessagesOf(const QString& cpf, const QString& email);
    QList<LogBlock> logBlocksOf(const QString& cpf, const QString& email);
    const Places& places() const { return m_places; }
    /// Reads the files again on the next question (a long run sees messages kept meanwhile).
    void reload() { m_loaded = false; m_kept.clear(); m_blocks.clear(); }

private:
    void load();
    struct KeptFile {
        QString path;
        QStringList cpfs;    // digits
        QStringList emails;  // lower case
    };
    struct Block {
        LogBlock block;
        QStringList cpfs;
        QStringList emails;
    };
    Places m_places;
    bool m_loaded = false;
    std::vector<KeptFile> m_kept;
    std::vector<Block> m_blocks;
};

/// The CPFs (digits) and e-mail addresses (lower case) written in a text.
void findIdentifiers(const QString& text, QStringList* cpfs, QStringList* emails);

} // namespace persondata
