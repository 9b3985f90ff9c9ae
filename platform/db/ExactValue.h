#pragma once

#include <QByteArray>
#include <QMetaType>

namespace db {

/// A NUMERIC, TIME or TIMESTAMP value exactly as the database holds it, written as the text the
/// server reads back into the same value ("92233720368547.7580", "23:59:59.9999",
/// "2024-02-29 23:59:59.9999"). The program sees these columns as double and QTime/QDateTime,
/// which keep fifteen digits and milliseconds; a dataset binds this form instead for a value
/// nobody changed, so that posting one column never rounds the others.
struct ExactValue {
    QByteArray literal;
    bool operator==(const ExactValue& other) const { return literal == other.literal; }
};

} // namespace db

Q_DECLARE_METATYPE(db::ExactValue)
