#pragma once

// Internal to the data layer: fetched rows kept as the bytes the server sent, packed one after
// the other in an arena, and turned into QVariants only when someone reads a value.

#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace db::detail {

/// How one column is kept in a packed row.
enum class Stored : std::uint8_t {
    Absent,     // a type the layer does not read: always null
    Int16,
    Int32,
    Int64,      // these three with a scale are NUMERIC: read as double
    Float32,
    Float64,
    Date,       // days since 17/11/1858, as the server counts them
    Time,       // ten-thousandths of a second since midnight
    Timestamp,  // a date and a time
    Boolean,
    Text,       // UTF-8, CHAR columns without their padding
    Memo,       // text BLOB, read whole when fetched
    Bytes,      // binary BLOB, read whole when fetched
};

struct StoredColumn {
    Stored kind = Stored::Absent;
    int scale = 0;              // decimal places of a NUMERIC
    unsigned fixedOffset = 0;   // of its fixed slot, from the start of the row
    unsigned lengthBytes = 0;   // Text, Memo, Bytes: width of the length slot (1, 2 or 4)
};

/// The packed rows of one statement. A row is: one null bit per column, then each column's
/// fixed slot (the value itself for numbers and dates, the byte length for texts and blobs),
/// then the bytes of the texts and blobs in column order. A row of the candidate grid (a key
/// and a name) takes some 30 bytes.
///
/// The arena is made of chunks that are given back to the system once every row in them was
/// released, so a window over a long result holds only the rows it keeps.
class RowStore final {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    /// Sets the columns; drops every row.
    void setLayout(std::vector<StoredColumn> columns);
    /// Names the layout: a new number each time one is set, in any store, so that a writer can
    /// tell whether what it worked out from the columns still holds.
    std::uint64_t layoutId() const { return m_layoutId; }
    const std::vector<StoredColumn>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    /// Bytes of a row before its texts: the null bits and the fixed slots.
    unsigned fixedSize() const { return m_fixedSize; }
    /// The length slot's width for a text or blob column whose longest value takes `capacity`
    /// bytes (0: unbounded).
    static unsigned lengthWidth(std::size_t capacity);

    /// Room for a row of `size` bytes (not initialised); stays valid until the row is released
    /// or the store is cleared.
    unsigned char* allocate(std::size_t size);
    /// Room for a row of at most `most` bytes, written before its size is known; the row is
    /// taken by commit() with its size. Nothing is taken until then.
    unsigned char* reserve(std::size_t most);
    void commit(std::size_t size)
    {
        m_open->used += size;
        ++m_open->live;
        m_used += size;
    }
    /// Gives a row's bytes back; its chunk returns to the system when no row in it is left.
    void release(const unsigned char* row);
    void clear();

    QVariant value(const unsigned char* row, int column) const;
    bool isNull(const unsigned char* row, int column) const
    {
        return (row[column >> 3] & (1u << (column & 7))) != 0;
    }
    std::size_t rowSize(const unsigned char* row) const;
    /// The exact form (ExactValue) of a column that value() rounds: a NUMERIC, a TIME or a
    /// TIMESTAMP; null for other columns and for nulls.
    QVariant exactValue(const unsigned char* row, int column) const;

    /// The exact text (as in ExactValue) of a value of a NUMERIC or time column given as the
    /// program holds it (double, QTime, QDateTime); empty for other kinds.
    static QByteArray exactText(const StoredColumn& column, const QVariant& value);

    /// Bytes the rows use now, and bytes the arena holds from the system.
    std::size_t bytesUsed() const { return m_used; }
    std::size_t bytesHeld() const { return m_held; }

    // Writing a row (used by the statement that fetched it).
    static void setNull(unsigned char* row, int column) { row[column >> 3] |= std::uint8_t(1u << (column & 7)); }
    static void writeLength(unsigned char* slot, unsigned width, std::uint32_t length);
    static std::uint32_t readLength(const unsigned char* slot, unsigned width);

private:
    struct Chunk {
        unsigned char* bytes = nullptr;
        std::size_t capacity = 0;
        std::size_t used = 0;
        int live = 0;
    };
    /// Where the text or blob bytes of a column begin in a row, and how many there are.
    std::pair<std::size_t, std::uint32_t> varBytes(const unsigned char* row, int column) const;
    void freeChunk(Chunk& c);
    void keepOrFree(unsigned char* bytes, std::size_t capacity);

    std::vector<StoredColumn> m_columns;
    unsigned m_fixedSize = 0;
    std::uint64_t m_layoutId = 0;
    std::map<const unsigned char*, Chunk> m_chunks;  // by first byte
    Chunk* m_open = nullptr;                          // the chunk rows are appended to
    std::size_t m_nextChunk = 0;
    std::size_t m_used = 0;
    std::size_t m_held = 0;
    std::vector<unsigned char*> m_spares;  // emptied chunks of the largest size, kept for reuse
};

} // namespace db::detail
