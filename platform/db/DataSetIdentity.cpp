// Which row is which in a DataSet: its key, the key's exact bytes, and reading released rows
// again by their keys.

#include "platform/db/DataSet.h"

#include "platform/db/DbError.h"
#include "platform/db/ExactValue.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Statement.h"
#include "platform/db/TableColumns.h"

#include <QMetaObject>

namespace db {

namespace {

/// Released rows read again at once around the one asked for: some screens each way, so that
/// an operator going back page by page reaches the server once every several pages.
constexpr int kRereadBatch = 1024;
/// Keys one run of the look-up statement takes: one column in an IN list, or several columns.
constexpr int kLookupSingleKeys = 64;
constexpr int kLookupCompositeKeys = 16;

void appendPart(QByteArray& out, char tag, const QByteArray& bytes)
{
    const auto size = quint32(bytes.size());
    out.append(tag);
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(bytes);
}

} // namespace

// ---------------------------------------------------------------- the key

void DataSet::setKeyFields(const QStringList& names)
{
    m_keyFields = names;
    for (const Row& r : m_rows)
        if (r.state == RowState::Released)
            return;  // the rows given back are found again by the key they were given back with
    m_keyResolved = false;
    m_keyLookup.reset();
    m_keyLookupTried = false;
}

std::vector<int> DataSet::keyColumns()
{
    if (!m_keyResolved)
        resolveKey();
    return m_keyColumns;
}

void DataSet::resolveKey()
{
    m_keyColumns.clear();
    m_integerKey = false;
    m_keyLookup.reset();
    m_keyLookupTried = false;
    if (m_dataFieldCount == 0)
        return;  // not opened yet: worked out again once the columns are known
    m_keyResolved = true;
    const QStringList names = m_keyFields.isEmpty() ? tableKey() : m_keyFields;
    for (const QString& name : names) {
        const Field* f = findField(name);
        if (!f || !f->isData()) {
            m_keyColumns.clear();
            return;
        }
        m_keyColumns.push_back(f->index());
    }
    if (m_keyColumns.size() == 1 && m_keyColumns.front() < m_store->columnCount()) {
        const detail::StoredColumn& c = m_store->columns()[size_t(m_keyColumns.front())];
        m_integerKey = c.scale == 0
            && (c.kind == detail::Stored::Int16 || c.kind == detail::Stored::Int32 || c.kind == detail::Stored::Int64);
    }
}

QStringList DataSet::tableKey() const
{
    // The written table, or else the one table every column that has a table comes from.
    QString table = writtenTable();
    if (table.isEmpty()) {
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const QString& relation = m_fields[size_t(i)]->def().relation;
            if (relation.isEmpty())
                continue;
            if (table.isEmpty())
                table = relation;
            else if (table.compare(relation, Qt::CaseInsensitive) != 0)
                return {};  // a join: its rows are not named by one table's key
        }
    }
    if (table.isEmpty() || !m_connection || !m_transaction || m_transaction->isEnding())
        return {};
    QStringList primaryKey;
    try {
        primaryKey = readPrimaryKey(m_connection, m_transaction, table);
    } catch (const DbError&) {
        return {};
    }
    QStringList names;
    for (const QString& column : primaryKey) {
        QString found;
        for (int i = 0; i < m_dataFieldCount && found.isEmpty(); ++i) {
            const FieldDef& d = m_fields[size_t(i)]->def();
            if (d.relation.compare(table, Qt::CaseInsensitive) == 0 && d.sourceName.compare(column, Qt::CaseInsensitive) == 0)
                found = d.name;
        }
        if (found.isEmpty())
            return {};  // the result lacks part of the key
        names << found;
    }
    return names;
}

// ---------------------------------------------------------------- identities

