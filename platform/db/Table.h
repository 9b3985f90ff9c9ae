#pragma once

#include "platform/db/DataSet.h"

#include <QSet>

namespace db {

/// A dataset over a whole table, opened by the table's name. Rows are modified and deleted
/// by their key: the key fields the program names, else the table's primary key as the
/// database's metadata gives it, else every column but blobs. A new row is inserted with the
/// columns given a value only, so the table's defaults and triggers fill the others; computed
/// columns are read and never written.
///
/// Given a master and master fields, the table shows only the rows whose link columns hold
/// the master's values (a "where DWCANDIDATO = :DWCANDIDATO" detail), and a new row takes them.
class Table final : public DataSet {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    /// Throws DbError for a name that is not a plain identifier.
    void setTableName(const QString& name);
    const QString& tableName() const { return m_tableName; }
    /// The link columns of this table and, in the same order, the master's fields that give
    /// their values (the same names when `masterFields` is empty).
    void setMasterFields(const QStringList& detailFields, const QStringList& masterFields = {});
    const QStringList& masterFields() const { return m_masterFields; }
    /// The order of the rows (column names); unordered when empty.
    void setIndexFieldNames(const QStringList& names);
    /// The primary key columns read when the table was last opened.
    const QStringList& primaryKey() const { return m_primaryKey; }

protected:
    void openCursor() override;
    void applyInsert() override;
    QString writtenTable() const override { return m_tableName; }
    void initNewRow() override;

private:
    void buildStatements();
    void rebuildSelect();
    static void checkIdentifiers(const QStringList& names);

    QString m_tableName;
    QStringList m_detailFields, m_masterFields, m_indexFields;
    QStringList m_primaryKey;
    QSet<QString> m_computed;
    QString m_insertText;
    std::unique_ptr<detail::Statement> m_insert;
    bool m_built = false;
    bool m_keysFromTable = false;  // the key fields were read from the table, not named
};

} // namespace db
