// The rows of a DataSet: reading them from the select, holding and releasing them, and the
// values they give.

#include "platform/db/DataSet.h"

#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"

namespace db {

namespace {

/// Rows kept around the current one when the resident limit is enforced.
constexpr int kKeptAroundCurrent = 128;

} // namespace

// ---------------------------------------------------------------- values

QVariant DataSet::rowValue(int row, int column) const
{
    if (isEditing() && row == m_current)
        return m_edit.at(size_t(column));
    const Row& r = m_rows[size_t(row)];
    switch (r.state) {
    case RowState::Fetched:
        return m_store->value(r.packed, column);
    case RowState::Held:
        return m_held.at(r.id).at(size_t(column));
    case RowState::Released:
        // Reading a released row again changes no value the dataset shows: a const read may
        // do it. A row found gone shows nothing until it is removed, right after.
        const_cast<DataSet*>(this)->reread(row);
        if (m_rows[size_t(row)].state == RowState::Gone) {
            const_cast<DataSet*>(this)->scheduleGoneRemoval();
            return {};
        }
        return rowValue(row, column);
    case RowState::Gone:
        return {};
    }
    return {};
}

std::vector<QVariant> DataSet::rowValues(int row) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(m_dataFieldCount));
    for (int i = 0; i < m_dataFieldCount; ++i)
        values.push_back(rowValue(row, i));
    return values;
}

std::vector<QVariant> DataSet::rowExactValues(int row) const
{
    if (row < 0 || row >= recordCount() || m_dataFieldCount == 0)
        return {};
    rowValue(row, 0);  // a released row is read again first
    const Row& r = m_rows[size_t(row)];
    if (r.state == RowState::Held) {
        const auto it = m_heldExact.find(r.id);
        return it == m_heldExact.end() ? std::vector<QVariant>{} : it->second;
    }
    if (r.state != RowState::Fetched)
        return {};
    std::vector<QVariant> exact;
    for (int i = 0; i < m_dataFieldCount && i < m_store->columnCount(); ++i) {
        QVariant v = m_store->exactValue(r.packed, i);
        if (v.isValid()) {
            exact.resize(size_t(m_dataFieldCount));
            exact[size_t(i)] = std::move(v);
        }
    }
    return exact;
}

QVariant DataSet::fieldValue(int index) const
{
    if (index >= m_dataFieldCount)
        return (m_current >= 0 && m_current < recordCount()) ? extraValue(m_current, index) : QVariant();
    if (isEditing())
        return m_edit.at(size_t(index));
    if (m_current < 0 || m_current >= recordCount())
        return {};
    return rowValue(m_current, index);
}

QVariant DataSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    if (column >= m_dataFieldCount)
        return extraValue(row, column);
    return rowValue(row, column);
}

QString DataSet::displayTextAt(int row, int column) const
{
    if (column < 0 || column >= fieldCount())
        return {};
    return m_fields[size_t(column)]->displayTextOf(valueAt(row, column));
}

void DataSet::setFieldValue(int index, const QVariant& value)
{
    if (!isEditing())
        throw DbError(dbText("Dataset '%1' is not in edit or insert mode").arg(objectName()));
    if (index >= m_dataFieldCount)
        throw DbError(DbError::Kind::ReadOnlyField,
                      dbText("Field '%1' cannot be modified").arg(m_fields.at(size_t(index))->displayLabel()),
                      m_fields.at(size_t(index))->name());
    m_edit.at(size_t(index)) = value;
    if (size_t(index) < m_editExact.size())
        m_editExact[size_t(index)] = QVariant();  // the value set is the one posted now
    m_modified = true;
    if (onFieldChange)
        onFieldChange(*this, *m_fields[size_t(index)]);
    if (!m_controlsDisabled)
        emit fieldChanged(index);
}

// ---------------------------------------------------------------- holding and releasing

void DataSet::holdRow(int row, std::vector<QVariant> values, std::vector<QVariant> exact)
{
    Row& r = m_rows[size_t(row)];
    if (r.state == RowState::Fetched)
        m_store->release(r.packed);
    forgetReleasedKey(r);
    r.packed = nullptr;
    r.state = RowState::Held;
    m_held[r.id] = std::move(values);
    if (exact.empty())
        m_heldExact.erase(r.id);
    else
        m_heldExact[r.id] = std::move(exact);
}

void DataSet::dropRow(int row)
{
    const Row& r = m_rows[size_t(row)];
    if (r.state == RowState::Fetched)
        m_store->release(r.packed);
    forgetReleasedKey(r);
    if (r.state == RowState::Held) {
        m_held.erase(r.id);
        m_heldExact.erase(r.id);
    }
    m_rows.erase(m_rows.begin() + row);
}

void DataSet::forgetReleasedKey(const Row& r)
{
    if (r.state == RowState::Released && !m_integerKey)
        m_releasedKeys.erase(r.id);
}

void DataSet::releaseRow(int row)
{
    Row& r = m_rows[size_t(row)];
    if (r.state != RowState::Fetched || row == m_current)
        return;
    // Only a row that can be found again by its key is given back.
    if (!m_keyLookupTried && !prepareKeyLookup())
        return;
    if (!m_keyLookup)
        return;
    const unsigned char* packed = r.packed;
    if (m_integerKey) {
        if (m_store->isNull(packed, m_keyColumns.front()))
            return;  // a row without its key value could not be told from another
        r.integerKey = m_store->value(packed, m_keyColumns.front()).toLongLong();
    } else {
        m_releasedKeys[r.id] = keyValuesOfPacked(packed);
        r.packed = nullptr;
    }
    r.state = RowState::Released;
    m_store->release(packed);
}