QByteArray DataSet::identityPart(int column, const QVariant& value) const
{
    QByteArray out;
    if (value.isNull()) {
        out.append('N');
        return out;
    }
    if (value.metaType() == QMetaType::fromType<ExactValue>()) {
        appendPart(out, 'X', value.value<ExactValue>().literal);
        return out;
    }
    if (column >= m_store->columnCount()) {
        appendPart(out, 'S', formatValue(value).toUtf8());
        return out;
    }
    const detail::StoredColumn& c = m_store->columns()[size_t(column)];
    switch (c.kind) {
    case detail::Stored::Int16:
    case detail::Stored::Int32:
    case detail::Stored::Int64:
        if (c.scale > 0)
            appendPart(out, 'X', detail::RowStore::exactText(c, value));
        else
            appendPart(out, 'I', QByteArray::number(value.toLongLong()));
        break;
    case detail::Stored::Time:
    case detail::Stored::Timestamp:
        appendPart(out, 'X', detail::RowStore::exactText(c, value));
        break;
    case detail::Stored::Float32:
    case detail::Stored::Float64:
        appendPart(out, 'D', QByteArray::number(value.toDouble(), 'g', 17));
        break;
    case detail::Stored::Date:
        appendPart(out, 'd', QByteArray::number(value.toDate().toJulianDay()));
        break;
    case detail::Stored::Boolean:
        appendPart(out, 'b', value.toBool() ? "1" : "0");
        break;
    case detail::Stored::Bytes:
        appendPart(out, 'B', value.toByteArray());
        break;
    default:
        appendPart(out, 'S', value.typeId() == QMetaType::QByteArray ? value.toByteArray() : formatValue(value).toUtf8());
        break;
    }
    return out;
}

DataSet::Identity DataSet::identityOf(const std::vector<int>& columns, const std::vector<QVariant>& values) const
{
    Identity out;
    for (size_t k = 0; k < columns.size() && k < values.size(); ++k)
        out += identityPart(columns[k], values[k]);
    return out;
}

namespace {

/// The columns that tell rows apart: the key's, or without one every column but blobs.
std::vector<int> identityColumns(const std::vector<int>& key, const std::vector<std::unique_ptr<Field>>& fields,
                                 int dataFieldCount)
{
    if (!key.empty())
        return key;
    std::vector<int> all;
    for (int i = 0; i < dataFieldCount; ++i)
        if (fields[size_t(i)]->type() != FieldType::Memo && fields[size_t(i)]->type() != FieldType::Blob)
            all.push_back(i);
    return all;
}

} // namespace

DataSet::Identity DataSet::identityOfValues(const std::vector<QVariant>& values, const std::vector<QVariant>& exact) const
{
    const std::vector<int> columns = identityColumns(m_keyColumns, m_fields, m_dataFieldCount);
    std::vector<QVariant> chosen;
    chosen.reserve(columns.size());
    for (int c : columns)
        chosen.push_back(size_t(c) < exact.size() && exact[size_t(c)].isValid() ? exact[size_t(c)]
                                                                               : values.at(size_t(c)));
    return identityOf(columns, chosen);
}

DataSet::Identity DataSet::identityOfPacked(const unsigned char* packed) const
{
    const std::vector<int> columns = identityColumns(m_keyColumns, m_fields, m_dataFieldCount);
    Identity out;
    for (int c : columns) {
        QVariant v = m_store->exactValue(packed, c);
        out += identityPart(c, v.isValid() ? v : m_store->value(packed, c));
    }
    return out;
}

DataSet::Identity DataSet::identityOfRow(int row) const
{
    const Row& r = m_rows[size_t(row)];
    switch (r.state) {
    case RowState::Fetched:
        return identityOfPacked(r.packed);
    case RowState::Held: {
        const auto exact = m_heldExact.find(r.id);
        return identityOfValues(m_held.at(r.id), exact == m_heldExact.end() ? std::vector<QVariant>{} : exact->second);
    }
    case RowState::Released:
        return identityOf(m_keyColumns, keyValuesOf(row));
    case RowState::Gone:
        break;
    }
    return {};
}

std::vector<QVariant> DataSet::keyValuesOfPacked(const unsigned char* packed) const
{
    std::vector<QVariant> key;
    key.reserve(m_keyColumns.size());
    for (int c : m_keyColumns) {
        QVariant v = m_store->exactValue(packed, c);
        key.push_back(v.isValid() ? v : m_store->value(packed, c));
    }
    return key;
}

