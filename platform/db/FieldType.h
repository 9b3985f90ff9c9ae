#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace db {

/// The kind of a column or parameter value, as the data layer reports it.
enum class FieldType {
    Unknown,
    String,   // CHAR, VARCHAR
    SmallInt,
    Integer,
    BigInt,
    Float,    // FLOAT, DOUBLE PRECISION
    Numeric,  // NUMERIC/DECIMAL with a scale: exact decimals, read as double
    Date,
    Time,
    DateTime,
    Memo,     // text BLOB
    Blob,     // binary BLOB
    Boolean,
};

/// Reads a date typed in the system's order, day/month/year ("10/05/1980", "10.05.1980",
/// "10-05-1980", optionally followed by a time of day), or an ISO date "1980-05-10".
/// Impossible dates such as 31/02/2000 are refused rather than rolled over.
std::optional<QDate> parseDayMonthYear(const QString& text);

/// The same for a date with a time of day; a missing time reads as midnight.
std::optional<QDateTime> parseDayMonthYearTime(const QString& text);

} // namespace db
