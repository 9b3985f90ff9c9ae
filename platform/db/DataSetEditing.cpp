// Editing a DataSet's rows: the edit buffer, new rows, posting, cancelling and deleting.

#include "platform/db/DataSet.h"

#include "platform/db/DbError.h"
#include "platform/db/TableColumns.h"

namespace db {

// ---------------------------------------------------------------- editing

void DataSet::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    if (!m_controlsDisabled)
        emit stateChanged();
}

void DataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    // A control may still hold typed text that is the row's only change: it is written first,
    // so that the row counts as changed and is posted rather than dropped.
    emit updatingRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    checkMasterAllowsChanges();
    if (m_rows.empty()) {
        insert();
        return;
    }
    if (m_current < 0 || m_current >= recordCount())
        throw DbError(dbText("Dataset '%1' has no current record").arg(objectName()));
    fire(beforeEdit);
    m_old = rowValues(m_current);
    m_edit = m_old;
    m_oldExact = rowExactValues(m_current);
    m_editExact = m_oldExact;
    m_modified = false;
    setState(State::Edit);
    fire(afterEdit);
}

void DataSet::beginNewRow(int at)
{
    fire(beforeInsert);
    fire(beforeScroll);
    const Bookmark id = m_nextId++;
    m_rows.insert(m_rows.begin() + at, Row::held(id));
    m_held[id] = std::vector<QVariant>(size_t(m_dataFieldCount));
    m_current = at;
    m_edit.assign(size_t(m_dataFieldCount), QVariant());
    m_old.assign(size_t(m_dataFieldCount), QVariant());
    m_editExact.clear();
    m_oldExact.clear();
    m_modified = false;
    m_state = State::Insert;
    m_eof = m_bof = false;
    initNewRow();
    if (!m_controlsDisabled) {
        emit rowInserted(at);
        emit stateChanged();
        emit currentChanged(m_current);
    }
    fire(afterInsert);
    fire(afterScroll);
}

void DataSet::insert()
{
    checkActive();
    checkMasterAllowsChanges();
    // A pending row is settled first: cancelling an untouched new row moves the rows under us.
    checkBrowseMode();
    // Without a key the select's own copy of the new row could not be told from it: the rows
    // still to come are read first, as for append().
    if (!m_allFetched && keyColumns().empty())
        fetchAll();
    beginNewRow(std::clamp(m_current, 0, recordCount()));
}

void DataSet::append()
{
    checkActive();
    checkMasterAllowsChanges();
    checkBrowseMode();
    // After every row: rows read later would otherwise land after the new one.
    fetchAll();
    beginNewRow(recordCount());
}

void DataSet::learnRequiredFields()
{
    if (m_requiredKnown)
        return;
    const QString table = writtenTable();
    if (!table.isEmpty() && m_connection && m_transaction) {
        const TableColumns columns = readTableColumns(m_connection, m_transaction, table);
        for (int i = 0; i < m_dataFieldCount; ++i) {
            Field& f = *m_fields[size_t(i)];
            const bool own = f.def().relation.compare(table, Qt::CaseInsensitive) == 0;
            f.setTableRequired(own && columns.required.contains(f.def().sourceName));
        }
    }
    m_requiredKnown = true;
}

QString DataSet::writtenTable() const
{
    const QString table = tableWrittenBy(m_insertSql);
    return table.isEmpty() ? tableWrittenBy(m_modifySql) : table;
}

void DataSet::checkRequired()
{
    learnRequiredFields();
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const Field& f = *m_fields[size_t(i)];
        if (f.isRequired() && m_edit[size_t(i)].isNull())
            throw DbError(DbError::Kind::RequiredField,
                          dbText("Field '%1' must have a value").arg(f.displayLabel()), f.name());
    }
}

