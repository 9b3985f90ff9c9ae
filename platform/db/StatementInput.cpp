/*
 * Builds the input message for one execution of a prepared statement from a list of QVariants. For
 * each parameter, plan picks how the value travels from its Qt type and the type the statement
 * declared, and applyType rewrites that parameter in a builder copy of the declared metadata. Only
 * after every parameter is typed are the final metadata and the zeroed buffer made, since offsets
 * depend on all the types. write then fills in each value, creating blobs in the given transaction
 * before the statement runs; the InputMessage releases the metadata it owns.
 */
#include "platform/db/StatementInput.h"

#include "platform/db/DbError.h"
#include "platform/db/ExactValue.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"

#include <QDateTime>

#include <cstring>

namespace db::detail {

using namespace Firebird;

/// How one input value travels to the server.
enum class Carrier { Null, Text, Int64, Double, Date, Time, Timestamp, Boolean, Blob, TextBlob };

// The chosen carrier with the payload it uses: bytes for Text, TextBlob and Blob, integer for
// Int64, real for Double, when for Date, Time and Timestamp, and flag for Boolean.
struct Planned {
    explicit Planned(Carrier c, QByteArray b = {}) : carrier(c), bytes(std::move(b)) {}
    Carrier carrier;
    QByteArray bytes;  // Text, Blob
    qint64 integer = 0;
    double real = 0;
    QDateTime when;
    bool flag = false;
};

namespace {

// The fraction is written in tenths of a millisecond, so 250 ms becomes 2500; decodeRow divides by
// 10 again.
ISC_TIME encodeTime(const QTime& t)
{
    return fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                  unsigned(t.msec()) * 10);
}

ISC_DATE encodeDate(const QDate& d)
{
    return fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

// Raised for a date or time text that none of the accepted formats parses, quoting the text as
// given.
[[noreturn]] void conversionError(const QVariant& v)
{
    throw DbError(dbText("conversion error from string \"%1\"").arg(v.toString()), 335544334,
                  QStringLiteral("22018"));
}

/// The longest text a VARCHAR message parameter carries; longer texts travel in a blob.
constexpr qsizetype kLongestVarying = 32765;

/// A text too long for a VARCHAR goes as a text blob: the server converts it to the target
/// and refuses it with its own message when the target is too short, never cutting it.
Planned textPlan(QByteArray bytes)
{
    // For example, 40000 bytes travel as a TextBlob, while 32765 bytes still fit the two-byte
    // length that write stores.
    const Carrier c = bytes.size() > kLongestVarying ? Carrier::TextBlob : Carrier::Text;
    return Planned(c, std::move(bytes));
}

bool isDateLike(unsigned t) { return t == SQL_TYPE_DATE || t == SQL_TIMESTAMP || t == SQL_TYPE_TIME; }

/// Decides the carrier of a value for a parameter whose statement wants `target`. Texts go as
/// UTF8 VARCHAR and numbers as BIGINT or DOUBLE, so the server converts them to the column's
/// type with its own rules and messages; only texts for dates are read here (day/month/year).
Planned plan(const QVariant& v, unsigned target)
{
    // A null stays Null whatever the target and keeps the declared type.
    if (v.isNull())
        return Planned(Carrier::Null);
    if (v.metaType() == QMetaType::fromType<ExactValue>())
        return textPlan(v.value<ExactValue>().literal);  // the server reads it back exactly
    const int id = v.typeId();
    // Blob targets always get a blob: byte arrays go as raw bytes, anything else as its formatted
    // UTF-8 text.
    if (target == SQL_BLOB) {
        if (id == QMetaType::QByteArray)
            return Planned(Carrier::Blob, v.toByteArray());
        return Planned(Carrier::Blob, formatValue(v).toUtf8());
    }
    if (isDateLike(target) && (id == QMetaType::QString || id == QMetaType::QByteArray)) {
        const QString text = v.toString();
        Planned p(target == SQL_TYPE_TIME   ? Carrier::Time
                  : target == SQL_TYPE_DATE ? Carrier::Date
                                            : Carrier::Timestamp);
        // Times take hours and minutes with optional seconds: "9:05" fails h:mm:ss and is read by
        // h:mm. The date 2000-01-01 only gives the time a QDateTime to live in, and write encodes
        // the time part alone.
        if (target == SQL_TYPE_TIME) {
            QTime t = QTime::fromString(text.trimmed(), QStringLiteral("h:mm:ss"));
            if (!t.isValid())
                t = QTime::fromString(text.trimmed(), QStringLiteral("h:mm"));
            if (!t.isValid())
                conversionError(v);
            p.when = QDateTime(QDate(2000, 1, 1), t);
        } else {
            const auto dt = parseDayMonthYearTime(text);
            if (!dt)
                conversionError(v);
            p.when = *dt;
        }
        return p;
    }
    // A Bool becomes BOOLEAN only for a boolean target and 1 or 0 otherwise. Every integer type
    // goes as Int64 and both floating types as Double, leaving the narrowing to the server. A
    // QDate for a TIMESTAMP target becomes midnight, and a QDateTime for a DATE target keeps only
    // its date when written.
    switch (id) {
    case QMetaType::Bool:
        if (target == SQL_BOOLEAN) {
            Planned p(Carrier::Boolean);
            p.flag = v.toBool();
            return p;
        } else {
            Planned p(Carrier::Int64);
            p.integer = v.toBool() ? 1 : 0;
            return p;
        }
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        Planned p(Carrier::Int64);
        p.integer = v.toLongLong();
        return p;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        Planned p(Carrier::Double);
        p.real = v.toDouble();
        return p;
    }
    case QMetaType::QDate: {
        Planned p(target == SQL_TIMESTAMP ? Carrier::Timestamp : Carrier::Date);
        p.when = v.toDate().startOfDay();
        return p;
    }
    case QMetaType::QDateTime: {
        Planned p(target == SQL_TYPE_DATE ? Carrier::Date : Carrier::Timestamp);
        p.when = v.toDateTime();
        return p;
    }
    case QMetaType::QTime: {
        Planned p(Carrier::Time);
        p.when = QDateTime(QDate(2000, 1, 1), v.toTime());
        return p;
    }
    case QMetaType::QByteArray:
        return textPlan(v.toByteArray());
    // Any other type is sent as its formatted text.
    default:
        return textPlan(formatValue(v).toUtf8());
    }
}

// Overrides the declared type of parameter i with the carrier's. Adding 1 to a type sets its
// nullable bit, so the null indicator that write sets is honoured for every overridden parameter.
// Null and Blob keep the declaration; Blob carriers only arise for blob targets.
void applyType(fb::Status& st, IMetadataBuilder* b, unsigned i, const Planned& p, unsigned target)
{
    switch (p.carrier) {
    case Carrier::Null:
    case Carrier::Blob:
        return; // keep what the statement declared
    case Carrier::TextBlob:
        b->setType(&st, i, SQL_BLOB + 1);
        b->setSubType(&st, i, 1);
        b->setScale(&st, i, 0);
        b->setCharSet(&st, i, kCharsetUtf8);
        b->setLength(&st, i, sizeof(ISC_QUAD));
        return;
    case Carrier::Text:
        b->setType(&st, i, SQL_VARYING + 1);
        b->setSubType(&st, i, 0);
        b->setScale(&st, i, 0);
        // Text is labelled UTF8 only when the target itself is text; otherwise it goes with
        // charset NONE.
        b->setCharSet(&st, i, target == SQL_VARYING || target == SQL_TEXT ? kCharsetUtf8 : kCharsetNone);
        // An empty text still declares a length of 1.
        b->setLength(&st, i, std::max<unsigned>(1, unsigned(p.bytes.size())));
        return;
    case Carrier::Int64:
        b->setType(&st, i, SQL_INT64 + 1);
        b->setScale(&st, i, 0);
        b->setLength(&st, i, 8);
        return;
    case Carrier::Double:
        b->setType(&st, i, SQL_DOUBLE + 1);
        b->setScale(&st, i, 0);
        b->setLength(&st, i, 8);
        return;
    case Carrier::Date:
        b->setType(&st, i, SQL_TYPE_DATE + 1);
        b->setLength(&st, i, 4);
        return;
    case Carrier::Time:
        b->setType(&st, i, SQL_TYPE_TIME + 1);
        b->setLength(&st, i, 4);
        return;
    case Carrier::Timestamp:
        b->setType(&st, i, SQL_TIMESTAMP + 1);
        b->setLength(&st, i, 8);
        return;
    case Carrier::Boolean:
        b->setType(&st, i, SQL_BOOLEAN + 1);
        b->setLength(&st, i, 1);
        return;
    }
}

} // namespace

