// The insert, modify, delete and refresh statements a DataSet writes its rows through.

#include "platform/db/DataSet.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Statement.h"

namespace db {

// ---------------------------------------------------------------- statements

QVariant DataSet::namedValue(const QString& name) const
{
    // Values of the row being written: ":X" is the column as edited, ":OLD_X" as read.
    const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
    // mid(4) strips the prefix, whatever its case: "OLD_PRICE" and "old_price" both read column
    // PRICE from m_old, while plain "PRICE" reads it from m_edit.
    const QString column = old ? name.mid(4) : name;
    // A field that is not a data field falls through to the master's fields and then to the
    // parameters.
    if (Field* f = findField(column); f && f->isData()) {
        // A NUMERIC or time column nobody set goes back exactly as it was read.
        const std::vector<QVariant>& exact = old ? m_oldExact : m_editExact;
        // The exact vector may be shorter than the fields or empty. An entry set to invalid
        // (setFieldValue clears the one it sets) makes the ordinary value the one that is bound.
        if (size_t(f->index()) < exact.size() && exact[size_t(f->index())].isValid())
            return exact[size_t(f->index())];
        return (old ? m_old : m_edit).at(size_t(f->index()));
    }
    // The master is searched by the full name, prefix included, so ":OLD_X" finds only a master
    // field named OLD_X; a master field also hides a parameter of the same name.
    if (m_master)
        if (Field* mf = m_master->findField(name))
            return mf->value();
    if (const Param* p = m_params.find(name))
        return p->value();
    // Binding a null here would wipe a column over a typing error in the statement.
    throw DbError(DbError::Kind::UnknownParameter,
                  dbText("Dataset '%1': the statement names ':%2', which is no field, master field or parameter")
                      .arg(objectName(), name),
                  name);
}

// Gives one value per marker, in marker order, and each marker indexes into names; a name that
// several markers share is looked up once for each.
std::vector<QVariant> DataSet::statementInputs(const QStringList& names, const std::vector<int>& markers) const
{
    std::vector<QVariant> values;
    values.reserve(markers.size());
    for (int m : markers)
        values.push_back(namedValue(names[m]));
    return values;
}

// stmt belongs to the caller's member and stays prepared across calls: it is prepared only when
// missing or unprepared, with the transaction current at that moment.
void DataSet::runUpdate(const QString& text, std::unique_ptr<detail::Statement>& stmt, const char* what)
{
    if (text.trimmed().isEmpty())
        throw DbError(dbText("Dataset '%1' cannot %2 rows").arg(objectName(), QLatin1String(what)));
    Transaction& t = requireTransaction();
    // The text is parsed on every call, even when the statement is already prepared, because the
    // names and markers it returns give the inputs.
    const ParsedSql parsed = parseNamedParams(text);
    if (!stmt || !stmt->isPrepared()) {
        stmt = std::make_unique<detail::Statement>(m_connection);
        stmt->prepare(t, parsed.positional);
    }
    // A statement whose changesRows() is false is never checked for this, so zero changed rows
    // passes for it.
    const qint64 changed = stmt->execute(t, statementInputs(parsed.names, parsed.markerParams));
    if (changed == 0 && stmt->changesRows())
        throw DbError(DbError::Kind::RowNotFound,
                      dbText("The record was not found in the database: it may have been changed or deleted "
                             "meanwhile. Refresh the data and try again."));
}

void DataSet::applyInsert() { runUpdate(m_insertSql, m_insertStmt, "insert"); }
void DataSet::applyModify() { runUpdate(m_modifySql, m_modifyStmt, "modify"); }
void DataSet::applyDelete() { runUpdate(m_deleteSql, m_deleteStmt, "delete"); }

// Unlike runUpdate, a missing refresh text is no error: the row just stays as it is.
void DataSet::applyRefresh()
{
    if (m_refreshSql.trimmed().isEmpty())
        return;
    Transaction& t = requireTransaction();
    const ParsedSql parsed = parseNamedParams(m_refreshSql);
    if (!m_refreshStmt || !m_refreshStmt->isPrepared()) {
        m_refreshStmt = std::make_unique<detail::Statement>(m_connection);
        m_refreshStmt->prepare(t, parsed.positional);
    }
    // The refresh statement names the row by its current values, ":X" and ":OLD_X" alike.
    const std::vector<QVariant> current = rowValues(m_current);
    std::vector<QVariant> exact = rowExactValues(m_current);
    // The edit and old buffers both take the current row's values, so ":X" and ":OLD_X" bind the
    // same value; this happens before the select, even when it then finds no row.
    m_edit = current;
    m_old = current;
    m_editExact = exact;
    m_oldExact = exact;
    m_refreshStmt->openCursor(t, statementInputs(parsed.names, parsed.markerParams));
    std::vector<QVariant> fresh;
    const bool found = m_refreshStmt->fetch(fresh);
    m_refreshStmt->closeCursor();
    // When the select returns no row, the row keeps its values.
    if (!found)
        return;
    // Result columns are matched to data fields by name. Columns with no data field are ignored,
    // and fields the select does not return keep their current value. A refreshed field's exact
    // form is cleared, so a later post binds the fresh value.
    std::vector<QVariant> values = current;
    const auto& cols = m_refreshStmt->columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (Field* f = findField(cols[i].name); f && f->isData()) {
            values[size_t(f->index())] = fresh[i];
            if (size_t(f->index()) < exact.size())
                exact[size_t(f->index())] = QVariant();
        }
    // Holding the row gives its packed copy back to the store, and from here on reads come from
    // the held values.
    holdRow(m_current, std::move(values), std::move(exact));
}

} // namespace db
