/*
 * Imports one CV data text into the candidate tables, line by line. AtualizaBD opens one query and
 * its transaction, then walks Linhas: a header line sets the target table and its columns, which
 * VerificaCamposExistem checks against that table, and each following data line becomes one UPDATE
 * or INSERT that handleDataLine builds and runs on the shared query. Existence checks and key
 * look-ups go through lookup, which keeps one prepared query per statement text until the walk
 * ends. Each data-line statement and each failure goes to Log through logError, stamped by the
 * injected clock; TXLEmail owns the messages of one scan.
 */
#include "maillink/uClasseEmail.h"

#include "core/uFuncoes.h"
#include "core/uMainDataModule.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QFile>

namespace {

// The mark compared with GetToken's result: handleHeader stops on it, and the field lambda of
// handleDataLine turns it into an empty field.
const QString kEof = QStringLiteral("#EOF#");
// Driving-licence categories in the order that gives their stored number, position plus one: "A"
// is 1, "AB" is 6 and "CDE" is 19. The letters must match an entry exactly.
const QStringList kCategories{QStringLiteral("A"),   QStringLiteral("B"),   QStringLiteral("C"),   QStringLiteral("D"),
                              QStringLiteral("E"),   QStringLiteral("AB"),  QStringLiteral("AC"),  QStringLiteral("AD"),
                              QStringLiteral("AE"),  QStringLiteral("BC"),  QStringLiteral("BD"),  QStringLiteral("BE"),
                              QStringLiteral("CD"),  QStringLiteral("CE"),  QStringLiteral("ABC"), QStringLiteral("ABD"),
                              QStringLiteral("ACD"), QStringLiteral("BCD"), QStringLiteral("CDE")};
// The most columns one header keeps; handleHeader counts the names past this and logs how many
// were ignored.
constexpr int kHeaderColumns = 50;

// Text of a failure for the log: the database layer's own message when the failure is a
// db::DbError, otherwise what() read as UTF-8.
QString messageOf(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

// Data lines by kind: A1 to C1 write candidate rows, D1 and E1 course rows; F1, the job lines, is
// tested inline where it is needed.
bool isCandidateLine(const QString& c) { return c == QLatin1String("A1") || c == QLatin1String("B1") || c == QLatin1String("C1"); }
bool isCourseLine(const QString& c) { return c == QLatin1String("D1") || c == QLatin1String("E1"); }

// Maps a header code to the table its data lines write to. An empty result means the line is no
// header, which is how AtualizaBD tells headers from data lines.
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

// Reduces a column type to the class kept in TFieldTable::Tipo; parameterValue uses this class to
// pick the value written for an empty field.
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

bool isWholeNumber(const QString& s)
{
    bool ok = false;
    s.toInt(&ok);
    // A field counts as a whole number only when toInt reads it and it holds no space and no '+':
    // "12" and "-3" pass, "+5" does not.
    return ok && !s.contains(QLatin1Char(' ')) && !s.contains(QLatin1Char('+'));
}

} // namespace

// ---------------------------------------------------------------- TLogEmail

void TLogEmail::GravaArquivo() const
{
    QFile f(QStringLiteral("KRVLinkDB.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray out;
    for (const QString& line : Linhas)
        out += line.toUtf8() + "\r\n";
    // The empty line separates this message's log from the next one appended to the same file.
    out += "\r\n";
    f.write(out);
}

// ---------------------------------------------------------------- TXEmail

TXEmail::TXEmail(TDmAP001& dm, Clock clock) : m_dm(dm), m_clock(std::move(clock))
{
    // Without a clock, the log stamps use the current local time; passing a clock fixes the
    // stamps.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

TXEmail::~TXEmail() = default;

QString TXEmail::quoted(const QString& value)
{
    QString v = value;
    // Doubling makes each quote part of the text: "it's" becomes "it''s", so the value cannot end
    // the literal it is written into.
    return v.replace(QLatin1Char('\''), QStringLiteral("''"));
}

void TXEmail::logError(const QString& text)
{
    // The stamp runs straight into the text, which starts with ": ", so lines read as "dd/MM
    // hh:mm: Ocorreu erro ...".
    Log.Linhas << m_clock().toString(QStringLiteral("dd/MM hh:mm")) + text;
}

// Every data line runs on the one query lent through m_query. A failure inside a line is logged as
// 001 and the walk goes on; any other failure is logged as 002 and ends the walk.
bool TXEmail::AtualizaBD()
{
    std::unique_ptr<db::Query> query;
    try {
        // The query lives in this local owner for the whole walk; m_query only borrows it for
        // handleDataLine.
        query = m_dm.NewQuery();
        m_query = query.get();
        // The query is of no use without its database: a database that cannot be reached fails
        // the message as a whole (its attachment is then kept by the mail link).
        m_query->transaction()->ensureStarted();
        // State from a previous call is dropped, so nothing of an earlier text carries into this
        // one.
        m_table.clear();
        m_columns = TFieldTableArray{};
        m_realColumns.clear();
        for (const QString& raw : std::as_const(Linhas)) {
            QString line = raw;
            // A line split on LF alone keeps the CR of a CR LF text; that CR is cut so the last
            // field compares as sent.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // Token 1 is the line code. Lines whose code is neither a header (A0 to F0) nor a data
            // line (A1 to F1) are passed over.
            const QString code = GetToken(line, 1);
            if (!headerTable(code).isEmpty()) {
                handleHeader(code, line);
            } else if (isCandidateLine(code) || isCourseLine(code) || code == QLatin1String("F1")) {
                // Only this line is given up: its failure is logged as 001 and the walk goes on
                // with the next line, in the same transaction.
                try {
                    handleDataLine(code, line);
                } catch (const std::exception& e) {
                    logError(QStringLiteral(": Ocorreu erro 001 : ") + messageOf(e));
                }
            }
        }
    } catch (const std::exception& e) {
        // Reached when no query or transaction could be had, or when a failure escaped the
        // per-line handling; the false result tells the caller the text was not walked.
        logError(QStringLiteral(": Ocorreu erro 002 : ") + messageOf(e));
        m_query = nullptr;
        m_lookups.clear();
        return false;
    }
    // Both exits drop the borrowed pointer before its owner destroys the query. They also drop the
    // prepared look-ups, which belong to this message only.
    m_query = nullptr;
    m_lookups.clear();
    return true;
}

// A header replaces the table and all columns of the previous header. Its columns start as used
// and are checked against the table at once, so the data lines after it see only real columns.
void TXEmail::handleHeader(const QString& code, const QString& line)
{
    m_table = headerTable(code);
    m_columns = TFieldTableArray{};
    int count = 0;
    int ignored = 0;
    // Column names start at token 2, after the code, and run up to the end mark. A name's position
    // also fixes where its value sits in the data lines: column i is token i+2.
    for (int k = 2;; ++k) {
        const QString name = GetToken(line, k);
        if (name == kEof)
            break;
        // Names past the fiftieth are counted but kept out of the array, so a header of 53 names
        // logs 3 ignored columns.
        if (count == kHeaderColumns) {
            ++ignored;  // nothing is written past the table
            continue;
        }
        // Entries after the last name keep their default Usado of false, which ends the column
        // walk in VerificaCamposExistem.
        m_columns[size_t(count++)] = TFieldTable{name, 0, true};
    }
    if (ignored > 0)
        logError(QStringLiteral(": Cabeçalho com mais de %1 colunas: %2 coluna(s) ignorada(s)").arg(kHeaderColumns).arg(ignored));
    VerificaCamposExistem(m_table, m_columns);
}

// Marks a header column unused, with type class 0, when its name is empty or the table has no
// column of that name, and sets the type class of the others. It also keeps the table's real
// column names for isRealColumn.
void TXEmail::VerificaCamposExistem(const QString& table, TFieldTableArray& columns)
{
    try {
        auto q = m_dm.NewQuery();
        // The always-false condition returns no rows, only the table's columns, which is all that
        // is read here.
        q->setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where 0 = 1"));
        q->open();
        QStringList real;
        for (int i = 0; i < q->fieldCount(); ++i)
            real << q->field(i).name();
        for (int i = 0; i < kHeaderColumns && columns[size_t(i)].Usado; ++i) {
            TFieldTable& c = columns[size_t(i)];
            db::Field* f = q->findField(c.Nome);
            if (!f || c.Nome.isEmpty()) {
                c.Usado = false;
                c.Tipo = 0;
            } else {
                c.Tipo = typeClass(f->type());
            }
        }
        // Kept only on success; on failure, 006 is logged and m_realColumns is left as it was.
        m_realColumns = real;
    } catch (const std::exception& e) {
        logError(QStringLiteral(": Ocorreu erro 006 (VerificaCamposExistem) : ") + messageOf(e));
    }
}

// Compared without regard to case, since a header may write a column name in a different case than
// the database does.
bool TXEmail::isRealColumn(const QString& name) const
{
    return !name.isEmpty() && m_realColumns.contains(name, Qt::CaseInsensitive);
}

// Returns the cached query closed, ready for new parameter values and a fresh open. The key is the
// statement text, its lines joined by newlines.
db::Query& TXEmail::lookup(const QStringList& sql)
{
    // The same look-ups come back for every line of a message (the candidate of each course and
    // job line, the existence checks): each statement is prepared once per message.
    const QString key = sql.join(QLatin1Char('\n'));
    auto it = m_lookups.find(key);
    if (it == m_lookups.end()) {
        // On the first use of a text, a new query is prepared with it and stays in the map until
        // AtualizaBD ends.
        it = m_lookups.emplace(key, m_dm.NewQuery()).first;
        it->second->setSql(sql);
    }
    it->second->close();
    return *it->second;
}

bool TXEmail::ExisteRegistro(const QString& table, const QString& column1, const QString& value1,
                             const QString& column2, const QString& value2)
{
    // Column names go into the text and values into parameters, so each pair of columns gives one
    // cached statement, whatever the values.
    QStringList sql{QStringLiteral("Select * from ") + table + QStringLiteral(" where ") + column1 + QStringLiteral(" = :pCampo1")};
    if (!column2.isEmpty())
        sql << QStringLiteral("and ") + column2 + QStringLiteral(" = :pCampo2");
    try {
        db::Query& q = lookup(sql);
        q.paramByName(QStringLiteral("pCampo1")).setAsString(value1);
        if (!column2.isEmpty())
            q.paramByName(QStringLiteral("pCampo2")).setAsString(value2);
        q.open();
        // Any row at all counts; the rows themselves are not read.
        const bool found = !q.eof();
        q.close();
        return found;
    } catch (const std::exception& e) {
        // A failing statement is dropped from the cache, so the next call prepares it anew. The
        // failure is logged as 003 and reads as no row, which leads handleDataLine to insert.
        m_lookups.erase(sql.join(QLatin1Char('\n')));
        logError(QStringLiteral(": Ocorreu erro 003 : ") + messageOf(e));
        return false;
    }
}

QString TXEmail::BuscaValor(const QString& table, const QString& column, const QString& condition)
{
    const QStringList sql{QStringLiteral("Select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ") + condition};
    try {
        db::Query& q = lookup(sql);
        q.open();
        // No match gives "0" and an error gives an empty string; callers such as candidateKey pass
        // either one on as the key text.
        const QString value = q.eof() ? QStringLiteral("0") : q.field(0).asString();
        q.close();
        return value;
    } catch (const std::exception& e) {
        // The statement is a single line, so that line is its whole cache key.
        m_lookups.erase(sql.first());
        logError(QStringLiteral(": Ocorreu erro 004 : ") + messageOf(e));
        return {};
    }
}

bool TXEmail::IncluiRegistro(const QString& table, const QString& column, const QString& value)
{
    // Any other table is refused with false, and nothing is written.
    if (table != QLatin1String("TCURSOS"))
        return false;
    // This call sits outside the try, so a counter failure is not logged as 005. It reaches
    // AtualizaBD instead, which gives up the line as 001.
    const int number = m_dm.NextCounter(QStringLiteral("TCURSOS"));  // a failure here ends the line (001)
    try {
        auto q = m_dm.NewQuery();
        // The course number is written into the text and the name bound as a parameter; this
        // insert adds no line to the log.
        q->setSql(QStringList{QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + column + QStringLiteral(", ") +
                                  QStringLiteral("DWCURSOS ") + QStringLiteral(") values ("),
                              QStringLiteral(":pCampo1 ,") + QString::number(number) + QLatin1Char(')')});
        q->paramByName(QStringLiteral("pCampo1")).setAsString(value);
        q->prepare();
        q->execSql();
        return true;
    } catch (const std::exception& e) {
        logError(QStringLiteral(": Ocorreu erro 005 : ") + messageOf(e));
        return false;
    }
}

QString TXEmail::candidateKey(const QString& cpf)
{
    // The CPF is written into the condition quoted, not bound, so each distinct CPF makes its own
    // cached statement; courseKey below works the same way with the course name.
    return BuscaValor(QStringLiteral("TCANDIDATO"), QStringLiteral("DWCANDIDATO"), QStringLiteral("SCPF = '") + quoted(cpf) + QLatin1Char('\''));
}

QString TXEmail::courseKey(const QString& name)
{
    return BuscaValor(QStringLiteral("TCURSOS"), QStringLiteral("DWCURSOS"), QStringLiteral("SNOMECURSO = '") + quoted(name) + QLatin1Char('\''));
}

QString TXEmail::categoryNumber(const QString& letters) const
{
    // For example, "AB" sits at position 5 and gives "6", while "BA" is not in the list and gives
    // an empty string.
    const int i = int(kCategories.indexOf(letters));
    return i < 0 ? QString() : QString::number(i + 1);
}

QVariant TXEmail::parameterValue(const TFieldTable& column, const QString& field) const
{
    // An empty field still gets a value of its column's class: "01/01/1900" for dates, 0 for
    // numbers, and an empty text for classes 3 and 0.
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
        // For example, a numeric BYCATEGHABILIT column sent "AC" gets 7, and one sent "X" gets a
        // null value. A field already numeric, such as "7", is passed on unchanged by the return
        // below.
        const QString number = categoryNumber(field);
        if (number.isEmpty())
            return {};
        return number.toInt();
    }
    // All other values go as the text sent; converting them is left to the data layer.
    return field;
}

// Builds and runs the single statement of a data line on m_query: an UPDATE when the row exists,
// otherwise an INSERT with generated keys and defaults. Token 2 holds the first column's value or
// the candidate's CPF, and token 4 the course name or the company.
void TXEmail::handleDataLine(const QString& code, const QString& line)
{
    // The shared query may still hold the previous line's statement, so it is closed and emptied
    // before the new one is set.
    m_query->close();
    m_query->clearSql();
    // A field past the end of the line is empty; the splitter's end mark is never stored.
    auto field = [&line](int k) {
        const QString f = GetToken(line, k);
        return f == kEof ? QString() : f;
    };

    // 1. Does the row exist?
    bool exists = false;
    const QString first = m_columns[0].Nome;
    // Candidate lines find their row by the first header column and its value. Course and job
    // lines find theirs by the candidate's key together with the course key or the company name.
    if (isCandidateLine(code)) {
        // The first column names the key of the candidate; it is used only when it is a column.
        if (isRealColumn(first))
            exists = ExisteRegistro(m_table, first, field(2));
        else
            logError(QStringLiteral(": Ocorreu erro 003 : Column unknown ") + first);
    } else if (isCourseLine(code)) {
        // A course name not yet in TCURSOS is added first, so the course key below exists. When
        // both the check and the insert fail, the line is dropped with error 007.
        if (!ExisteRegistro(QStringLiteral("TCURSOS"), QStringLiteral("SNOMECURSO"), field(4)) &&
            !IncluiRegistro(QStringLiteral("TCURSOS"), QStringLiteral("SNOMECURSO"), field(4))) {
            logError(QStringLiteral(": Ocorreu erro 007 (VerificaCamposExistem) : Ocorreu erro ao adicionar o curso"));
            return;
        }
        exists = ExisteRegistro(m_table, QStringLiteral("DWCANDIDATO"), candidateKey(field(2)), QStringLiteral("DWCURSO"),
                                courseKey(field(4)));
    } else {
        exists = ExisteRegistro(m_table, QStringLiteral("DWCANDIDATO"), candidateKey(field(2)), QStringLiteral("SNOMEEMPRESA"),
                                field(4));
    }

    // The indexes of the header columns the table really has; only these get parameters.
    std::vector<int> used;
    for (int i = 0; i < kHeaderColumns; ++i)
        if (m_columns[size_t(i)].Usado)
            used.push_back(i);

    // 2. The statement.
    QString statement;
    if (exists) {
        if (used.empty())
            return;  // nothing to update: nothing runs, nothing is logged
        QStringList set;
        for (int i : used)
            set << m_columns[size_t(i)].Nome + QStringLiteral("=:p") + m_columns[size_t(i)].Nome;
        statement = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + set.join(QStringLiteral(" , "));
        // The WHERE repeats the look-up of step 1 with the values written into the text; course
        // and job lines fetch the candidate and course keys again through the cached look-ups.
        if (isCandidateLine(code))
            statement += QStringLiteral(" Where ") + first + QStringLiteral("= '") + quoted(field(2)) + QLatin1Char('\'');
        else if (isCourseLine(code))
            statement += QStringLiteral(" Where dwCandidato = ") + candidateKey(field(2)) + QStringLiteral(" and DWCurso = ") +
                         courseKey(field(4));
        else
            statement += QStringLiteral(" Where dwCandidato = ") + candidateKey(field(2)) + QStringLiteral(" and SNOMEEMPRESA = '") +
                         quoted(field(4)) + QStringLiteral("' ");
    } else {
        QStringList names, params;
        for (int i : used) {
            names << m_columns[size_t(i)].Nome;
            params << QStringLiteral(" :p") + m_columns[size_t(i)].Nome;
        }
        QString columns = names.join(QStringLiteral(" , "));
        QString values = params.join(QStringLiteral(" , "));
        if (isCandidateLine(code)) {
            // A new candidate gets the next counter value of its table as its key, placed before
            // the header's columns.
            columns = QStringLiteral("dwCandidato, ") + columns;
            values = QString::number(m_dm.NextCounter(m_table)) + QStringLiteral(", ") + values;
            // Only A1 lines get the extra columns below; B1 and C1 inserts carry just the key and
            // the header's columns.
            if (code == QLatin1String("A1")) {
                // Walks every header name up to the first empty one, used or not. An unused
                // category column is written here with the number its letters give (for example,
                // "B" gives 2); when the letters match no category, it is not written.
                for (int k = 0; k < kHeaderColumns && !m_columns[size_t(k)].Nome.isEmpty(); ++k) {
                    const TFieldTable& c = m_columns[size_t(k)];
                    if (c.Nome.toUpper() != QLatin1String("BYCATEGHABILIT") || c.Usado)
                        continue;  // a category column of the table already carries the number
                    const QString number = categoryNumber(field(k + 2));
                    if (!number.isEmpty()) {
                        columns += QStringLiteral(", BYCATEGHABILIT");
                        values += QStringLiteral(", ") + number;
                    }
                }
                // A numeric DWAREAPRETEND value is looked up in TAREAPRETEND, and the description
                // found is written to SAREAPRETEND as quoted text; a failed look-up writes
                // nothing.
                for (int k = 0; k < kHeaderColumns && !m_columns[size_t(k)].Nome.isEmpty(); ++k) {
                    const QString area = field(k + 2);
                    if (m_columns[size_t(k)].Nome.toUpper() != QLatin1String("DWAREAPRETEND") || area.isEmpty() || !isWholeNumber(area))
                        continue;
                    const QString text = BuscaValor(QStringLiteral("TAREAPRETEND"), QStringLiteral("SAREAPRETEND"),
                                                    QStringLiteral("WAREAPRETEND = ") + QString::number(area.toInt()));
                    if (!text.isEmpty()) {
                        columns += QStringLiteral(", SAREAPRETEND");
                        values += QStringLiteral(", '") + quoted(text) + QLatin1Char('\'');
                    }
                }
                // When the header sends no way of receipt, the code of the TFORMARECEB row
                // described as "KORVANE WEB", in any case, is written. With no such row BuscaValor
                // gives "0" and 0 is written; a failed look-up writes nothing.
                if (!columns.toUpper().contains(QLatin1String("WFORMARECEB"))) {
                    const QString way = BuscaValor(QStringLiteral("TFORMARECEB"), QStringLiteral("WFORMARECEB"),
                                                   QStringLiteral("UPPER(SDESCRFORMARECEB) = 'KORVANE WEB'"));
                    if (!way.isEmpty()) {
                        columns += QStringLiteral(", WFORMARECEB");
                        values += QStringLiteral(", ") + way;
                    }
                }
                // A birth date is always supplied, so a header without one still gives a row with
                // a date.
                if (!columns.toUpper().contains(QLatin1String("DTDATANASC"))) {
                    columns += QStringLiteral(", DTDATANASC");
                    values += QStringLiteral(", '01/01/1900'");
                }
            }
        } else if (isCourseLine(code)) {
            // Course rows take the candidate's key by CPF, a new counter value of their table as
            // dwContador, and the course key by name.
            columns = QStringLiteral("dwCandidato, ") + columns;
            values = candidateKey(field(2)) + QStringLiteral(", ") + values;
            columns = QStringLiteral("dwContador, ") + columns;
            values = QString::number(m_dm.NextCounter(m_table)) + QStringLiteral(", ") + values;
            columns += QStringLiteral(", dwCurso");
            values += QStringLiteral(", ") + courseKey(field(4));
            // Each default is added only when the joined column list, in upper case, does not
            // contain the name anywhere as text.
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
            // Job rows take the candidate's key by CPF; the company name from token 4 and an entry
            // date are added only when the header has no such column.
            columns = QStringLiteral("dwCandidato, ") + columns;
            values = candidateKey(field(2)) + QStringLiteral(", ") + values;
            if (!columns.toUpper().contains(QLatin1String("SNOMEEMPRESA"))) {
                columns += QStringLiteral(", SNOMEEMPRESA");
                values += QStringLiteral(", '") + quoted(field(4)) + QStringLiteral("' ");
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
    m_query->setSql(statement);
    // A used column gets its value only where the statement has a matching ":p" parameter; find
    // giving none skips it.
    for (int i : used)
        if (db::Param* p = m_query->params().find(QStringLiteral("p") + m_columns[size_t(i)].Nome)) {
            // The value of column i is token i+2 of the line, where the header placed its name.
            const QVariant v = parameterValue(m_columns[size_t(i)], field(i + 2));
            p->setValue(v);
            if (v.isNull())
                p->setDataType(db::FieldType::String);  // logged as null
        }

    // 4. Logged as it will run, then run. No commit here: the caller commits.
    Log.Linhas << SqlWithParams(*m_query);
    // The statement is already in the log when it runs, so a statement that fails appears there
    // before its error 001.
    m_query->prepare();
    m_query->execSql();
}

// ---------------------------------------------------------------- TXLEmail

TXLEmail::TXLEmail(TDmAP001& dm, TXEmail::Clock clock) : m_dm(dm), m_clock(std::move(clock)) {}

// Each new message shares the list's data module and clock; the pointer stays valid until Limpa or
// the end of the list.
TXEmail* TXLEmail::Novo()
{
    m_items.push_back(std::make_unique<TXEmail>(m_dm, m_clock));
    return m_items.back().get();
}

// Destroys every message, so pointers from Novo and Item are no longer valid.
void TXLEmail::Limpa() { m_items.clear(); }