// Throws when the number of values differs from the number of markers. With no parameters it
// returns early, leaving no metadata and an empty buffer. Because the builder starts from the
// declared metadata, a parameter that is not overridden keeps its declared type, length and scale.
InputMessage::InputMessage(fb::Status& st, IAttachment* att, ITransaction* tra, IMessageMetadata* declared,
                           const std::vector<QVariant>& values)
{
    const unsigned count = declared->getCount(&st);
    if (values.size() != count)
        throw DbError(dbText("Statement expects %1 parameters, %2 given").arg(count).arg(values.size()));
    if (count == 0)
        return;
    std::vector<Planned> plans;
    plans.reserve(count);
    IMetadataBuilder* b = declared->getBuilder(&st);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned target = declared->getType(&st, i) & ~1u;
        plans.push_back(plan(values[i], target));
        applyType(st, b, i, plans.back(), target);
    }
    m_meta = b->getMetadata(&st);
    b->release();
    // Zeroed, so unused bytes and alignment padding are defined.
    m_buffer.assign(m_meta->getMessageLength(&st), 0);
    for (unsigned i = 0; i < count; ++i)
        write(st, att, tra, i, plans[i]);
}

InputMessage::~InputMessage()
{
    if (m_meta)
        m_meta->release();
}

// Sets the null indicator to -1 for Null and 0 otherwise, then writes the value at the offset the
// final metadata gives.
void InputMessage::write(fb::Status& st, IAttachment* att, ITransaction* tra, unsigned i, const Planned& p)
{
    unsigned char* base = m_buffer.data();
    unsigned char* data = base + m_meta->getOffset(&st, i);
    auto* isNull = reinterpret_cast<short*>(base + m_meta->getNullOffset(&st, i));
    *isNull = p.carrier == Carrier::Null ? -1 : 0;
    switch (p.carrier) {
    case Carrier::Null:
        return;
    case Carrier::Text: {
        // Texts here are at most kLongestVarying bytes, so the length fits the two-byte prefix.
        const auto len = static_cast<unsigned short>(p.bytes.size());
        std::memcpy(data, &len, sizeof len);
        std::memcpy(data + sizeof len, p.bytes.constData(), len);
        return;
    }
    case Carrier::Int64:
        std::memcpy(data, &p.integer, 8);
        return;
    case Carrier::Double:
        std::memcpy(data, &p.real, 8);
        return;
    case Carrier::Date: {
        const ISC_DATE d = encodeDate(p.when.date());
        std::memcpy(data, &d, sizeof d);
        return;
    }
    case Carrier::Time: {
        const ISC_TIME t = encodeTime(p.when.time());
        std::memcpy(data, &t, sizeof t);
        return;
    }
    case Carrier::Timestamp: {
        ISC_TIMESTAMP ts{encodeDate(p.when.date()), encodeTime(p.when.time())};
        std::memcpy(data, &ts, sizeof ts);
        return;
    }
    case Carrier::Boolean:
        *data = p.flag ? 1 : 0;
        return;
    case Carrier::Blob:
    case Carrier::TextBlob: {
        ISC_QUAD id{};
        // The blob is created and filled in the caller's transaction, and only its id enters the
        // message. For example, 70000 bytes go as segments of 32768, 32768 and 4464.
        IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
        constexpr int kSegment = 32768;
        for (qsizetype off = 0; off < p.bytes.size(); off += kSegment) {
            const auto n = unsigned(std::min<qsizetype>(kSegment, p.bytes.size() - off));
            blob->putSegment(&st, n, p.bytes.constData() + off);
        }
        blob->close(&st);
        std::memcpy(data, &id, sizeof id);
        return;
    }
    }
}

} // namespace db::detail