void DataSet::releaseRowsOutside(int first, int last)
{
    for (int i = 0; i < first && i < recordCount(); ++i)
        releaseRow(i);
    for (int i = std::max(0, last + 1); i < recordCount(); ++i)
        releaseRow(i);
}

void DataSet::setResidentLimit(std::size_t bytes)
{
    m_residentLimit = bytes;
    enforceResidentLimit(recordCount());
}

void DataSet::setRowsInView(int first, int last)
{
    m_viewFirst = first;
    m_viewLast = last;
    enforceResidentLimit(recordCount());
    // The rows about to be painted are read now, outside the painting: a row found gone can
    // still be removed with the view told.
    if (isActive() && first >= 0 && first < recordCount()) {
        const int to = std::min(last < 0 ? first : last, recordCount() - 1);
        for (int i = first; i <= to; ++i)
            if (m_rows[size_t(i)].state == RowState::Released || m_rows[size_t(i)].state == RowState::Gone) {
                settleRows(first, to, m_current);
                break;
            }
    }
}

void DataSet::enforceResidentLimit(int newestFrom)
{
    if (m_residentLimit == 0 || m_store->bytesUsed() <= m_residentLimit)
        return;
    // Kept: the rows in view with a few screens around them, the current row's neighbourhood
    // and the rows just fetched (where a reader moving on goes next). Everything else goes, so
    // the next pass comes only after about a limit's worth of rows more.
    const int shown = m_viewFirst >= 0 ? std::max(1, m_viewLast - m_viewFirst + 1) : 0;
    const int margin = std::max(kKeptAroundCurrent, 4 * shown);
    const int viewFrom = m_viewFirst >= 0 ? m_viewFirst - margin : -1;
    const int viewTo = m_viewFirst >= 0 ? m_viewLast + margin : -2;
    const int currentFrom = m_current - kKeptAroundCurrent;
    const int currentTo = m_current + kKeptAroundCurrent;
    for (int i = 0; i < newestFrom && i < recordCount(); ++i) {
        if ((i >= viewFrom && i <= viewTo) || (i >= currentFrom && i <= currentTo))
            continue;
        releaseRow(i);
    }
}

int DataSet::residentRowCount() const
{
    int n = 0;
    for (const Row& r : m_rows)
        n += (r.state == RowState::Fetched || r.state == RowState::Held) ? 1 : 0;
    return n;
}

std::size_t DataSet::bufferBytes() const
{
    std::size_t held = 0;
    for (const auto& [id, values] : m_held) {
        held += sizeof(id) + values.capacity() * sizeof(QVariant);
        for (const QVariant& v : values)
            if (v.typeId() == QMetaType::QString)
                held += size_t(v.toString().size()) * sizeof(QChar);
    }
    for (const auto& [id, key] : m_releasedKeys)
        held += sizeof(id) + key.capacity() * sizeof(QVariant);
    return m_store->bytesUsed() + held + m_rows.capacity() * sizeof(Row);
}

// ---------------------------------------------------------------- reading from the select

int DataSet::fetchMore(int n)
{
    if (m_allFetched || n <= 0)
        return 0;
    const int before = recordCount();
    int got = 0;
    while (got < n) {
        const unsigned char* packed = fetchPacked();
        if (!packed) {
            m_allFetched = true;
            break;
        }
        if (!m_writtenRows.isEmpty() && takeWrittenRow(packed))
            continue;
        m_rows.push_back(Row::fetched(m_nextId++, packed));
        ++got;
        if (!m_survivors.isEmpty()) {
            if (!m_keyResolved)
                resolveKey();
            // A row read before the refresh comes back: it keeps its bookmark.
            const auto it = m_survivors.find(identityOfRow(recordCount() - 1));
            if (it != m_survivors.end()) {
                const Bookmark b = it.value().takeFirst();
                m_rows.back().id = b;
                m_pendingIds.remove(b);
                if (it.value().isEmpty())
                    m_survivors.erase(it);
            }
        }
    }
    if (m_allFetched) {
        m_survivors.clear();
        m_pendingIds.clear();
        m_writtenRows.clear();
    }
    enforceResidentLimit(std::min(before, recordCount()));
    if (got > 0 && !m_controlsDisabled)
        emit rowsFetched(recordCount() - got, recordCount() - 1);
    return got;
}

void DataSet::fetchAll()
{
    while (!m_allFetched)
        fetchMore(1024);
}

void DataSet::rememberWrittenRow(const Identity& identity, Bookmark id)
{
    m_writtenRows.insert(identity, id);
}

bool DataSet::takeWrittenRow(const unsigned char* packed)
{
    // The select's copy of a row this dataset wrote (as it was, or as it is now): the row is
    // shown once, where it is, with what the dataset wrote; a deleted one not at all.
    const auto it = m_writtenRows.constFind(identityOfPacked(packed));
    if (it == m_writtenRows.cend())
        return false;
    m_store->release(packed);
    return true;
}

void DataSet::moveRow(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= recordCount() || to >= recordCount())
        return;
    const Row row = m_rows[size_t(from)];
    m_rows.erase(m_rows.begin() + from);
    if (!m_controlsDisabled)
        emit rowRemoved(from);
    m_rows.insert(m_rows.begin() + to, row);
    const int current = m_current;
    if (m_current == from)
        m_current = to;
    else if (from < m_current && to >= m_current)
        --m_current;
    else if (from > m_current && to <= m_current)
        ++m_current;
    if (!m_controlsDisabled) {
        emit rowInserted(to);
        if (m_current != current)
            emit currentChanged(m_current);
    }
}

} // namespace db
