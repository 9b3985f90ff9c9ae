#pragma once

#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/db/Transaction.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace db {

class Connection;
namespace detail {
class Statement;
}

/// A statement with ":name" parameters and a forward-only result: the scratch query of the
/// system. open() runs it and reads the first row; next() moves on; eof() tells the end.
/// execSql() runs a statement that returns no rows. Changing the text unprepares the query.
class Query final : public FieldValueSource, private TransactionUser {
public:
    explicit Query(Connection* connection = nullptr, Transaction* transaction = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setConnection(Connection* c);
    Connection* connection() const { return m_connection; }
    void setTransaction(Transaction* t);
    Transaction* transaction() const { return m_transaction; }

    /// The statement's text lines; joined with line breaks when sent to the server.
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text) { setSql(QStringList{text}); }
    void addLine(const QString& line);
    void clearSql() { setSql(QStringList{}); }
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    /// When off, ":name" is sent to the server as written (PSQL bodies use it for variables).
    void setParamCheck(bool on);

    Params& params() { return m_params; }
    const Params& params() const { return m_params; }
    Param& paramByName(const QString& name) { return m_params.byName(name); }

    void prepare();
    bool isPrepared() const;
    void unprepare();

    /// Runs the statement and positions on the first row (eof() when there is none).
    /// A statement without a result set is executed and leaves an empty, open query.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    bool eof() const { return m_eof; }
    void next();
    /// Runs a statement; returns the number of rows it changed.
    qint64 execSql();
    qint64 rowsAffected() const { return m_rowsAffected; }

    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int i) { return *m_fields.at(size_t(i)); }
    Field* findField(const QString& name);
    /// Throws DbError when the result has no column of that name.
    Field& fieldByName(const QString& name);

private:
    QVariant fieldValue(int index) const override;
    void setFieldValue(int index, const QVariant& value) override;
    void transactionEnding() override;

    std::vector<QVariant> inputValues() const;
    void buildFields();
    Connection* requireConnection() const;
    Transaction& requireTransaction() const;

    Connection* m_connection = nullptr;
    Transaction* m_transaction = nullptr;
    QStringList m_sql;
    bool m_paramCheck = true;
    Params m_params;
    std::vector<int> m_markerParams;
    QString m_positional;
    std::unique_ptr<detail::Statement> m_statement;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<QVariant> m_row;
    bool m_open = false;
    bool m_eof = true;
    qint64 m_rowsAffected = 0;
};

} // namespace db
