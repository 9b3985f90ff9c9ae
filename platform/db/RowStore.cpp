/*
 * Implements the packed-row arena declared in RowStore.h. setLayout places the null bits and fixed
 * slots. reserve/commit and allocate hand out row space from chunks that grow in size, and release
 * and clear give that space back. value, exactValue and exactText turn stored bytes into QVariants
 * or exact text. Chunks are kept in a map keyed by their first byte, so release can find a row's
 * chunk with one lookup. m_open is the one chunk rows are appended to, and emptied chunks of the
 * largest size wait in m_spares. Reading a variable-length column walks the length slots of the
 * earlier columns, so rows must be read with the layout they were written under.
 */
#include "platform/db/RowStore.h"

#include "platform/db/ExactValue.h"

#include "platform/db/SystemMemory.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace db::detail {

namespace {

// Each new chunk doubles the last, from 16 KiB up to kHugeBlock; at most kSpareChunks emptied
// largest chunks are kept.
constexpr std::size_t kFirstChunk = 16 * 1024;
constexpr std::size_t kLargestChunk = kHugeBlock;
constexpr std::size_t kSpareChunks = 4;
/// Qt's day number of the server's day 0 (17/11/1858).
constexpr qint64 kServerDayZero = 2400001;

// memcpy reads from an unaligned slot without the alignment and aliasing problems of a pointer
// cast.
template <typename T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Turns a NUMERIC's scaled integer into a double: 12345 at scale 2 gives 123.45.
double scaled(qint64 v, int scale) { return double(v) / std::pow(10.0, scale); }

// Ten-thousandths become QTime milliseconds by dropping the last digit: 452961234 gives
// 12:34:56.123.
QTime timeOfDay(std::uint32_t tenThousandths)
{
    return QTime::fromMSecsSinceStartOfDay(int(tenThousandths / 10));
}

} // namespace

RowStore::~RowStore()
{
    // clear() may move chunks into m_spares, so the spares are freed only after it.
    clear();
    for (unsigned char* spare : m_spares)
        systemFree(spare, kLargestChunk);
}

// The counter is shared by every store, so a layout id never repeats across stores. Null bits take
// one byte per eight columns, then the fixed slots follow in column order. With 10 columns, an
// Int32 then a Text with a 1-byte length sit at offsets 2 and 6, giving a fixed size of 7.
void RowStore::setLayout(std::vector<StoredColumn> columns)
{
    static std::atomic<std::uint64_t> layouts{0};
    clear();
    m_layoutId = ++layouts;
    m_columns = std::move(columns);
    unsigned offset = unsigned((m_columns.size() + 7) / 8);
    for (StoredColumn& c : m_columns) {
        c.fixedOffset = offset;
        switch (c.kind) {
        // An Absent column takes no bytes; value() returns null for it without reading a slot.
        case Stored::Absent:
            break;
        case Stored::Boolean:
            offset += 1;
            break;
        case Stored::Int16:
            offset += 2;
            break;
        case Stored::Int32:
        case Stored::Float32:
        case Stored::Date:
        case Stored::Time:
            offset += 4;
            break;
        case Stored::Int64:
        case Stored::Float64:
        case Stored::Timestamp:
            offset += 8;
            break;
        // A text or blob's fixed slot holds only its length; its bytes come after the fixed part.
        case Stored::Text:
        case Stored::Memo:
        case Stored::Bytes:
            offset += c.lengthBytes;
            break;
        }
    }
    m_fixedSize = offset;
}

// The narrowest width that holds any length up to capacity: 200 gives 1, 300 gives 2, and 70000 or
// an unbounded 0 give 4.
unsigned RowStore::lengthWidth(std::size_t capacity)
{
    if (capacity == 0 || capacity > 0xFFFF)
        return 4;
    return capacity > 0xFF ? 2 : 1;
}

void RowStore::writeLength(unsigned char* slot, unsigned width, std::uint32_t length)
{
    switch (width) {
    case 1:
        *slot = std::uint8_t(length);
        return;
    case 2: {
        const auto v = std::uint16_t(length);
        std::memcpy(slot, &v, 2);
        return;
    }
    default:
        std::memcpy(slot, &length, 4);
        return;
    }
}

std::uint32_t RowStore::readLength(const unsigned char* slot, unsigned width)
{
    switch (width) {
    case 1:
        return *slot;
    case 2:
        return load<std::uint16_t>(slot);
    default:
        return load<std::uint32_t>(slot);
    }
}

unsigned char* RowStore::allocate(std::size_t size)
{
    unsigned char* row = reserve(size);
    commit(size);
    return row;
}

