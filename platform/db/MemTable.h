#pragma once

#include "platform/db/DataSet.h"

namespace db {

/// A dataset held in memory only: the columns are defined by the program, rows are inserted,
/// edited and deleted in the buffer. Used for small lists that label codes in grids.
class MemTable final : public DataSet {
    Q_OBJECT
public:
    explicit MemTable(QObject* parent = nullptr) : DataSet(parent) {}

    void addField(const QString& name, FieldType type, int size = 0, bool required = false);
    void clearFields();
    /// Opens the table empty (its rows are whatever is then inserted).
    void createDataSet() { open(); }
    /// Appends and posts one row with the values in column order.
    void appendRecord(const QVariantList& values);

protected:
    void openCursor() override;
    const unsigned char* fetchPacked() override { return nullptr; }
    void closeCursor() override {}
    void applyInsert() override {}
    void applyModify() override {}
    void applyDelete() override {}
    void applyRefresh() override {}

private:
    std::vector<FieldDef> m_defs;
};

} // namespace db
