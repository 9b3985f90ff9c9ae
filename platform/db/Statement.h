#pragma once

// Internal to the data layer: one prepared Firebird statement with typed input and output.

#include "platform/db/Field.h"
#include "platform/db/RowStore.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace db {
class Connection;
class Transaction;
} // namespace db

namespace db::fb {
class Status;
}

namespace db::detail {

class Statement final {
public:
    explicit Statement(Connection* connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// Prepares positional SQL (with "?" markers) in the given transaction.
    void prepare(Transaction& transaction, const QString& sql);
    void free();
    /// False also when the connection was closed and attached again since: the server forgot
    /// the statement with the old attachment.
    bool isPrepared() const;
    /// True for UPDATE and DELETE statements (whose count of affected rows means something).
    bool changesRows() const { return m_changesRows; }
    /// True for statements that return rows through a cursor (SELECT, selectable blocks).
    bool hasCursor() const { return m_hasCursor; }
    /// The server's plan for the statement (its short form), without running it.
    QString plan() const;

    const std::vector<FieldDef>& columns() const { return m_columns; }
    int inputCount() const { return int(m_inputTypes.size()); }
    FieldType inputType(int i) const { return m_inputTypes.at(size_t(i)); }

    void openCursor(Transaction& transaction, const std::vector<QVariant>& inputs);
    /// Reads the next row; false at the end of the result.
    bool fetch(std::vector<QVariant>& row);
    /// Moves the cursor to the next row without converting anything; false at the end.
    bool fetchNext();
    /// How the rows of this result are packed (see RowStore).
    std::vector<StoredColumn> storedColumns() const;
    /// Packs the row the cursor stands on into the store (texts and blobs read whole).
    const unsigned char* packRow(RowStore& store);
    void closeCursor();
    bool cursorOpen() const { return m_cursor != nullptr; }

    /// Executes a statement without a cursor; fills `out` with the values a singleton statement
    /// (EXECUTE PROCEDURE, RETURNING) gives back. Returns the number of rows affected.
    qint64 execute(Transaction& transaction, const std::vector<QVariant>& inputs,
                   std::vector<QVariant>* out = nullptr);

private:
    struct OutputColumn {
        unsigned type;
        int subType;
        unsigned offset;
        unsigned nullOffset;
        unsigned length;
        int scale;
    };
    /// One column's move from the message into a packed row, worked out once per layout.
    struct PackStep {
        enum Op : std::uint8_t { Absent, Boolean, Copy2, Copy4, Copy8, Varying, Char, Blob };
        Op op;
        std::uint8_t lengthBytes;  // Varying, Char, Blob: width of the length slot
        std::uint8_t slotBytes;    // what the fixed slot takes: zeroed when the value is null
        unsigned source;           // of the value in the message
        unsigned nullSource;       // of its null indicator
        unsigned slot;             // of its fixed slot in the row
        unsigned capacity;         // Varying, Char: the most bytes the message holds
    };
    void planPacking(const RowStore& store);
    /// The exact bytes of the texts of the row in the message (CHAR padding dropped).
    std::size_t textBytes() const;
    void describeOutput();
    void describeInput();
    std::vector<QVariant> decodeRow(const unsigned char* buffer, Transaction& transaction) const;
    /// The status every fetch of this statement reports through: one, not one per row.
    fb::Status& fetchStatus();

    Connection* m_connection;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    Transaction* m_cursorTransaction = nullptr;
    bool m_hasCursor = false;
    bool m_changesRows = false;
    quint64 m_generation = 0;
    std::vector<FieldDef> m_columns;
    std::vector<OutputColumn> m_outColumns;
    std::vector<FieldType> m_inputTypes;
    std::vector<unsigned char> m_outBuffer;
    std::unique_ptr<fb::Status> m_fetchStatus;
    std::vector<PackStep> m_pack;
    std::uint64_t m_packLayout = 0;   // the store layout m_pack was worked out for
    std::size_t m_packMost = 0;       // most bytes of a row without blobs; 0: count them each row
    bool m_packBlobsToo = false;
    std::vector<QByteArray> m_packBlobs;
};

} // namespace db::detail