// Opens a new chunk when the open one lacks room, first dropping the old one if no committed row
// lives in it. A spare at hand makes the new chunk the largest size. A row larger than the largest
// size gets a chunk of exactly its own size.
unsigned char* RowStore::reserve(std::size_t size)
{
    if (!m_open || m_open->capacity - m_open->used < size) {
        if (m_open && m_open->live == 0)
            freeChunk(*m_open);  // nothing of it was kept
        m_nextChunk = std::min(kLargestChunk, m_nextChunk == 0 ? kFirstChunk : m_nextChunk * 2);
        if (!m_spares.empty() && size <= kLargestChunk)
            m_nextChunk = kLargestChunk;  // a spare is at hand: no reason to start small
        const std::size_t capacity = std::max(m_nextChunk, size);
        Chunk c;
        if (capacity == kLargestChunk && !m_spares.empty()) {
            c.bytes = m_spares.back();
            m_spares.pop_back();
        } else {
            c.bytes = systemAllocate(capacity);
        }
        c.capacity = capacity;
        // m_open points into the map node; std::map keeps node addresses stable as other chunks
        // are added or erased.
        m_open = &m_chunks.emplace(c.bytes, c).first->second;
        m_held += capacity;
    }
    // Nothing is counted until commit(), so a second reserve() without commit returns the same
    // address.
    return m_open->bytes + m_open->used;
}

void RowStore::release(const unsigned char* row)
{
    // upper_bound gives the first chunk starting after the row, so only the one before it can hold
    // it; the capacity check rejects pointers outside every chunk. The open chunk is kept even
    // when empty.
    auto it = m_chunks.upper_bound(row);
    if (it == m_chunks.begin())
        return;
    --it;
    Chunk& c = it->second;
    if (row >= c.bytes + c.capacity)
        return;
    // The size is read from the row's own length slots, so the row must be intact when released.
    m_used -= rowSize(row);
    if (--c.live == 0 && &c != m_open)
        freeChunk(c);
}

void RowStore::freeChunk(Chunk& c)
{
    if (&c == m_open)
        m_open = nullptr;
    m_held -= c.capacity;
    // Bytes and capacity are copied out before erase destroys the Chunk that c refers to.
    unsigned char* bytes = c.bytes;
    const std::size_t capacity = c.capacity;
    m_chunks.erase(bytes);
    keepOrFree(bytes, capacity);
}

void RowStore::keepOrFree(unsigned char* bytes, std::size_t capacity)
{
    // A few of the largest chunks are kept for the next rows (a forward-only reader frees one
    // as it fills the next; a dataset re-opens): mapping them again costs more than rows do.
    if (capacity == kLargestChunk && m_spares.size() < kSpareChunks) {
        m_spares.push_back(bytes);
        return;
    }
    systemFree(bytes, capacity);
}

void RowStore::clear()
{
    for (auto& [first, c] : m_chunks)
        keepOrFree(c.bytes, c.capacity);
    m_chunks.clear();
    m_open = nullptr;
    // Growth restarts at 16 KiB; m_held drops to 0 even though spares stay allocated.
    m_nextChunk = 0;
    m_used = 0;
    m_held = 0;
}

// A column's bytes start after the fixed part plus the lengths of every earlier variable column:
// with a fixed size of 7 and earlier lengths 3 and 5, they start at 15.
std::pair<std::size_t, std::uint32_t> RowStore::varBytes(const unsigned char* row, int column) const
{
    std::size_t start = m_fixedSize;
    for (int i = 0; i < column; ++i) {
        const StoredColumn& c = m_columns[size_t(i)];
        if (c.lengthBytes)
            start += readLength(row + c.fixedOffset, c.lengthBytes);
    }
    const StoredColumn& c = m_columns[size_t(column)];
    return {start, readLength(row + c.fixedOffset, c.lengthBytes)};
}

std::size_t RowStore::rowSize(const unsigned char* row) const
{
    std::size_t size = m_fixedSize;
    for (const StoredColumn& c : m_columns)
        if (c.lengthBytes)
            size += readLength(row + c.fixedOffset, c.lengthBytes);
    return size;
}

