#pragma once

#include "platform/db/FieldType.h"

#include <QString>
#include <QVariant>

namespace db {

/// The description of one output column.
struct FieldDef {
    QString name;        // the column's name in the result (its alias when it has one)
    QString sourceName;  // the column of the table it comes from; empty for an expression
    QString relation;    // the table it comes from; empty for an expression
    FieldType type = FieldType::Unknown;
    int size = 0;        // characters for text columns, bytes otherwise
    int scale = 0;       // decimal places of a NUMERIC column (positive)
    bool required = false;
};

/// Where a field's value lives: the current row of a query or dataset.
class FieldValueSource {
public:
    virtual QVariant fieldValue(int index) const = 0;
    virtual void setFieldValue(int index, const QVariant& value) = 0;

protected:
    ~FieldValueSource() = default;
};

/// One column of the current row. Values are QVariants of the column's type: QString, int,
/// qlonglong, double, QDate, QTime, QDateTime, bool, QByteArray; null when the column is null.
class Field final {
public:
    Field(FieldValueSource* source, int index, FieldDef def)
        : m_source(source), m_index(index), m_def(std::move(def))
    {
    }

    const FieldDef& def() const { return m_def; }
    const QString& name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int index() const { return m_index; }
    bool isRequired() const { return m_def.required; }

    QVariant value() const { return m_source->fieldValue(m_index); }
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    int asInteger() const;   // null reads as 0
    qlonglong asLargeInt() const;
    double asDouble() const; // null reads as 0
    QDate asDate() const;
    QDateTime asDateTime() const;
    /// The text a control shows: dates dd/mm/yyyy, decimals with the display format.
    QString displayText() const;

    /// Sets the value, converted to the column's type. A text for a date column is read
    /// day/month/year; an empty text makes a non-text column null. Throws DbError when the
    /// text cannot be read as the column's type. The dataset must be in edit or insert state.
    void setValue(const QVariant& v);
    void setAsString(const QString& v) { setValue(QVariant(v)); }
    void setAsInteger(int v) { setValue(QVariant(v)); }
    void setAsDouble(double v) { setValue(QVariant(v)); }
    void setAsDate(const QDate& v) { setValue(QVariant(v)); }
    void clear() { m_source->setFieldValue(m_index, QVariant()); }

    /// Number of decimals shown by displayText() for Float and Numeric columns; -1: as stored.
    void setDisplayDecimals(int d) { m_displayDecimals = d; }

    /// Converts a value to the representation of a column of the given type.
    static QVariant convert(const QVariant& v, FieldType type, const QString& fieldName);

private:
    FieldValueSource* m_source;
    int m_index;
    FieldDef m_def;
    int m_displayDecimals = 2;
};

QString formatValue(const QVariant& v);

} // namespace db