std::vector<QVariant> DataSet::keyValuesOf(int row) const
{
    const Row& r = m_rows[size_t(row)];
    switch (r.state) {
    case RowState::Fetched:
        return keyValuesOfPacked(r.packed);
    case RowState::Released:
        if (m_integerKey)
            return {QVariant(qlonglong(r.integerKey))};
        return m_releasedKeys.at(r.id);
    case RowState::Held: {
        const std::vector<QVariant>& values = m_held.at(r.id);
        const auto exact = m_heldExact.find(r.id);
        std::vector<QVariant> key;
        for (int c : m_keyColumns) {
            const bool hasExact = exact != m_heldExact.end() && size_t(c) < exact->second.size()
                && exact->second[size_t(c)].isValid();
            key.push_back(hasExact ? exact->second[size_t(c)] : values.at(size_t(c)));
        }
        return key;
    }
    case RowState::Gone:
        break;
    }
    return {};
}

QHash<DataSet::Identity, QList<DataSet::Bookmark>> DataSet::identities() const
{
    QHash<Identity, QList<Bookmark>> out;
    out.reserve(qsizetype(m_rows.size()));
    // Released rows are left out: a million of them would take more memory for this than they
    // took in the grid. They come back from the select with new bookmarks.
    for (int i = 0; i < recordCount(); ++i) {
        const RowState state = m_rows[size_t(i)].state;
        if (state == RowState::Fetched || state == RowState::Held)
            out[identityOfRow(i)].append(m_rows[size_t(i)].id);  // equal rows: taken back in order
    }
    return out;
}

// ---------------------------------------------------------------- reading released rows again

bool DataSet::prepareKeyLookup()
{
    m_keyLookupTried = true;
    m_keyLookup.reset();
    if (keyColumns().empty() || !m_select || !m_select->hasCursor() || !m_connection || !m_transaction)
        return false;
    // The select itself, narrowed to the rows of some keys: a row read again is the row of its
    // key as the select gives it now, or none when it has left the result. Its order is
    // dropped (the server need not sort for a few keys).
    const bool single = m_keyColumns.size() == 1;
    const int keys = single ? kLookupSingleKeys : kLookupCompositeKeys;
    QStringList columnNames;
    for (int c : m_keyColumns)
        columnNames << QStringLiteral("K_.") + quotedName(m_fields[size_t(c)]->name());
    QString where;
    if (single) {
        QStringList markers;
        for (int k = 0; k < keys; ++k)
            markers << QStringLiteral("?");
        where = columnNames.front() + QStringLiteral(" in (") + markers.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        QStringList each, groups;
        for (const QString& name : columnNames)
            each << name + QStringLiteral(" is not distinct from ?");
        const QString group = QLatin1Char('(') + each.join(QStringLiteral(" and ")) + QLatin1Char(')');
        for (int k = 0; k < keys; ++k)
            groups << group;
        where = groups.join(QStringLiteral(" or "));
    }
    const QString sql = QStringLiteral("select * from (\n") + withoutTrailingOrderBy(m_selectPositional)
        + QStringLiteral("\n) K_ where ") + where;
    try {
        auto lookup = std::make_unique<detail::Statement>(m_connection);
        lookup->prepare(*m_transaction, sql);
        const auto given = m_select->storedColumns();
        const auto taken = lookup->storedColumns();
        const auto sameColumn = [](const detail::StoredColumn& a, const detail::StoredColumn& b) {
            return a.kind == b.kind && a.scale == b.scale && a.lengthBytes == b.lengthBytes;
        };
        if (lookup->inputCount() != m_select->inputCount() + keys * int(m_keyColumns.size())
            || !std::equal(given.begin(), given.end(), taken.begin(), taken.end(), sameColumn))
            return false;
        m_keyLookup = std::move(lookup);
        m_lookupKeys = keys;
    } catch (const DbError&) {
        // A statement that cannot be narrowed so (a block, a procedure, unnamed columns):
        // its rows stay in memory.
        return false;
    }
    return true;
}

