#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QVariant>

#include <vector>

namespace db {

/// Thrown by the post or delete of a dataset that checks for concurrent changes when the row in
/// the database is no longer the row it read: another transaction changed or deleted it since.
/// Nothing was written. It carries what the database holds now beside what was read and what
/// was edited, so the operator can see the other's values and decide.
class ConcurrentChangeError : public DbError {
public:
    struct Difference {
        QString field;   // the dataset's field name
        QVariant asRead; // the value when the row was read
        QVariant now;    // the value the database holds now
        QVariant edited; // the value the edit would write (as read, for a delete)
    };

    ConcurrentChangeError(QString table, std::vector<QVariant> key, bool rowDeleted, QList<Difference> differences);

    /// The table the row was to be written to (upper case) and the row's key there.
    const QString& table() const { return m_table; }
    const std::vector<QVariant>& key() const { return m_key; }
    /// The row is no longer in the table.
    bool rowDeleted() const { return m_rowDeleted; }
    /// The written columns whose value in the database is not the value read; empty when the
    /// row was deleted.
    const QList<Difference>& differences() const { return m_differences; }

private:
    QString m_table;
    std::vector<QVariant> m_key;
    bool m_rowDeleted;
    QList<Difference> m_differences;
};

} // namespace db