QVariant RowStore::value(const unsigned char* row, int column) const
{
    if (column < 0 || column >= columnCount() || isNull(row, column))
        return {};
    const StoredColumn& c = m_columns[size_t(column)];
    const unsigned char* slot = row + c.fixedOffset;
    switch (c.kind) {
    case Stored::Absent:
        return {};
    case Stored::Int16: {
        const auto v = load<qint16>(slot);
        return c.scale > 0 ? QVariant(scaled(v, c.scale)) : QVariant(int(v));
    }
    case Stored::Int32: {
        const auto v = load<qint32>(slot);
        return c.scale > 0 ? QVariant(scaled(v, c.scale)) : QVariant(int(v));
    }
    case Stored::Int64: {
        const auto v = load<qint64>(slot);
        return c.scale > 0 ? QVariant(scaled(v, c.scale)) : QVariant(qlonglong(v));
    }
    case Stored::Float32:
        return QVariant(double(load<float>(slot)));
    case Stored::Float64:
        return QVariant(load<double>(slot));
    case Stored::Date:
        return QVariant(QDate::fromJulianDay(load<qint32>(slot) + kServerDayZero));
    case Stored::Time:
        return QVariant(timeOfDay(load<std::uint32_t>(slot)));
    case Stored::Timestamp:
        return QVariant(QDateTime(QDate::fromJulianDay(load<qint32>(slot) + kServerDayZero),
                                  timeOfDay(load<std::uint32_t>(slot + 4))));
    case Stored::Boolean:
        return QVariant(*slot != 0);
    case Stored::Text:
    case Stored::Memo: {
        const auto [start, length] = varBytes(row, column);
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(row + start), qsizetype(length)));
    }
    case Stored::Bytes: {
        const auto [start, length] = varBytes(row, column);
        return QVariant(QByteArray(reinterpret_cast<const char*>(row + start), qsizetype(length)));
    }
    }
    return {};
}

namespace {

// The magnitude is negated in unsigned arithmetic, so the most negative qint64 cannot overflow.
// Padding to scale+1 digits keeps a leading zero: 5 at scale 3 gives 0005, then 0.005, and -1234
// at scale 2 gives -12.34.
QByteArray decimalText(qint64 units, int scale)
{
    // Built from the integer itself: a double would lose the digits beyond the fifteenth.
    const bool negative = units < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QByteArray digits = QByteArray::number(magnitude).rightJustified(scale + 1, '0');
    digits.insert(digits.size() - scale, '.');
    return negative ? '-' + digits : digits;
}

QByteArray timeText(std::uint32_t tenThousandths)
{
    // Hours, minutes, seconds and four fractional digits: 452961234 gives 12:34:56.1234.
    const std::uint32_t seconds = tenThousandths / 10000;
    char text[24];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%04u", seconds / 3600, seconds / 60 % 60, seconds % 60,
                  tenThousandths % 10000);
    return QByteArray(text);
}

QByteArray dateText(qint32 serverDay)
{
    return QDate::fromJulianDay(serverDay + kServerDayZero).toString(Qt::ISODate).toLatin1();
}

} // namespace

// Rebuilds exact text from what value() returned. A double is scaled back and rounded to the
// nearest integer: 123.45 at scale 2 becomes 12345 and then 123.45. A time's fourth fractional
// digit is always 0, since QTime keeps only milliseconds.
QByteArray RowStore::exactText(const StoredColumn& column, const QVariant& value)
{
    switch (column.kind) {
    case Stored::Int16:
    case Stored::Int32:
    case Stored::Int64:
        return column.scale > 0 ? decimalText(qint64(std::llround(value.toDouble() * std::pow(10.0, column.scale))), column.scale)
                                : QByteArray();
    case Stored::Time:
        return timeText(std::uint32_t(value.toTime().msecsSinceStartOfDay()) * 10);
    case Stored::Timestamp: {
        const QDateTime when = value.toDateTime();
        return dateText(qint32(when.date().toJulianDay() - kServerDayZero)) + ' '
            + timeText(std::uint32_t(when.time().msecsSinceStartOfDay()) * 10);
    }
    default:
        return {};
    }
}

// Formats the stored integer or ten-thousandths directly, so no digit is lost through a double or
// a QTime.
QVariant RowStore::exactValue(const unsigned char* row, int column) const
{
    if (column < 0 || column >= columnCount() || isNull(row, column))
        return {};
    const StoredColumn& c = m_columns[size_t(column)];
    const unsigned char* slot = row + c.fixedOffset;
    switch (c.kind) {
    case Stored::Int16:
        return c.scale > 0 ? QVariant::fromValue(ExactValue{decimalText(load<qint16>(slot), c.scale)}) : QVariant();
    case Stored::Int32:
        return c.scale > 0 ? QVariant::fromValue(ExactValue{decimalText(load<qint32>(slot), c.scale)}) : QVariant();
    case Stored::Int64:
        return c.scale > 0 ? QVariant::fromValue(ExactValue{decimalText(load<qint64>(slot), c.scale)}) : QVariant();
    case Stored::Time:
        return QVariant::fromValue(ExactValue{timeText(load<std::uint32_t>(slot))});
    case Stored::Timestamp:
        return QVariant::fromValue(
            ExactValue{dateText(load<qint32>(slot)) + ' ' + timeText(load<std::uint32_t>(slot + 4))});
    default:
        return {};
    }
}

} // namespace db::detail
