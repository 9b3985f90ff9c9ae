/*
 * Wraps one prepared Firebird statement. prepare asks the server for it in a transaction, turns
 * its input and output metadata into field types, column definitions and offsets, and sizes one
 * output message buffer that every fetch and execute reuses. Rows come back in one of two ways:
 * decodeRow converts them to QVariant (fetch, execute), or packRow copies their raw bytes into a
 * RowStore using a per-column plan that planPacking works out once per store layout. InputMessage
 * builds the inputs anew for each call. A cursor must be opened with openCursor before fetch,
 * fetchNext or packRow, and free runs before each new prepare.
 */
#include "platform/db/Statement.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FbClient.h"
#include "platform/db/StatementInput.h"
#include "platform/db/Transaction.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

namespace db::detail {

using namespace Firebird;

namespace {


// Maps a Firebird message type, with its nullable bit already cleared by callers, to the field
// type shown to users. A negative scale turns any of the three integer types into Numeric: an
// INTEGER with scale -2 reports Numeric, and one with scale 0 reports Integer. Blob subtype 1
// holds text and becomes Memo.
FieldType fieldTypeOf(unsigned type, int subType, int scale)
{
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::String;
    case SQL_SHORT:
        return scale < 0 ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG:
        return scale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64:
        return scale < 0 ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_BLOB:
        return subType == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

// Bytes the server reserves per character in a text message, used to turn a byte length back into
// characters: a UTF8 VARCHAR(10) arrives with length 40 and reports size 10. Every other character
// set counts one byte per character.
int bytesPerChar(unsigned charset)
{
    switch (charset) {
    case kCharsetUtf8:
        return 4;
    case 3: // UNICODE_FSS
        return 3;
    default:
        return 1;
    }
}

double power10(int n) { return std::pow(10.0, n); }

// Reads a whole blob by its id into memory, asking for up to 32768 bytes at a time. Both RESULT_OK
// and RESULT_SEGMENT carry data, the latter a segment longer than the buffer that continues on the
// next call. Any other result ends the loop, and the blob is then closed.
QByteArray readBlob(fb::Status& st, IAttachment* att, ITransaction* tra, ISC_QUAD id)
{
    IBlob* blob = att->openBlob(&st, tra, &id, 0, nullptr);
    QByteArray out;
    char segment[32768];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof segment, segment, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
            out.append(segment, got);
        else
            break;
    }
    blob->close(&st);
    return out;
}

} // namespace

Statement::Statement(Connection* connection) : m_connection(connection) {}

// Swallows anything free throws, so a failure to drop server handles never escapes the destructor.
Statement::~Statement()
{
    try {
        free();
    } catch (...) {
    }
}

// Frees any previous statement, cursor and metadata first, so one Statement can be prepared again
// with new text. It records the connection's generation so isPrepared can detect a later reattach.
// On failure it frees the half-built state before rethrowing, leaving the object unprepared.
void Statement::prepare(Transaction& transaction, const QString& sql)
{
    free();
    fb::Status st;
    try {
        IAttachment* att = m_connection->attachment();
        const QByteArray text = sql.toUtf8();
        m_statement = att->prepare(&st, transaction.handle(), unsigned(text.size()), text.constData(),
                                   SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        m_generation = m_connection->generation();
        m_hasCursor = (m_statement->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;
        const unsigned type = m_statement->getType(&st);
        // Only UPDATE and DELETE count as changing rows; INSERT and every other kind leave this
        // false.
        m_changesRows = type == isc_info_sql_stmt_update || type == isc_info_sql_stmt_delete;
        m_inMeta = m_statement->getInputMetadata(&st);
        m_outMeta = m_statement->getOutputMetadata(&st);
        describeInput();
        describeOutput();
    } catch (const FbException& e) {
        free();
        fb::rethrow(e);
    }
}

// Records one field type per "?" marker, in marker order, for inputType. The low bit of a message
// type is its nullable flag and is cleared before mapping.
void Statement::describeInput()
{
    fb::Status st;
    m_inputTypes.clear();
    const unsigned n = m_inMeta->getCount(&st);
    for (unsigned i = 0; i < n; ++i)
        m_inputTypes.push_back(fieldTypeOf(m_inMeta->getType(&st, i) & ~1u, m_inMeta->getSubType(&st, i),
                                           m_inMeta->getScale(&st, i)));
}

// Caches each output column's type, offsets and length for decoding and packing, and builds the
// FieldDef shown to users. The alias is the name unless the column has none. Scale is kept as a
// positive digit count (-2 becomes 2), and text sizes are in characters. The buffer is sized to
// exactly one message and zeroed; planPacking may grow it later.
void Statement::describeOutput()
{
    fb::Status st;
    m_columns.clear();
    m_outColumns.clear();
    const unsigned n = m_outMeta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        OutputColumn c{m_outMeta->getType(&st, i) & ~1u, m_outMeta->getSubType(&st, i),
                       m_outMeta->getOffset(&st, i),  m_outMeta->getNullOffset(&st, i),
                       m_outMeta->getLength(&st, i),  m_outMeta->getScale(&st, i)};
        m_outColumns.push_back(c);
        FieldDef def;
        def.sourceName = QString::fromUtf8(m_outMeta->getField(&st, i));
        def.relation = QString::fromUtf8(m_outMeta->getRelation(&st, i));
        def.name = QString::fromUtf8(m_outMeta->getAlias(&st, i));
        if (def.name.isEmpty())
            def.name = def.sourceName;
        def.type = fieldTypeOf(c.type, c.subType, c.scale);
        def.scale = c.scale < 0 ? -c.scale : 0;
        def.required = !m_outMeta->isNullable(&st, i);
        if (c.type == SQL_TEXT || c.type == SQL_VARYING)
            def.size = int(c.length) / bytesPerChar(m_outMeta->getCharSet(&st, i));
        else
            def.size = int(c.length);
        m_columns.push_back(std::move(def));
    }
    m_outBuffer.assign(m_outMeta->getMessageLength(&st), 0);
}

// Empty when nothing is prepared or when the server returns no plan text.
QString Statement::plan() const
{
    if (!m_statement)
        return {};
    fb::Status st;
    try {
        const char* text = m_statement->getPlan(&st, false);
        return text ? QString::fromUtf8(text) : QString();
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

bool Statement::isPrepared() const
{
    return m_statement != nullptr && m_connection->isOpen() && m_generation == m_connection->generation();
}

// Can run at any time and more than once: each handle is dropped only when set and then cleared.
// When the server refuses to free the statement, only the local handle is released. Cached column
// and input descriptions are cleared as well.
void Statement::free()
{
    closeCursor();
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_statement) {
        fb::Status st;
        try {
            m_statement->free(&st);
        } catch (const FbException&) {
            m_statement->release();
        }
        m_statement = nullptr;
    }
    m_columns.clear();
    m_outColumns.clear();
    m_inputTypes.clear();
    m_hasCursor = false;
    m_changesRows = false;
}

// Throws unless isPrepared, which also rejects a statement left over from an earlier attachment.
// Any open cursor is closed first. The transaction is remembered because fetch and packRow read
// blob contents through it.
void Statement::openCursor(Transaction& transaction, const std::vector<QVariant>& inputs)
{
    if (!isPrepared())
        throw DbError(dbText("Statement is not prepared"));
    closeCursor();
    fb::Status st;
    try {
        ITransaction* tra = transaction.handle();
        InputMessage in(st, m_connection->attachment(), tra, m_inMeta, inputs);
        m_cursor = m_statement->openCursor(&st, tra, in.meta(), in.buffer(), m_outMeta, 0);
        m_cursorTransaction = &transaction;
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

fb::Status& Statement::fetchStatus()
{
    if (!m_fetchStatus)
        m_fetchStatus = std::make_unique<fb::Status>();
    return *m_fetchStatus;
}

// Leaves the raw row in m_outBuffer for packRow or decodeRow. Any result other than RESULT_OK,
// including the end of data, gives false. Without an open cursor it returns false instead of
// throwing.
bool Statement::fetchNext()
{
    if (!m_cursor)
        return false;
    try {
        return m_cursor->fetchNext(&fetchStatus(), m_outBuffer.data()) == IStatus::RESULT_OK;
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

// Converts the row just fetched, using the cursor's transaction, which blob columns need to read
// their contents.
bool Statement::fetch(std::vector<QVariant>& row)
{
    if (!fetchNext())
        return false;
    row = decodeRow(m_outBuffer.data(), *m_cursorTransaction);
    return true;
}

// Derives the RowStore layout from the output columns in the same order, so packRow can later move
// each value by position. Scale is kept as a positive digit count. Text columns get a length slot
// whose width RowStore picks from the column's byte capacity; blob columns pass 0 instead of a
// capacity. Column types with no mapping become Absent, which packRow marks as null.
std::vector<StoredColumn> Statement::storedColumns() const
{
    std::vector<StoredColumn> out;
    out.reserve(m_outColumns.size());
    for (const OutputColumn& c : m_outColumns) {
        StoredColumn s;
        s.scale = c.scale < 0 ? -c.scale : 0;
        switch (c.type) {
        case SQL_TEXT:
        case SQL_VARYING:
            s.kind = Stored::Text;
            s.lengthBytes = RowStore::lengthWidth(c.length);
            break;
        case SQL_SHORT:
            s.kind = Stored::Int16;
            break;
        case SQL_LONG:
            s.kind = Stored::Int32;
            break;
        case SQL_INT64:
            s.kind = Stored::Int64;
            break;
        case SQL_FLOAT:
            s.kind = Stored::Float32;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            s.kind = Stored::Float64;
            break;
        case SQL_TYPE_DATE:
            s.kind = Stored::Date;
            break;
        case SQL_TYPE_TIME:
            s.kind = Stored::Time;
            break;
        case SQL_TIMESTAMP:
            s.kind = Stored::Timestamp;
            break;
        case SQL_BOOLEAN:
            s.kind = Stored::Boolean;
            break;
        case SQL_BLOB:
            s.kind = c.subType == 1 ? Stored::Memo : Stored::Bytes;
            s.lengthBytes = RowStore::lengthWidth(0);
            break;
        default:
            s.kind = Stored::Absent;
            break;
        }
        out.push_back(s);
    }
    return out;
}

namespace {

/// Bytes past the end of the message and of a reserved row that the copying of texts may read
/// and write: it moves them sixteen bytes at a time rather than calling memcpy for a few bytes.
constexpr std::size_t kCopySlack = 16;
/// Rows whose texts may take more than this are measured before they are written, so that a
/// wide statement does not reserve a large room for every row.
constexpr std::size_t kMostReserved = 64 * 1024;

// Copies n bytes rounded up to whole 16-byte blocks. For n = 20 it copies 32, touching 12 bytes
// past the value in both source and destination, which kCopySlack pays for in the message and in
// the reserved row. For n = 0 it copies nothing.
inline void copyTextBytes(unsigned char* to, const unsigned char* from, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 16)
        std::memcpy(to + i, from + i, 16);
}

// Writes a length into a slot of 1, 2 or 4 bytes in host byte order. The value is cut to the
// width, so the store's layout must pick a width that the column's longest value fits.
inline void putLength(unsigned char* slot, unsigned width, std::uint32_t length)
{
    if (width == 1) {
        *slot = std::uint8_t(length);
    } else if (width == 2) {
        const auto v = std::uint16_t(length);
        std::memcpy(slot, &v, 2);
    } else {
        std::memcpy(slot, &length, 4);
    }
}

// A nonzero indicator means null; memcpy reads it without assuming it is aligned.
inline bool nullIn(const unsigned char* msg, unsigned nullSource)
{
    short flag;
    std::memcpy(&flag, msg + nullSource, sizeof flag);
    return flag != 0;
}

// Length of a CHAR value without its trailing space padding: "ab" in CHAR(5) gives 2, and a value
// made only of spaces gives 0.
inline std::uint32_t charLength(const unsigned char* data, unsigned capacity)
{
    unsigned len = capacity;
    while (len > 0 && data[len - 1] == ' ')
        --len;
    return len;
}

} // namespace

// Turns the store's layout into one PackStep per column present in both the layout and the output,
// and remembers the layout id so packRow replans only when the store changes. It also adds up the
// largest a row can be without blobs: the fixed part plus every text column's full capacity. With
// a fixed part of 40 and two text capacities of 400, that is 840, reserved for every row. Past
// kMostReserved the total becomes 0, and packRow measures each row's texts instead.
void Statement::planPacking(const RowStore& store)
{
    const std::vector<StoredColumn>& layout = store.columns();
    m_pack.clear();
    m_packBlobsToo = false;
    std::size_t most = store.fixedSize();
    for (size_t i = 0; i < m_outColumns.size() && i < layout.size(); ++i) {
        const OutputColumn& c = m_outColumns[i];
        const StoredColumn& s = layout[i];
        PackStep p{PackStep::Absent, std::uint8_t(s.lengthBytes), 0, c.offset, c.nullOffset, s.fixedOffset, 0};
        switch (s.kind) {
        case Stored::Absent:
            break;
        case Stored::Boolean:
            p.op = PackStep::Boolean;
            p.slotBytes = 1;
            break;
        case Stored::Int16:
            p.op = PackStep::Copy2;
            p.slotBytes = 2;
            break;
        case Stored::Int32:
        case Stored::Float32:
        case Stored::Date:
        case Stored::Time:
            p.op = PackStep::Copy4;
            p.slotBytes = 4;
            break;
        case Stored::Int64:
        case Stored::Float64:
        case Stored::Timestamp:
            p.op = PackStep::Copy8;
            p.slotBytes = 8;
            break;
        case Stored::Text:
            // CHAR values arrive padded with spaces and lose the padding when packed; VARYING
            // values carry their own two-byte length.
            p.op = c.type == SQL_VARYING ? PackStep::Varying : PackStep::Char;
            p.slotBytes = std::uint8_t(s.lengthBytes);
            p.capacity = c.length;
            most += c.length;
            break;
        case Stored::Memo:
        case Stored::Bytes:
            p.op = PackStep::Blob;
            p.slotBytes = std::uint8_t(s.lengthBytes);
            // Any blob column makes packRow read blob contents before it reserves the row.
            m_packBlobsToo = true;
            break;
        }
        m_pack.push_back(p);
    }
    m_packMost = most <= kMostReserved ? most : 0;
    m_packLayout = store.layoutId();
    // The copying of texts reads up to kCopySlack bytes past a value at the end of the message.
    if (m_outMeta) {
        fb::Status st;
        try {
            const std::size_t padded = m_outMeta->getMessageLength(&st) + kCopySlack;
            // Only grows the buffer, so padding added for an earlier layout is kept.
            if (m_outBuffer.size() < padded)
                m_outBuffer.resize(padded, 0);
        } catch (const FbException& e) {
            fb::rethrow(e);
        }
    }
}

// Sums what the Varying and Char steps will write for the current message, skipping null values,
// so a row can be reserved at its real size when m_packMost is 0.
std::size_t Statement::textBytes() const
{
    const unsigned char* msg = m_outBuffer.data();
    std::size_t bytes = 0;
    for (const PackStep& p : m_pack) {
        if ((p.op != PackStep::Varying && p.op != PackStep::Char) || nullIn(msg, p.nullSource))
            continue;
        if (p.op == PackStep::Varying) {
            std::uint16_t len;
            std::memcpy(&len, msg + p.source, sizeof len);
            bytes += len;
        } else {
            bytes += charLength(msg + p.source, p.capacity);
        }
    }
    return bytes;
}

// Copies the row now in m_outBuffer into the store and returns where it begins. The row starts
// with one null bit per pack step, followed by the store's fixed slots and then the variable bytes
// of texts and blobs in column order.
const unsigned char* Statement::packRow(RowStore& store)
{
    if (m_packLayout != store.layoutId())
        planPacking(store);
    const unsigned char* msg = m_outBuffer.data();
    // Blobs first: their bytes decide the row's size, and a failed read leaves no row behind.
    std::size_t blobBytes = 0;
    if (m_packBlobsToo) {
        // Contents are kept in pack order, so the loop below takes them by a running index.
        m_packBlobs.clear();
        for (const PackStep& p : m_pack) {
            if (p.op != PackStep::Blob || nullIn(msg, p.nullSource))
                continue;
            ISC_QUAD id;
            std::memcpy(&id, msg + p.source, sizeof id);
            try {
                m_packBlobs.push_back(readBlob(fetchStatus(), m_connection->attachment(), m_cursorTransaction->handle(), id));
            } catch (const FbException& e) {
                fb::rethrow(e);
            }
            blobBytes += std::size_t(m_packBlobs.back().size());
        }
    }
    // For example, with m_packMost 840, two blobs of 100 bytes and the slack of 16, it reserves
    // 1056 bytes even if the texts turn out shorter.
    const std::size_t most = (m_packMost ? m_packMost : store.fixedSize() + textBytes()) + blobBytes + kCopySlack;
    unsigned char* row = store.reserve(most);
    unsigned char* var = row + store.fixedSize();
    // Only the null bitmap is cleared here; every fixed slot is either written or zeroed below,
    // and variable bytes go only as far as var advances.
    std::memset(row, 0, (m_pack.size() + 7) / 8);
    size_t blob = 0;
    for (size_t i = 0; i < m_pack.size(); ++i) {
        const PackStep& p = m_pack[i];
        unsigned char* slot = row + p.slot;
        if (p.op == PackStep::Absent || nullIn(msg, p.nullSource)) {
            // Column i sets bit i mod 8 of byte i / 8: a null in column 9 sets bit 1 of byte 1.
            row[i >> 3] |= std::uint8_t(1u << (i & 7));
            // Zeroed, so that a row read again has the same bytes as when it was first read.
            switch (p.slotBytes) {
            case 0:
                break;
            case 1:
                *slot = 0;
                break;
            case 2:
                std::memset(slot, 0, 2);
                break;
            case 4:
                std::memset(slot, 0, 4);
                break;
            default:
                std::memset(slot, 0, 8);
                break;
            }
            continue;
        }
        const unsigned char* data = msg + p.source;
        switch (p.op) {
        case PackStep::Absent:
            break;
        case PackStep::Boolean:
            *slot = *data != 0 ? 1 : 0;
            break;
        case PackStep::Copy2:
            std::memcpy(slot, data, 2);
            break;
        case PackStep::Copy4:
            std::memcpy(slot, data, 4);
            break;
        case PackStep::Copy8:
            std::memcpy(slot, data, 8);
            break;
        case PackStep::Varying: {
            std::uint16_t len;
            std::memcpy(&len, data, sizeof len);
            // The slot holds the byte count, and the bytes themselves go to the variable area,
            // which grows with each text in column order.
            putLength(slot, p.lengthBytes, len);
            copyTextBytes(var, data + 2, len);
            var += len;
            break;
        }
        case PackStep::Char: {
            const std::uint32_t len = charLength(data, p.capacity);
            putLength(slot, p.lengthBytes, len);
            copyTextBytes(var, data, len);
            var += len;
            break;
        }
        case PackStep::Blob: {
            // Blob bytes are copied exactly, without the 16-byte rounding; their share of the
            // reservation was counted in blobBytes.
            const QByteArray& bytes = m_packBlobs[blob++];
            putLength(slot, p.lengthBytes, std::uint32_t(bytes.size()));
            std::memcpy(var, bytes.constData(), size_t(bytes.size()));
            var += size_t(bytes.size());
            break;
        }
        }
    }
    // Commits only the bytes used (the fixed part plus the texts and blobs written), not the slack
    // or unused capacity.
    store.commit(std::size_t(var - row));
    return row;
}

// Clears the cursor's transaction too, so nothing reads blobs through it once the cursor is gone.
void Statement::closeCursor()
{
    if (!m_cursor)
        return;
    fb::Status st;
    try {
        m_cursor->close(&st);
    } catch (const FbException&) {
        // The cursor died with its transaction or attachment; only the handle is left to drop.
        m_cursor->release();
    }
    m_cursor = nullptr;
    m_cursorTransaction = nullptr;
}

// Runs a statement that has no cursor, with a fresh input message. The output message is passed
// only when the statement describes output columns, and it is decoded into out only if out is
// given; otherwise the returned values are dropped. The count comes from the server's
// affected-records figure.
qint64 Statement::execute(Transaction& transaction, const std::vector<QVariant>& inputs, std::vector<QVariant>* out)
{
    if (!isPrepared())
        throw DbError(dbText("Statement is not prepared"));
    fb::Status st;
    try {
        ITransaction* tra = transaction.handle();
        InputMessage in(st, m_connection->attachment(), tra, m_inMeta, inputs);
        const bool hasOutput = !m_columns.empty();
        m_statement->execute(&st, tra, in.meta(), in.buffer(), hasOutput ? m_outMeta : nullptr,
                             hasOutput ? m_outBuffer.data() : nullptr);
        if (out && hasOutput)
            *out = decodeRow(m_outBuffer.data(), transaction);
        return qint64(m_statement->getAffectedRecords(&st));
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

// Converts one message into QVariants in column order, and a null indicator gives an invalid
// QVariant. Scaled integers become doubles: an INTEGER holding 12345 with scale -2 gives 12345 /
// 100 = 123.45, while scale 0 keeps an int. CHAR values lose trailing spaces. Time fractions are
// tenths of a millisecond, so 2500 becomes 250 ms. Blobs are read whole through the given
// transaction: subtype 1 becomes a QString, the rest a QByteArray.
std::vector<QVariant> Statement::decodeRow(const unsigned char* buffer, Transaction& transaction) const
{
    std::vector<QVariant> row;
    row.reserve(m_outColumns.size());
    fb::Status st;
    for (size_t i = 0; i < m_outColumns.size(); ++i) {
        const OutputColumn& c = m_outColumns[i];
        if (*reinterpret_cast<const short*>(buffer + c.nullOffset) != 0) {
            row.emplace_back();
            continue;
        }
        const unsigned char* data = buffer + c.offset;
        switch (c.type) {
        case SQL_TEXT: {
            QString s = QString::fromUtf8(reinterpret_cast<const char*>(data), c.length);
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            row.emplace_back(s);
            break;
        }
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, data, sizeof len);
            row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(data + 2), len));
            break;
        }
        case SQL_SHORT: {
            short v;
            std::memcpy(&v, data, sizeof v);
            row.emplace_back(c.scale < 0 ? QVariant(v / power10(-c.scale)) : QVariant(int(v)));
            break;
        }
        case SQL_LONG: {
            qint32 v;
            std::memcpy(&v, data, sizeof v);
            row.emplace_back(c.scale < 0 ? QVariant(v / power10(-c.scale)) : QVariant(int(v)));
            break;
        }
        case SQL_INT64: {
            qint64 v;
            std::memcpy(&v, data, sizeof v);
            row.emplace_back(c.scale < 0 ? QVariant(double(v) / power10(-c.scale)) : QVariant(qlonglong(v)));
            break;
        }
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, data, sizeof v);
            row.emplace_back(double(v));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, data, sizeof v);
            row.emplace_back(v);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, data, sizeof d);
            unsigned y, m, dd;
            fb::util()->decodeDate(d, &y, &m, &dd);
            row.emplace_back(QDate(int(y), int(m), int(dd)));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, data, sizeof t);
            unsigned h, mi, s, f;
            fb::util()->decodeTime(t, &h, &mi, &s, &f);
            row.emplace_back(QTime(int(h), int(mi), int(s), int(f / 10)));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            unsigned y, m, dd, h, mi, s, f;
            fb::util()->decodeDate(ts.timestamp_date, &y, &m, &dd);
            fb::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
            row.emplace_back(QDateTime(QDate(int(y), int(m), int(dd)), QTime(int(h), int(mi), int(s), int(f / 10))));
            break;
        }
        case SQL_BOOLEAN:
            row.emplace_back(*data != 0);
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            try {
                const QByteArray bytes = readBlob(st, m_connection->attachment(), transaction.handle(), id);
                row.emplace_back(c.subType == 1 ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes));
            } catch (const FbException& e) {
                fb::rethrow(e);
            }
            break;
        }
        default:
            row.emplace_back();
            break;
        }
    }
    return row;
}

} // namespace db::detail