void DataSet::reread(int row)
{
    // The released rows around the one asked for: half the block before it; when the rows after
    // it are in memory (the operator goes back up), all of it.
    int lo = row;
    int hi = row;
    while (lo > 0 && row - lo < kRereadBatch / 2 && isReleased(lo - 1))
        --lo;
    while (hi + 1 < recordCount() && hi - lo + 1 < kRereadBatch && isReleased(hi + 1))
        ++hi;
    while (lo > 0 && hi - lo + 1 < kRereadBatch && isReleased(lo - 1))
        --lo;
    Transaction& t = requireTransaction();
    if (!m_keyLookup || !m_keyLookup->isPrepared()) {
        // Prepared again after the connection was attached anew.
        if (!prepareKeyLookup())
            throw DbError(dbText("Dataset '%1' cannot read its rows again").arg(objectName()));
    }

    QHash<Identity, QList<int>> wanted;
    std::vector<std::vector<QVariant>> keys;
    for (int i = lo; i <= hi; ++i) {
        if (!isReleased(i))
            continue;
        keys.push_back(keyValuesOf(i));
        wanted[identityOf(m_keyColumns, keys.back())].append(i);
    }
    for (size_t start = 0; start < keys.size(); start += size_t(m_lookupKeys)) {
        std::vector<QVariant> inputs = m_openInputs;
        for (size_t k = 0; k < size_t(m_lookupKeys); ++k) {
            const std::vector<QVariant>& key = keys[std::min(start + k, keys.size() - 1)];
            inputs.insert(inputs.end(), key.begin(), key.end());
        }
        m_keyLookup->openCursor(t, inputs);
        while (m_keyLookup->fetchNext()) {
            const unsigned char* packed = m_keyLookup->packRow(*m_store);
            const auto it = wanted.find(identityOfPacked(packed));
            if (it == wanted.end() || it.value().isEmpty()) {
                m_store->release(packed);
                continue;
            }
            Row& r = m_rows[size_t(it.value().takeFirst())];
            forgetReleasedKey(r);
            r.packed = packed;
            r.state = RowState::Fetched;
        }
        m_keyLookup->closeCursor();
    }
    // What the select no longer gives has left the result.
    for (const QList<int>& rows : std::as_const(wanted))
        for (int i : rows) {
            Row& r = m_rows[size_t(i)];
            forgetReleasedKey(r);
            r.packed = nullptr;
            r.state = RowState::Gone;
        }
}

int DataSet::settleRows(int first, int last, int keep)
{
    first = std::max(first, 0);
    last = std::min(last, recordCount() - 1);
    for (int i = first; i <= last; ++i)
        if (isReleased(i))
            reread(i);
    bool anyGone = false;
    int goneBefore = 0;
    for (int i = 0; i < recordCount(); ++i)
        if (m_rows[size_t(i)].state == RowState::Gone) {
            anyGone = true;
            goneBefore += i < keep ? 1 : 0;
        }
    if (!anyGone)
        return keep;
    const bool keptGone = keep >= 0 && keep < recordCount() && m_rows[size_t(keep)].state == RowState::Gone;
    const Bookmark kept = (keep >= 0 && keep < recordCount()) ? m_rows[size_t(keep)].id : 0;
    removeGoneRows();
    if (!keptGone && kept)
        return indexOf(kept);
    return std::min(keep - goneBefore, recordCount() - 1);
}

void DataSet::removeGoneRows()
{
    m_goneRemovalScheduled = false;
    const int current = m_current;
    for (int i = recordCount() - 1; i >= 0; --i) {
        if (m_rows[size_t(i)].state != RowState::Gone)
            continue;
        m_rows.erase(m_rows.begin() + i);
        if (i < m_current)
            --m_current;
        if (!m_controlsDisabled)
            emit rowRemoved(i);
    }
    m_current = std::min(m_current, recordCount() - 1);
    m_eof = m_eof || m_rows.empty();
    // Only a move is told: a detail follows the current row's changes, not its place.
    if (m_current != current && !m_controlsDisabled)
        emit currentChanged(m_current);
}

void DataSet::scheduleGoneRemoval()
{
    if (m_goneRemovalScheduled)
        return;
    m_goneRemovalScheduled = true;
    // Found while a view paints: removed once the painting is over.
    QMetaObject::invokeMethod(
        this, [this] {
            if (m_goneRemovalScheduled)
                removeGoneRows();
        },
        Qt::QueuedConnection);
}

} // namespace db
