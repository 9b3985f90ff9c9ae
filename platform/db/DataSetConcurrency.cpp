// Writing over a row only while it is still the row that was read: the guard that keeps one
// transaction from silently undoing another's change.

#include "platform/db/ConcurrentChangeError.h"
#include "platform/db/DataSet.h"
#include "platform/db/SqlParser.h"
#include "platform/db/Statement.h"
#include "platform/db/TableColumns.h"

#include <QRegularExpression>

#include <utility>

namespace db {

namespace {

// Server error code that, on the first attempt under read-committed isolation, lets the locking
// select below run once more instead of failing.
constexpr long kUpdateConflict = 335544451;

/// How the database compares texts: trailing blanks do not count (a CHAR column gives its
/// value padded, the edit holds it as typed).
QByteArray comparable(QByteArray part)
{
    // Works on the tag, 4-byte size and bytes that identityPart builds, and only on 'S' parts that
    // carry text. For example, 'S' with size 5 and "ab   " becomes 'S' with size 2 and "ab", which
    // is the same bytes identityPart gives for "ab". Other tags come back unchanged.
    if (part.size() > 5 && part.at(0) == 'S') {
        qsizetype end = part.size();
        while (end > 5 && part.at(end - 1) == ' ')
            --end;
        part.truncate(end);
        const auto size = quint32(end - 5);
        part.replace(1, 4, reinterpret_cast<const char*>(&size), sizeof size);
    }
    return part;
}

} // namespace

ConcurrentChangeError::ConcurrentChangeError(QString table, std::vector<QVariant> key, bool rowDeleted,
                                             QList<Difference> differences)
    : DbError(Kind::ChangedMeanwhile,
              rowDeleted ? dbText("The record was deleted by another operator after you read it.")
                         : dbText("The record was changed by another operator after you read it.")),
      m_table(std::move(table)),
      m_key(std::move(key)),
      m_rowDeleted(rowDeleted),
      m_differences(std::move(differences))
{
}

// Nothing is checked when detection is off, when there is no connection, or when the modify
// statement names no table.
void DataSet::checkBeforeModify()
{
    if (!m_detectConcurrentChanges || !m_connection)
        return;
    const QString table = tableWrittenBy(m_modifySql);
    if (table.isEmpty())
        return;
    // Parameters prefixed OLD_ carry the values as read. The other parameters name the columns the
    // statement writes, and only those columns are compared.
    QStringList written;
    for (const QString& name : parseNamedParams(m_modifySql).names)
        if (!name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
            written << name;
    checkRowUnchanged(table, written);
}

// A delete passes an empty column list, so every column that comes from the table is compared.
void DataSet::checkBeforeDelete()
{
    if (!m_detectConcurrentChanges || !m_connection)
        return;
    static const QRegularExpression deleteFrom(QStringLiteral(R"(^\s*delete\s+from\s+("[^"]+"|[A-Za-z][A-Za-z0-9_$]*))"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = deleteFrom.match(m_deleteSql);
    if (!m.hasMatch())
        return;
    const QString name = m.captured(1);
    // A quoted name loses its quotes and keeps its case, and a bare name is uppercased.
    checkRowUnchanged(name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2) : name.toUpper(), {});
}

void DataSet::checkRowUnchanged(const QString& table, const QStringList& written)
{
    const std::vector<int> key = keyColumns();
    // Without a key or a current row, the row cannot be selected again, so the write goes ahead
    // unchecked.
    if (key.empty() || m_current < 0 || m_current >= recordCount())
        return;
    const auto fromTable = [&](int i) {
        const FieldDef& d = m_fields[size_t(i)]->def();
        return !d.sourceName.isEmpty() && d.relation.compare(table, Qt::CaseInsensitive) == 0;
    };
    for (int c : key)
        if (!fromTable(c))
            return;  // the row is not named by the table's own columns: it cannot be found there
    // A key part that is null could never match "= ?", so the check is skipped.
    const std::vector<QVariant> keyValues = keyValuesOf(m_current);
    for (const QVariant& v : keyValues)
        if (v.isNull())
            return;

    // An empty written list means every column from the table is compared.
    std::vector<int> compared;
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (fromTable(i) && (written.isEmpty() || written.contains(m_fields[size_t(i)]->name(), Qt::CaseInsensitive)))
            compared.push_back(i);
    QStringList columns, conditions;
    for (int i : compared)
        columns << quotedName(m_fields[size_t(i)]->def().sourceName);
    for (int c : key) {
        conditions << quotedName(m_fields[size_t(c)]->def().sourceName) + QStringLiteral(" = ?");
        // When no column is compared, the key columns are selected, so the statement still has a
        // column list and a missing row still shows as a deletion.
        if (compared.empty())
            columns << quotedName(m_fields[size_t(c)]->def().sourceName);
    }
    // Gives, for example, select "NAME" from "T" where "ID" = ? with lock, which locks the row
    // until this transaction ends.
    const QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ")
        + quotedName(table) + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "))
        + QStringLiteral(" with lock");

    Transaction& t = requireTransaction();
    std::vector<QVariant> now;
    bool found = false;
    // At most one retry, and only for the case handled in the catch. Every other error is
    // rethrown.
    for (int attempt = 0;; ++attempt) {
        detail::Statement lock(m_connection);
        try {
            lock.prepare(t, sql);
            lock.openCursor(t, keyValues);
            found = lock.fetch(now);
            lock.closeCursor();
            break;
        } catch (const DbError& e) {
            // The row's holder committed a change while this transaction waited for the lock:
            // read committed, the statement sees that change when it runs again.
            if (attempt == 0 && e.gdsCode() == kUpdateConflict && t.isolation() == Transaction::Isolation::ReadCommitted)
                continue;
            throw;
        }
    }
    // No row under the read key means another transaction deleted it.
    if (!found)
        throw ConcurrentChangeError(table, keyValues, true, {});

    QList<ConcurrentChangeError::Difference> differences;
    for (size_t k = 0; k < compared.size(); ++k) {
        const auto i = size_t(compared[k]);
        // The exact value is preferred when one was kept, so a value that was rounded in m_old
        // still compares equal to what the server now holds.
        const QVariant& asRead = (i < m_oldExact.size() && m_oldExact[i].isValid()) ? m_oldExact[i] : m_old[i];
        if (comparable(identityPart(int(i), asRead)) != comparable(identityPart(int(i), now[k])))
            differences.append({m_fields[i]->name(), m_old[i], now[k], m_edit[i]});
    }
    if (!differences.isEmpty())
        throw ConcurrentChangeError(table, keyValues, false, std::move(differences));
}

// Rebases the edit on the server's values: m_old takes each changed column's current value, so the
// next post's check passes, while m_edit keeps the operator's typing. Exact values are cleared so
// m_old is the value that gets compared.
void DataSet::acceptConcurrentChange(const ConcurrentChangeError& change)
{
    if (m_state != State::Edit)
        return;
    for (const ConcurrentChangeError::Difference& d : change.differences())
        if (Field* f = findField(d.field); f && f->isData()) {
            const auto i = size_t(f->index());
            m_old[i] = d.now;
            if (i < m_oldExact.size())
                m_oldExact[i] = QVariant();
        }
}

// Drops the pending edit and shows the server's version instead. A deleted row is handled by
// refresh(); a changed row is held with the new values and exact values cleared for those columns.
void DataSet::takeConcurrentChange(const ConcurrentChangeError& change)
{
    checkActive();
    cancel();
    if (m_current < 0 || m_current >= recordCount())
        return;
    if (change.rowDeleted()) {
        refresh();
        return;
    }
    std::vector<QVariant> values = rowValues(m_current);
    std::vector<QVariant> exact = rowExactValues(m_current);
    for (const ConcurrentChangeError::Difference& d : change.differences())
        if (Field* f = findField(d.field); f && f->isData()) {
            values[size_t(f->index())] = d.now;
            if (size_t(f->index()) < exact.size())
                exact[size_t(f->index())] = QVariant();
        }
    holdRow(m_current, std::move(values), std::move(exact));
    if (!m_controlsDisabled) {
        emit rowChanged(m_current);
        emit fieldChanged(-1);
    }
}

} // namespace db
