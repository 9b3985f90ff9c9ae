/*
 * Runs one SQL statement against a connection and transaction. setSql rewrites named parameters
 * into positional markers. The statement is prepared lazily by open, execSql or findField, and one
 * Field is built per result column. The Fields read the current row from m_row, with the Query
 * acting as their FieldValueSource. While open, the query registers with its transaction, so a
 * transaction that ends calls transactionEnding.
 */
#include "platform/db/Query.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Statement.h"

namespace db {

Query::Query(Connection* connection, Transaction* transaction)
    : m_connection(connection), m_transaction(transaction)
{
}

Query::~Query()
{
    // A destructor must not throw, so errors from close are discarded.
    try {
        close();
    } catch (...) {
    }
}

void Query::setConnection(Connection* c)
{
    if (c == m_connection)
        return;
    close();
    unprepare();
    m_connection = c;
}

void Query::setTransaction(Transaction* t)
{
    if (t == m_transaction)
        return;
    // close runs before the pointer changes so that removeUser reaches the transaction the query
    // registered with.
    close();
    unprepare();
    m_transaction = t;
}

void Query::setSql(const QStringList& lines)
{
    close();
    unprepare();
    m_sql = lines;
    // With checking on, each marker in the positional text maps through m_markerParams to a
    // parameter index, so a name used twice sends one value twice. With checking off, the text is
    // sent as written and has no parameters.
    if (m_paramCheck) {
        const ParsedSql parsed = parseNamedParams(sqlText());
        m_positional = parsed.positional;
        m_markerParams = parsed.markerParams;
        m_params.reset(parsed.names);
    } else {
        m_positional = sqlText();
        m_markerParams.clear();
        m_params.reset({});
    }
}

void Query::addLine(const QString& line)
{
    // Each added line re-runs setSql, so the query closes, unprepares and reparses every time.
    QStringList lines = m_sql;
    lines << line;
    setSql(lines);
}

void Query::setParamCheck(bool on)
{
    if (on == m_paramCheck)
        return;
    m_paramCheck = on;
    setSql(m_sql);
}

Connection* Query::requireConnection() const
{
    if (!m_connection)
        throw DbError(dbText("Query has no database"));
    return m_connection;
}

Transaction& Query::requireTransaction() const
{
    if (!m_transaction)
        throw DbError(dbText("Query has no transaction"));
    return *m_transaction;
}

bool Query::isPrepared() const { return m_statement && m_statement->isPrepared(); }

void Query::prepare()
{
    if (isPrepared())
        return;
    if (m_positional.trimmed().isEmpty())
        throw DbError(dbText("Empty query"));
    // The statement is stored only after prepare succeeds, so a failure leaves isPrepared false.
    auto statement = std::make_unique<detail::Statement>(requireConnection());
    statement->prepare(requireTransaction(), m_positional);
    m_statement = std::move(statement);
    buildFields();
}

void Query::unprepare()
{
    m_statement.reset();
    m_fields.clear();
    m_row.clear();
}

void Query::buildFields()
{
    m_fields.clear();
    int i = 0;
    for (const FieldDef& def : m_statement->columns())
        m_fields.push_back(std::make_unique<Field>(this, i++, def));
    m_row.assign(m_fields.size(), QVariant());
}

std::vector<QVariant> Query::inputValues() const
{
    std::vector<QVariant> values;
    values.reserve(m_markerParams.size());
    for (int p : m_markerParams)
        values.push_back(m_params.at(p).value());
    return values;
}

void Query::open()
{
    close();
    prepare();
    Transaction& t = requireTransaction();
    if (t.isEnding())
        throw DbError(dbText("A query cannot open while its transaction ends"));
    // A cursor fetches its first row at once, so fields show it right after open. With no rows,
    // eof is true.
    if (m_statement->hasCursor()) {
        m_statement->openCursor(t, inputValues());
        m_open = true;
        t.addUser(this);
        m_eof = false;
        next();
    } else {
        std::vector<QVariant> out;
        m_rowsAffected = m_statement->execute(t, inputValues(), &out);
        m_open = true;
        t.addUser(this);
        m_eof = true;
    }
}

void Query::next()
{
    if (!m_open || m_eof)
        return;
    std::vector<QVariant> row;
    if (m_statement->fetch(row)) {
        m_row = std::move(row);
    } else {
        m_eof = true;
        // After the last row the fields read null, and the row keeps its size so that field
        // indexes stay valid.
        m_row.assign(m_fields.size(), QVariant());
    }
}

void Query::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_eof = true;
    if (m_statement)
        m_statement->closeCursor();
    m_row.assign(m_fields.size(), QVariant());
    if (m_transaction)
        m_transaction->removeUser(this);
}

void Query::transactionEnding()
{
    // The transaction is ending under us: drop the cursor without unregistering again.
    m_open = false;
    m_eof = true;
    if (m_statement)
        m_statement->closeCursor();
}

qint64 Query::execSql()
{
    close();
    prepare();
    Transaction& t = requireTransaction();
    if (m_statement->hasCursor()) {
        // A select run as a command: execute it and drop the rows.
        m_statement->openCursor(t, inputValues());
        m_statement->closeCursor();
        m_rowsAffected = 0;
        return 0;
    }
    std::vector<QVariant> out;
    m_rowsAffected = m_statement->execute(t, inputValues(), &out);
    // Output values the statement returns become the current row and are readable through the
    // fields.
    if (!out.empty())
        m_row = std::move(out);
    return m_rowsAffected;
}

Field* Query::findField(const QString& name)
{
    // Prepares on demand, so fields can be looked up before open.
    if (!isPrepared() && !m_sql.isEmpty())
        prepare();
    for (auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& Query::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw DbError(dbText("Field '%1' not found").arg(name));
}

QVariant Query::fieldValue(int index) const
{
    // The size_t cast turns a negative index into a huge one, so it also reads as null.
    return size_t(index) < m_row.size() ? m_row[size_t(index)] : QVariant();
}

void Query::setFieldValue(int, const QVariant&)
{
    // Query results are read-only, so every write attempt throws.
    throw DbError(dbText("A query's result cannot be modified"));
}

} // namespace db
