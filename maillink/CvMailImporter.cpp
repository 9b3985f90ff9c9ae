/*
 * Imports CV texts into the database. Each line's first field is a code: a header line (A0–F0)
 * picks a table and names columns, which are checked against the table's real columns; a data line
 * (A1–F1) becomes an UPDATE when its row exists, else an INSERT, with all values bound as
 * parameters. ImportSession holds what CVs share: one transaction, prepared statements keyed by
 * their text, each table's column list and blocks of counter numbers. CvMessageList gives all its
 * messages one session. A failure of a line is logged and the walk goes on; a failure of the
 * database ends the CV, rolls it back and drops the prepared statements.
 */
#include "maillink/CvMailImporter.h"

#include "core/DataModule.h"
#include "core/TextRoutines.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/text/TextDecoding.h"

#include <QFile>

#include <algorithm>
#include <iterator>

namespace {

// The mark GetToken returns past a line's last field: a header's column list ends at it, and a
// data field equal to it reads as empty.
const QString kEof = QStringLiteral("#EOF#");
// The position plus one is the number stored for the letters, e.g. "A" gives 1, "AB" gives 6 and
// "CDE" gives 19; letters not listed, or in another case, give no number.
const QStringList kCategories{QStringLiteral("A"),   QStringLiteral("B"),   QStringLiteral("C"),   QStringLiteral("D"),
                              QStringLiteral("E"),   QStringLiteral("AB"),  QStringLiteral("AC"),  QStringLiteral("AD"),
                              QStringLiteral("AE"),  QStringLiteral("BC"),  QStringLiteral("BD"),  QStringLiteral("BE"),
                              QStringLiteral("CD"),  QStringLiteral("CE"),  QStringLiteral("ABC"), QStringLiteral("ABD"),
                              QStringLiteral("ACD"), QStringLiteral("BCD"), QStringLiteral("CDE")};
// The size of HeaderColumns: names past the 50th in a header are counted and ignored.
constexpr int kHeaderColumns = 50;

/// A failure of the database itself, found inside a step whose own failures are per line; it
/// ends the whole import.
class DatabaseFailure final : public std::runtime_error {
public:
    // The text is kept as a QString as well, and messageOf returns it rather than what().
    explicit DatabaseFailure(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A DbError's own message comes first, then a DatabaseFailure's, and any other exception's what()
// is read as UTF-8.
QString messageOf(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    if (const auto* f = dynamic_cast<const DatabaseFailure*>(&e))
        return f->message();
    return QString::fromUtf8(e.what());
}

// A1–C1 write candidate rows, D1–E1 course rows and F1 (see isDataCode) job rows, always into the
// table the last header line set.
bool isCandidateLine(const QString& c) { return c == QLatin1String("A1") || c == QLatin1String("B1") || c == QLatin1String("C1"); }
bool isCourseLine(const QString& c) { return c == QLatin1String("D1") || c == QLatin1String("E1"); }

// Any other code gives an empty name, which is how walk and isCvText tell a header line from the
// rest.
QString headerTable(const QString& code)
{
    if (code == QLatin1String("A0") || code == QLatin1String("B0") || code == QLatin1String("C0"))
        return QStringLiteral("TCANDIDATO");
    if (code == QLatin1String("D0") || code == QLatin1String("E0"))
        return QStringLiteral("TCANDIDATOCURSO");
    if (code == QLatin1String("F0"))
        return QStringLiteral("TCANDIDATOEMPREGO");
    return {};
}

// The class stored in HeaderColumn::Tipo: 1 integer, 2 float, 3 text, 4 date or time, 0 anything
// else; parameterValue uses it to pick the value of an empty field.
quint8 typeClass(db::FieldType t)
{
    switch (t) {
    case db::FieldType::String:
    case db::FieldType::Memo:
    case db::FieldType::Blob:
        return 3;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
        return 1;
    case db::FieldType::Float:
        return 2;
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
        return 4;
    default:
        return 0;  // decimals, booleans
    }
}

bool isDataCode(const QString& c) { return isCandidateLine(c) || isCourseLine(c) || c == QLatin1String("F1"); }

/// A key bound as a number when it is one (the look-ups give numbers as text), else as the
/// text, which the server then refuses as the failure of the line.
void bindKey(db::Query& q, const QString& name, const QString& key)
{
    bool ok = false;
    // BuscaValor gives "0" for a missing row, so that key is bound as the number 0; an empty key
    // from a failed look-up is not a number and is bound as an empty string.
    const int number = key.toInt(&ok);
    if (ok)
        q.paramByName(name).setAsInteger(number);
    else
        q.paramByName(name).setAsString(key);
}

bool isWholeNumber(const QString& s)
{
    bool ok = false;
    s.toInt(&ok);
    // "12" and "-3" pass, while " 12" and "+12" fail because of the space and the plus sign, and
    // "AB" fails because it is no number.
    return ok && !s.contains(QLatin1Char(' ')) && !s.contains(QLatin1Char('+'));
}

/// Failures of the database rather than of a line's data, by the server's error code: the
/// connection is gone (or was closed under the import) or the server is shutting down; the
/// database is read-only; the disk failed or is full; another transaction holds the row.
constexpr long kDatabaseFailures[] = {
    335544721, 335544726, 335544727, 335544741, 335544856, 335544528, 335544648, 335544324,  // connection
    335544327, 335544332, 335544485,                                                         // handles of a closed one
    335544375, 335544373, 335544506,                                                         // server unavailable
    335544765, 335544361,                                                                    // read-only
    335544344, 335544737,                                                                    // I/O: disk full or failing
    335544345, 335544336, 335544451, 335544510, 335544424,                                   // locks
};

} // namespace

// ---------------------------------------------------------------- ImportSession

ImportSession::ImportSession(DataModule& dataModule) : m_dm(dataModule), m_transaction(&dataModule.connection)
{
    // Whatever is not committed at the end of a CV is undone: a CV is stored whole or not at all.
    m_transaction.setDefaultAction(db::Transaction::EndAction::Rollback);
}

ImportSession::~ImportSession()
{
    // The statements go first, while the transaction they were made with still exists; the
    // rollback is guarded because an exception leaving a destructor would end the program.
    m_statements.clear();
    try {
        if (m_transaction.isActive())
            m_transaction.rollback();
    } catch (...) {
    }
}

db::Query& ImportSession::statement(const QStringList& sql)
{
    // One prepared Query per distinct text, reused for the whole session. close() leaves it with
    // no open result, so a caller must be done with a statement before it asks for the same text
    // again.
    const QString key = sql.join(QLatin1Char('\n'));
    auto it = m_statements.find(key);
    if (it == m_statements.end()) {
        auto q = std::make_unique<db::Query>(&m_dm.connection, &m_transaction);
        q->setSql(sql);
        it = m_statements.emplace(key, std::move(q)).first;
    }
    it->second->close();
    return *it->second;
}

const std::vector<std::pair<QString, db::FieldType>>& ImportSession::columnsOf(const QString& table)
{
    // Cached per table name for the life of the session.
    auto it = m_columns.find(table);
    if (it != m_columns.end())
        return it->second;
    // Prepared, never run: the description of the statement names the columns without reading
    // a single row of a table that may hold millions.
    db::Query q(&m_dm.connection, &m_transaction);
    q.setSql(QStringLiteral("select * from ") + table);
    q.prepare();
    std::vector<std::pair<QString, db::FieldType>> columns;
    for (int i = 0; i < q.fieldCount(); ++i)
        columns.emplace_back(q.field(i).name(), q.field(i).type());
    return m_columns.emplace(table, std::move(columns)).first->second;
}

int ImportSession::nextNumber(const QString& counter, int wanted)
{
    // Each allocation is a transaction of its own with a commit: a long run takes larger and
    // larger blocks (up to 64 numbers, the most a run can leave unused per counter), a short
    // one no more than its CVs need.
    Numbers& n = m_numbers[counter];
    // Example: with block at 4 and 2 lines left, count is 4; if nextCounter reserves from 100,
    // then 100 to 103 are handed out and block becomes 8. A CV with more lines left than the block
    // takes all its numbers at once.
    if (n.next > n.last) {
        const int count = std::max({wanted, n.block, 1});
        n.next = m_dm.nextCounter(counter, count);
        n.last = n.next + count - 1;
        // block doubles after each allocation but never passes 64.
        n.block = std::min(std::max(n.block, 1) * 2, 64);
    }
    return n.next++;
}

void ImportSession::finish()
{
    // Nothing to do when no statement has started the transaction. In a dry run the work is
    // undone, so every run starts from the same database.
    if (!m_transaction.isActive())
        return;
    if (m_dryRun)
        m_transaction.rollback();
    else
        m_transaction.commit();
}

void ImportSession::abandon(bool databaseFailed)
{
    try {
        if (m_transaction.isActive())
            m_transaction.rollback();
    } catch (...) {
        // The rollback of a transaction whose connection is gone fails; its handle is dropped.
    }
    // After a database failure the prepared statements may belong to a dead connection; forgetting
    // them makes the next use prepare them again.
    if (databaseFailed)
        forgetStatements();
}

void ImportSession::forgetStatements() { m_statements.clear(); }

// ---------------------------------------------------------------- ImportLog

void ImportLog::GravaArquivo() const
{
    // Appends to KRVLinkDB.txt in the working directory, each line as UTF-8 ending in CR LF and
    // the log followed by a blank line; if the file will not open, the log is not written.
    QFile f(QStringLiteral("KRVLinkDB.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray out;
    for (const QString& line : Linhas)
        out += line.toUtf8() + "\r\n";
    out += "\r\n";
    f.write(out);
}

// ---------------------------------------------------------------- CvMessage

CvMessage::CvMessage(DataModule& dataModule, Clock clock, ImportSession* session)
    : m_dm(dataModule), m_clock(std::move(clock)), m_ownSession(session ? nullptr : std::make_unique<ImportSession>(dataModule)),
      m_session(session ? *session : *m_ownSession)
{
    // A caller may pass a clock to fix the timestamps of the log and of the receipt; an empty one
    // means the current time.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

CvMessage::~CvMessage() = default;

void CvMessage::logError(const QString& text)
{
    logNote(text);
    // The refusal pairs the line being walked (empty before the walk starts) with the stamped text
    // just logged.
    m_refusals.append({m_currentLine, Log.Linhas.last()});
}

void CvMessage::logNote(const QString& text)
{
    // The text begins with ": ", so it reads on from the stamp.
    Log.Linhas << m_clock().toString(QStringLiteral("dd/MM hh:mm")) + text;
}

// A DatabaseFailure always counts; a DbError counts by its server code or SQLSTATE; any other
// exception is a failure of the line only.
bool CvMessage::isDatabaseFailure(const std::exception& e)
{
    if (dynamic_cast<const DatabaseFailure*>(&e))
        return true;
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    if (!d)
        return false;
    if (std::find(std::begin(kDatabaseFailures), std::end(kDatabaseFailures), d->gdsCode()) != std::end(kDatabaseFailures))
        return true;
    // SQLSTATE classes 08 (connection exception) and 40 (transaction rollback: conflicts).
    return d->sqlState().startsWith(QLatin1String("08")) || d->sqlState().startsWith(QLatin1String("40"));
}

void CvMessage::rethrowDatabaseFailure(const std::exception& e)
{
    // Turning it into a DatabaseFailure makes every enclosing per-line catch rethrow it in turn,
    // until it reaches AtualizaBD and ends the CV.
    if (isDatabaseFailure(e))
        throw DatabaseFailure(messageOf(e));
}

QStringList CvMessage::textLines(const QStringList& lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        // An element holding line breaks, such as a whole text put in one element, is split into
        // its lines, in order.
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            out += text::splitLines(line);
        else
            out << line;
    }
    return out;
}

bool CvMessage::isCvText(const QStringList& lines)
{
    // True at the first line whose code is a header or data code, even when later lines are not.
    for (const QString& line : textLines(lines)) {
        const QString code = GetToken(line, 1);
        if (!headerTable(code).isEmpty() || isDataCode(code))
            return true;
    }
    return false;
}

bool CvMessage::AtualizaBD()
{
    m_databaseFailed = false;
    m_refusals.clear();
    m_currentLine.clear();
    const QStringList lines = textLines(Linhas);
    m_linesLeft.clear();
    int dataLines = 0;
    // A first pass counts the data lines each counter table will still see, for nextNumber. A
    // course line counts for TCANDIDATOCURSO and also for TCURSOS, since it may add a course: one
    // A1 and three D1 lines give TCANDIDATO 1, TCANDIDATOCURSO 3 and TCURSOS 3.
    for (const QString& line : lines) {
        const QString code = GetToken(line, 1);
        if (!isDataCode(code))
            continue;
        ++dataLines;
        if (isCandidateLine(code))
            ++m_linesLeft[QStringLiteral("TCANDIDATO")];
        if (isCourseLine(code)) {
            ++m_linesLeft[QStringLiteral("TCANDIDATOCURSO")];
            ++m_linesLeft[QStringLiteral("TCURSOS")];
        }
    }
    if (dataLines == 0) {
        // A CV that stores nothing is not a success: it is kept for the operator to look at.
        logError(QStringLiteral(": Ocorreu erro 002 : O texto do CV não tem nenhuma linha de dados"));
        return false;
    }
    try {
        walk(lines);
        m_session.finish();  // the one commit of this CV
    } catch (const std::exception& e) {
        logError(QStringLiteral(": Ocorreu erro 002 : ") + messageOf(e));
        // Decided before abandon, which drops the prepared statements only when the database
        // failed; a caller can read the flag to tell a broken database from a bad CV.
        m_databaseFailed = isDatabaseFailure(e);
        m_session.abandon(m_databaseFailed);
        return false;
    }
    return true;
}

void CvMessage::walk(const QStringList& lines)
{
    // All per-CV state is reset here, so a session reused for the next CV begins with no table,
    // header or cached keys.
    m_session.transaction().ensureStarted();
    m_table.clear();
    m_columns = HeaderColumns{};
    m_realColumns.clear();
    m_candidateKeys.clear();
    m_courseKeys.clear();
    for (const QString& line : lines) {
        const QString code = GetToken(line, 1);
        m_currentLine = line;
        if (!headerTable(code).isEmpty()) {
            handleHeader(code, line);
        } else if (isDataCode(code)) {
            try {
                handleDataLine(code, line);
            } catch (const std::exception& e) {
                // A database failure passes on to AtualizaBD and ends the CV; any other failure
                // logs the line as 001 and the walk goes on. The counts below drop even for a
                // failed line, so they cover only the lines still to come.
                rethrowDatabaseFailure(e);
                logError(QStringLiteral(": Ocorreu erro 001 : ") + messageOf(e));
            }
            if (isCandidateLine(code)) {
                m_candidateKeys.clear();  // the line may have added the candidate or changed its CPF
                --m_linesLeft[QStringLiteral("TCANDIDATO")];
            }
            if (isCourseLine(code)) {
                --m_linesLeft[QStringLiteral("TCANDIDATOCURSO")];
                --m_linesLeft[QStringLiteral("TCURSOS")];
            }
        }
    }
}

int CvMessage::nextNumber(const QString& counter)
{
    // The lines of that table still to be walked, the current one included, set the smallest block
    // the session takes.
    return m_session.nextNumber(counter, m_linesLeft[counter]);
}

void CvMessage::handleHeader(const QString& code, const QString& line)
{
    m_table = headerTable(code);
    m_columns = HeaderColumns{};
    int count = 0;
    int ignored = 0;
    // Fields from 2 on are column names up to the end mark; each starts as used, with type class
    // 0, until VerificaCamposExistem checks it. A header with 52 names keeps the first 50 and logs
    // 2 ignored.
    for (int k = 2;; ++k) {
        const QString name = GetToken(line, k);
        if (name == kEof)
            break;
        if (count == kHeaderColumns) {
            ++ignored;  // nothing is written past the table
            continue;
        }
        m_columns[size_t(count++)] = HeaderColumn{name, 0, true};
    }
    if (ignored > 0)
        logError(QStringLiteral(": Cabeçalho com mais de %1 colunas: %2 coluna(s) ignorada(s)").arg(kHeaderColumns).arg(ignored));
    VerificaCamposExistem(m_table, m_columns);
}

void CvMessage::VerificaCamposExistem(const QString& table, HeaderColumns& columns)
{
    try {
        const auto& real = m_session.columnsOf(table);
        auto typeOf = [&real](const QString& name) -> const db::FieldType* {
            for (const auto& [column, type] : real)
                if (column.compare(name, Qt::CaseInsensitive) == 0)
                    return &type;
            return nullptr;
        };
        // The loop covers the leading run of columns marked used, which handleHeader gives every
        // name it read; a name not in the table, or an empty one, is marked unused, so it is
        // neither written nor bound.
        for (int i = 0; i < kHeaderColumns && columns[size_t(i)].Usado; ++i) {
            HeaderColumn& c = columns[size_t(i)];
            const db::FieldType* type = c.Nome.isEmpty() ? nullptr : typeOf(c.Nome);
            if (!type) {
                c.Usado = false;
                c.Tipo = 0;
            } else {
                c.Tipo = typeClass(*type);
            }
        }
        m_realColumns.clear();
        for (const auto& column : real)
            m_realColumns << column.first;
    } catch (const std::exception& e) {
        rethrowDatabaseFailure(e);
        logError(QStringLiteral(": Ocorreu erro 006 (VerificaCamposExistem) : ") + messageOf(e));
    }
}

bool CvMessage::isRealColumn(const QString& name) const
{
    // Guards the header's first name before it is written into the SQL as a key column.
    return !name.isEmpty() && m_realColumns.contains(name, Qt::CaseInsensitive);
}

db::Query& CvMessage::lookup(const QStringList& sql) { return m_session.statement(sql); }

bool CvMessage::ExisteRegistro(const QString& table, const QString& column1, const QString& value1,
                             const QString& column2, const QString& value2)
{
    // The text depends only on the table and column names, so every CV with the same header reuses
    // one prepared statement; the values are bound as text.
    QStringList sql{QStringLiteral("Select * from ") + table + QStringLiteral(" where ") + column1 + QStringLiteral(" = :pCampo1")};
    if (!column2.isEmpty())
        sql << QStringLiteral("and ") + column2 + QStringLiteral(" = :pCampo2");
    try {
        db::Query& q = lookup(sql);
        q.paramByName(QStringLiteral("pCampo1")).setAsString(value1);
        if (!column2.isEmpty())
            q.paramByName(QStringLiteral("pCampo2")).setAsString(value2);
        q.open();
        const bool found = !q.eof();
        q.close();
        return found;
    } catch (const std::exception& e) {
        rethrowDatabaseFailure(e);
        // After logging 003 the row counts as missing, so the caller goes on as for a new row.
        logError(QStringLiteral(": Ocorreu erro 003 : ") + messageOf(e));
        return false;
    }
}

QString CvMessage::BuscaValor(const QString& table, const QString& column, const QString& condition)
{
    try {
        db::Query& q = lookup({QStringLiteral("Select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ") + condition});
        q.open();
        // A missing row gives "0" and a failed look-up an empty text, which lets the caller tell
        // the two apart.
        const QString value = q.eof() ? QStringLiteral("0") : q.field(0).asString();
        q.close();
        return value;
    } catch (const std::exception& e) {
        rethrowDatabaseFailure(e);
        logError(QStringLiteral(": Ocorreu erro 004 : ") + messageOf(e));
        return {};
    }
}

QString CvMessage::BuscaValor(const QString& table, const QString& column, const QString& keyColumn, const QString& value)
{
    try {
        db::Query& q = lookup({QStringLiteral("Select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ") +
                               keyColumn + QStringLiteral(" = :pValor")});
        // The value is bound while the key column and the table are written into the text.
        q.paramByName(QStringLiteral("pValor")).setAsString(value);
        q.open();
        const QString found = q.eof() ? QStringLiteral("0") : q.field(0).asString();
        q.close();
        return found;
    } catch (const std::exception& e) {
        rethrowDatabaseFailure(e);
        logError(QStringLiteral(": Ocorreu erro 004 : ") + messageOf(e));
        return {};
    }
}

bool CvMessage::IncluiRegistro(const QString& table, const QString& column, const QString& value)
{
    // Only courses are ever added here; any other table gives false.
    if (table != QLatin1String("TCURSOS"))
        return false;
    const int number = nextNumber(QStringLiteral("TCURSOS"));  // a failure here ends the line (001)
    try {
        db::Query& q = lookup({QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + column + QStringLiteral(", ") +
                                   QStringLiteral("DWCURSOS ") + QStringLiteral(") values ("),
                               QStringLiteral(":pCampo1 ,:pNumero)")});
        q.paramByName(QStringLiteral("pCampo1")).setAsString(value);
        q.paramByName(QStringLiteral("pNumero")).setAsInteger(number);
        q.execSql();
        // Names looked up before this insert may be cached as "0"; clearing the cache lets
        // courseKey find the new course's key.
        m_courseKeys.clear();
        return true;
    } catch (const std::exception& e) {
        rethrowDatabaseFailure(e);
        logError(QStringLiteral(": Ocorreu erro 005 : ") + messageOf(e));
        return false;
    }
}

QString CvMessage::cachedKey(std::map<QString, QString>& cache, const QString& table, const QString& keyField,
                          const QString& field, const QString& value)
{
    if (const auto it = cache.find(value); it != cache.end())
        return it->second;
    const QString key = BuscaValor(table, keyField, field, value);
    // Only an empty key from a failed look-up stays out of the cache, so it is tried again; "0"
    // for a missing row is kept until the cache is cleared.
    if (!key.isEmpty())
        cache.emplace(value, key);
    return key;
}

QString CvMessage::candidateKey(const QString& cpf)
{
    return cachedKey(m_candidateKeys, QStringLiteral("TCANDIDATO"), QStringLiteral("DWCANDIDATO"), QStringLiteral("SCPF"), cpf);
}

QString CvMessage::courseKey(const QString& name)
{
    return cachedKey(m_courseKeys, QStringLiteral("TCURSOS"), QStringLiteral("DWCURSOS"), QStringLiteral("SNOMECURSO"), name);
}

QString CvMessage::categoryNumber(const QString& letters) const
{
    const int i = int(kCategories.indexOf(letters));
    // Example: "BC" is at position 9, giving "10"; unknown letters give an empty text.
    return i < 0 ? QString() : QString::number(i + 1);
}

QVariant CvMessage::parameterValue(const HeaderColumn& column, const QString& field) const
{
    // An empty field becomes "01/01/1900" for a date class, 0 for a number and an empty text (not
    // null) for anything else.
    if (field.isEmpty()) {
        if (column.Tipo == 4)
            return QStringLiteral("01/01/1900");
        if (column.Tipo == 1 || column.Tipo == 2)
            return 0;
        return QString(QLatin1String(""));
    }
    // The web form sends the driving-licence category as letters; the column holds its number.
    // Letters that name no category leave the column empty rather than losing the CV.
    if (column.Nome.compare(QLatin1String("BYCATEGHABILIT"), Qt::CaseInsensitive) == 0 && column.Tipo == 1 &&
        !isWholeNumber(field)) {
        const QString number = categoryNumber(field);
        if (number.isEmpty())
            return {};
        return number.toInt();
    }
    return field;
}

void CvMessage::handleDataLine(const QString& code, const QString& line)
{
    // A field past the end of the line is empty; the splitter's end mark is never stored.
    auto field = [&line](int k) {
        const QString f = GetToken(line, k);
        return f == kEof ? QString() : f;
    };

    // 1. Does the row exist?
    bool exists = false;
    const QString first = m_columns[0].Nome;
    if (isCandidateLine(code)) {
        // The first column names the key of the candidate; it is used only when it is a column.
        if (isRealColumn(first))
            exists = ExisteRegistro(m_table, first, field(2));
        else
            logError(QStringLiteral(": Ocorreu erro 003 : Column unknown ") + first);
    } else if (isCourseLine(code)) {
        // ExisteRegistro also answers false when it fails, so the course is then inserted; only
        // when both steps fail is the line given up with 007.
        if (!ExisteRegistro(QStringLiteral("TCURSOS"), QStringLiteral("SNOMECURSO"), field(4)) &&
            !IncluiRegistro(QStringLiteral("TCURSOS"), QStringLiteral("SNOMECURSO"), field(4))) {
            logError(QStringLiteral(": Ocorreu erro 007 (VerificaCamposExistem) : Ocorreu erro ao adicionar o curso"));
            return;
        }
        // Then whether the candidate already has that course: the pair of keys decides UPDATE or
        // INSERT.
        exists = ExisteRegistro(m_table, QStringLiteral("DWCANDIDATO"), candidateKey(field(2)), QStringLiteral("DWCURSO"),
                                courseKey(field(4)));
    } else {
        exists = ExisteRegistro(m_table, QStringLiteral("DWCANDIDATO"), candidateKey(field(2)), QStringLiteral("SNOMEEMPRESA"),
                                field(4));
    }

    std::vector<int> used;
    // The header's columns found in the table, by position; unknown columns leave gaps, so the
    // field of each is still taken by its position.
    for (int i = 0; i < kHeaderColumns; ++i)
        if (m_columns[size_t(i)].Usado)
            used.push_back(i);

    // 2. The statement. Values from the line and from the look-ups are bound, never written
    // into the text, so a header and a kind of line give the same text for every CV and it is
    // prepared once; the log shows the text with the values put in.
    QString statement;
    std::vector<std::pair<QString, QString>> keys;  // parameter and value, bound as numbers when they are
    std::vector<std::pair<QString, QString>> texts;  // parameter and value, bound as texts
    if (exists) {
        if (used.empty())
            return;  // nothing to update: nothing runs, nothing is logged
        QStringList set;
        for (int i : used)
            set << m_columns[size_t(i)].Nome + QStringLiteral("=:p") + m_columns[size_t(i)].Nome;
        statement = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + set.join(QStringLiteral(" , "));
        if (isCandidateLine(code)) {
            // first is written into the text only here: a candidate line whose first name is no
            // real column never finds its row, so it takes the insert path.
            statement += QStringLiteral(" Where ") + first + QStringLiteral("= :kChave");
            texts.emplace_back(QStringLiteral("kChave"), field(2));
        } else if (isCourseLine(code)) {
            statement += QStringLiteral(" Where dwCandidato = :kCandidato and DWCurso = :kCurso");
            keys.emplace_back(QStringLiteral("kCandidato"), candidateKey(field(2)));
            keys.emplace_back(QStringLiteral("kCurso"), courseKey(field(4)));
        } else {
            statement += QStringLiteral(" Where dwCandidato = :kCandidato and SNOMEEMPRESA = :kEmpresa ");
            keys.emplace_back(QStringLiteral("kCandidato"), candidateKey(field(2)));
            texts.emplace_back(QStringLiteral("kEmpresa"), field(4));
        }
    } else {
        QStringList names, params;
        for (int i : used) {
            names << m_columns[size_t(i)].Nome;
            params << QStringLiteral(" :p") + m_columns[size_t(i)].Nome;
        }
        QString columns = names.join(QStringLiteral(" , "));
        QString values = params.join(QStringLiteral(" , "));
        if (isCandidateLine(code)) {
            columns = QStringLiteral("dwCandidato, ") + columns;
            values = QStringLiteral(":kNumero, ") + values;
            // A new candidate's key comes from the counter named by the table.
            keys.emplace_back(QStringLiteral("kNumero"), QString::number(nextNumber(m_table)));
            if (code == QLatin1String("A1")) {
                // Only when the header's BYCATEGHABILIT name is not marked used are its letters
                // turned into a number and added as a column of their own; the position in the
                // parameter name keeps two such columns apart.
                for (int k = 0; k < kHeaderColumns && !m_columns[size_t(k)].Nome.isEmpty(); ++k) {
                    const HeaderColumn& c = m_columns[size_t(k)];
                    if (c.Nome.toUpper() != QLatin1String("BYCATEGHABILIT") || c.Usado)
                        continue;  // a category column of the table already carries the number
                    const QString number = categoryNumber(field(k + 2));
                    if (!number.isEmpty()) {
                        const QString param = QStringLiteral("kCategoria%1").arg(k);
                        columns += QStringLiteral(", BYCATEGHABILIT");
                        values += QStringLiteral(", :") + param;
                        keys.emplace_back(param, number);
                    }
                }
                for (int k = 0; k < kHeaderColumns && !m_columns[size_t(k)].Nome.isEmpty(); ++k) {
                    // The area number is normalized before the look-up, e.g. "007" looks up 7, and
                    // the area's text is stored in SAREAPRETEND.
                    const QString area = field(k + 2);
                    if (m_columns[size_t(k)].Nome.toUpper() != QLatin1String("DWAREAPRETEND") || area.isEmpty() || !isWholeNumber(area))
                        continue;
                    const QString text = BuscaValor(QStringLiteral("TAREAPRETEND"), QStringLiteral("SAREAPRETEND"),
                                                    QStringLiteral("WAREAPRETEND"), QString::number(area.toInt()));
                    if (!text.isEmpty()) {
                        const QString param = QStringLiteral("kArea%1").arg(k);
                        columns += QStringLiteral(", SAREAPRETEND");
                        values += QStringLiteral(", :") + param;
                        texts.emplace_back(param, text);
                    }
                }
                // When the header does not set the way the CV was received, the way whose
                // description matches the text in the condition is added; the match is on a
                // substring of the column list.
                if (!columns.toUpper().contains(QLatin1String("WFORMARECEB"))) {
                    const QString way = BuscaValor(QStringLiteral("TFORMARECEB"), QStringLiteral("WFORMARECEB"),
                                                   QStringLiteral("UPPER(SDESCRFORMARECEB) = 'KORVANE WEB'"));
                    if (!way.isEmpty()) {
                        columns += QStringLiteral(", WFORMARECEB");
                        values += QStringLiteral(", :kForma");
                        keys.emplace_back(QStringLiteral("kForma"), way);
                    }
                }
                if (!columns.toUpper().contains(QLatin1String("DTDATANASC"))) {
                    columns += QStringLiteral(", DTDATANASC");
                    // Fixed defaults are written as literals, so the text of the statement stays
                    // the same from one CV to the next.
                    values += QStringLiteral(", '01/01/1900'");
                }
            }
        } else if (isCourseLine(code)) {
            // dwContador takes the next number of the table's counter, and the candidate and
            // course keys are looked up by CPF and by course name.
            columns = QStringLiteral("dwContador, dwCandidato, ") + columns;
            values = QStringLiteral(":kNumero, :kCandidato, ") + values;
            keys.emplace_back(QStringLiteral("kCandidato"), candidateKey(field(2)));
            keys.emplace_back(QStringLiteral("kNumero"), QString::number(nextNumber(m_table)));
            columns += QStringLiteral(", dwCurso");
            values += QStringLiteral(", :kCurso");
            keys.emplace_back(QStringLiteral("kCurso"), courseKey(field(4)));
            // The same literal defaults for columns the header leaves out.
            if (!columns.toUpper().contains(QLatin1String("SENTIDADE"))) {
                columns += QStringLiteral(", SENTIDADE");
                values += QStringLiteral(", '...'");
            }
            if (!columns.toUpper().contains(QLatin1String("BYGRAUINSTRUCAO"))) {
                columns += QStringLiteral(", BYGRAUINSTRUCAO");
                values += QStringLiteral(", 7");
            }
            if (!columns.toUpper().contains(QLatin1String("BYSITUACAO"))) {
                columns += QStringLiteral(", BYSITUACAO");
                values += QStringLiteral(", 1");
            }
        } else {
            // A job row takes no counter number: the candidate's key and the company name locate
            // it.
            columns = QStringLiteral("dwCandidato, ") + columns;
            values = QStringLiteral(":kCandidato, ") + values;
            keys.emplace_back(QStringLiteral("kCandidato"), candidateKey(field(2)));
            if (!columns.toUpper().contains(QLatin1String("SNOMEEMPRESA"))) {
                columns += QStringLiteral(", SNOMEEMPRESA");
                values += QStringLiteral(", :kEmpresa ");
                texts.emplace_back(QStringLiteral("kEmpresa"), field(4));
            }
            if (!columns.toUpper().contains(QLatin1String("DTENTRADA"))) {
                columns += QStringLiteral(", DTENTRADA");
                values += QStringLiteral(", '01/01/1900'");
            }
        }
        statement = QStringLiteral("INSERT into ") + m_table + QStringLiteral(" (") + columns + QStringLiteral(") values (") +
                    values + QLatin1Char(')');
    }

    // 3. The values, as text; the data layer converts them (dates day/month/year).
    db::Query& q = m_session.statement({statement});
    for (int i : used)
        if (db::Param* p = q.params().find(QStringLiteral("p") + m_columns[size_t(i)].Nome)) {
            const QVariant v = parameterValue(m_columns[size_t(i)], field(i + 2));
            p->setValue(v);
            if (v.isNull())
                p->setDataType(db::FieldType::String);  // logged as null
        }
    for (const auto& [name, key] : keys)
        bindKey(q, name, key);
    for (const auto& [name, text] : texts)
        q.paramByName(name).setAsString(text);

    // 4. Logged as it will run, then run. The CV's one commit comes at its end.
    Log.Linhas << SqlWithParams(q);
    q.execSql();
    // The receipt is noted only after the candidate row is written, and only when its key column
    // is real, since that name is written into the next statement.
    if (isCandidateLine(code) && isRealColumn(first))
        noteReceipt(first, field(2));
}

void CvMessage::noteReceipt(const QString& keyColumn, const QString& keyValue)
{
    // The day the CV came stands for the person's consent until the operator records one; it is
    // part of the CV's transaction. A database not yet updated has nowhere to keep it.
    db::Query& table = m_session.statement({QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'TCONSENTIMENTO'")});
    table.open();
    const bool kept = !table.eof();
    table.close();
    if (!kept)
        return;
    // One statement either updates the candidate's receipt day or inserts it, finding the
    // candidate by the same key as the line.
    db::Query& q = m_session.statement(
        {QStringLiteral("merge into TCONSENTIMENTO k using (select DWCANDIDATO from TCANDIDATO where ") + keyColumn +
         QStringLiteral(" = :chave) c on k.DWCANDIDATO = c.DWCANDIDATO "
                        "when matched then update set k.DTRECEBIMENTOWEB = :dia "
                        "when not matched then insert (DWCANDIDATO, DTRECEBIMENTOWEB) values (c.DWCANDIDATO, :dia)")});
    q.paramByName(QStringLiteral("chave")).setAsString(keyValue);
    q.paramByName(QStringLiteral("dia")).setAsDate(m_clock().date());
    q.execSql();
}

// ---------------------------------------------------------------- CvMessageList

CvMessageList::CvMessageList(DataModule& dataModule, CvMessage::Clock clock)
    : m_dm(dataModule), m_clock(std::move(clock)), m_session(std::make_unique<ImportSession>(dataModule))
{
}

CvMessage* CvMessageList::Novo()
{
    // Every message shares the list's session, so counter blocks, column lists and prepared
    // statements carry from one CV to the next.
    m_items.push_back(std::make_unique<CvMessage>(m_dm, m_clock, m_session.get()));
    return m_items.back().get();
}

// Destroys the messages; the shared session and its state remain.
void CvMessageList::Limpa() { m_items.clear(); }