void DataSet::post()
{
    checkActive();
    if (!isEditing())
        return;
    emit updatingRecord();
    fire(beforePost);
    checkRequired();
    const bool inserted = m_state == State::Insert;
    if (inserted) {
        applyInsert();
    } else {
        checkBeforeModify();
        applyModify();
    }
    const Bookmark id = m_rows[size_t(m_current)].id;
    if (!inserted && !m_allFetched && !keyColumns().empty()) {
        // The select may still deliver the row, as it was or as it is now.
        rememberWrittenRow(identityOfValues(m_old, m_oldExact), id);
        rememberWrittenRow(identityOfValues(m_edit, m_editExact), id);
    }
    holdRow(m_current, m_edit, m_editExact);
    m_edit.clear();
    m_old.clear();
    m_editExact.clear();
    m_oldExact.clear();
    m_modified = false;
    setState(State::Browse);
    if (m_refreshAfterPost && !m_refreshSql.isEmpty())
        refreshCurrentRow();
    if (inserted) {
        // A new row joins the result at its end until a refresh, the end of every row: the
        // rows still to come are read now, and the select's own copy of it is not taken.
        if (!m_allFetched) {
            if (!keyColumns().empty())
                rememberWrittenRow(identityOfRow(m_current), id);
            fetchAll();
        }
        moveRow(indexOf(id), recordCount() - 1);
    }
    if (!m_controlsDisabled)
        emit rowChanged(m_current);
    fire(afterPost);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    fire(beforeCancel);
    const bool wasInsert = m_state == State::Insert;
    const int row = m_current;
    m_edit.clear();
    m_old.clear();
    m_editExact.clear();
    m_oldExact.clear();
    m_modified = false;
    m_state = State::Browse;
    if (wasInsert) {
        dropRow(row);
        if (m_current >= recordCount())
            m_current = recordCount() - 1;
        m_eof = m_rows.empty();
        if (!m_controlsDisabled)
            emit rowRemoved(row);
    }
    if (!m_controlsDisabled) {
        emit stateChanged();
        emit rowChanged(m_current);
        emit currentChanged(m_current);
    }
    fire(afterCancel);
}

void DataSet::deleteRecord()
{
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw DbError(dbText("Cannot perform this operation on an empty dataset"));
    checkMasterAllowsChanges();
    if (m_state == State::Edit)
        cancel();
    fire(beforeDelete);
    m_old = rowValues(m_current);
    m_edit = m_old;
    m_oldExact = rowExactValues(m_current);
    m_editExact = m_oldExact;
    try {
        checkBeforeDelete();
        applyDelete();
    } catch (...) {
        m_old.clear();
        m_edit.clear();
        m_oldExact.clear();
        m_editExact.clear();
        throw;
    }
    const int row = m_current;
    if (!m_allFetched && !keyColumns().empty())
        rememberWrittenRow(identityOfValues(m_old, m_oldExact), 0);  // never taken from the select again
    m_old.clear();
    m_edit.clear();
    m_oldExact.clear();
    m_editExact.clear();
    dropRow(row);
    // The removal is told before any row is read to take its place: a view counts rows by
    // these signals.
    if (!m_controlsDisabled)
        emit rowRemoved(row);
    if (m_current >= recordCount()) {
        fetchMore(1);
        m_current = recordCount() - 1;
    }
    m_eof = m_rows.empty();
    if (!m_controlsDisabled)
        emit currentChanged(m_current);
    fire(afterDelete);
    fire(afterScroll);
}

void DataSet::refreshCurrentRow()
{
    m_old = rowValues(m_current);
    m_edit = m_old;
    m_oldExact.clear();
    m_editExact.clear();
    try {
        applyRefresh();
    } catch (...) {
        m_old.clear();
        m_edit.clear();
        throw;
    }
    m_old.clear();
    m_edit.clear();
}

void DataSet::refreshRecord()
{
    checkActive();
    if (m_rows.empty() || isEditing())
        return;
    refreshCurrentRow();
    if (!m_controlsDisabled) {
        emit rowChanged(m_current);
        emit fieldChanged(-1);
    }
}

} // namespace db
