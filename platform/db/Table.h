#pragma once

#include "platform/db/DataSet.h"

namespace db {

/// A dataset over a whole table, opened by the table's name. Rows are modified and deleted
/// by the table's primary key as the database's metadata gives it (by every column when the
/// table has none).
class Table final : public DataSet {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr) : DataSet(parent) {}

    /// Throws DbError for a name that is not a plain identifier.
    void setTableName(const QString& name);
    const QString& tableName() const { return m_tableName; }
    /// The primary key columns read when the table was last opened.
    const QStringList& primaryKey() const { return m_primaryKey; }

protected:
    void openCursor() override;

private:
    void buildStatements();

    QString m_tableName;
    QStringList m_primaryKey;
    bool m_built = false;
};

} // namespace db
