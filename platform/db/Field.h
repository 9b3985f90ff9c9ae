#pragma once

#include "platform/db/FieldType.h"

#include <QString>
#include <QVariant>

#include <optional>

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

/// How a field gets its value.
enum class FieldKind {
    Data,        // a column of the result
    Lookup,      // the text of a code: another column's value looked up in a list
    Calculated,  // computed by the program from the other fields of the row
};

/// Horizontal placement of a field's text in a control or grid cell.
enum class FieldAlignment { Left, Right, Center };

/// One column of the current row. Values are QVariants of the column's type: QString, int,
/// qlonglong, double, QDate, QTime, QDateTime, bool, QByteArray; null when the column is null.
///
/// Besides its value a field carries how windows show it: a label, visibility, width,
/// alignment and display format, and whether it may change or must be filled.
class Field final {
public:
    Field(FieldValueSource* source, int index, FieldDef def, FieldKind kind = FieldKind::Data)
        : m_source(source), m_index(index), m_def(std::move(def)), m_kind(kind)
    {
    }

    const FieldDef& def() const { return m_def; }
    const QString& name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int index() const { return m_index; }
    FieldKind kind() const { return m_kind; }
    bool isData() const { return m_kind == FieldKind::Data; }

    // ---- presentation
    /// The text that names the field to the operator (its name unless set).
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    /// Width in characters a grid gives the field; the column's size (at most 40) unless set.
    int displayWidth() const;
    void setDisplayWidth(int characters) { m_displayWidth = characters; }
    /// Numbers to the right, everything else to the left, unless set.
    FieldAlignment alignment() const;
    void setAlignment(FieldAlignment a) { m_alignment = a; }
    /// For numbers: a pattern such as "0.00" or "#,##0.00" (decimals, thousands grouping);
    /// for dates and times: a QDateTime format such as "dd/MM/yyyy". Empty: the default.
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    /// Number of decimals shown for Float and Numeric columns without a display format; -1: as stored.
    void setDisplayDecimals(int d) { m_displayDecimals = d; }

    // ---- editing rules
    /// Lookup and calculated fields are always read-only.
    bool isReadOnly() const { return m_readOnly || m_kind != FieldKind::Data; }
    void setReadOnly(bool on) { m_readOnly = on; }
    /// Whether posting refuses a null: as set by the program, otherwise as the table the
    /// dataset writes to declares the column (NOT NULL without a default).
    bool isRequired() const { return m_requiredOverride.value_or(m_def.required); }
    void setRequired(bool on) { m_requiredOverride = on; }

    // ---- value
    QVariant value() const { return m_source->fieldValue(m_index); }
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    int asInteger() const;   // null reads as 0
    qlonglong asLargeInt() const;
    double asDouble() const; // null reads as 0
    QDate asDate() const;
    QDateTime asDateTime() const;
    /// The text a control shows: dates dd/mm/yyyy, decimals with the display format.
    QString displayText() const { return displayTextOf(value()); }
    /// The text of any value of this field (a grid cell of another row).
    QString displayTextOf(const QVariant& v) const;

    /// Sets the value, converted to the column's type. A text for a date column is read
    /// day/month/year; an empty text makes a non-text column null. Throws DbError when the
    /// text cannot be read as the column's type or the field is read-only. The dataset must be
    /// in edit or insert state.
    void setValue(const QVariant& v);
    void setAsString(const QString& v) { setValue(QVariant(v)); }
    void setAsInteger(int v) { setValue(QVariant(v)); }
    void setAsDouble(double v) { setValue(QVariant(v)); }
    void setAsDate(const QDate& v) { setValue(QVariant(v)); }
    void clear() { setValue(QVariant()); }

    /// Converts a value to the representation of a column of the given type.
    static QVariant convert(const QVariant& v, FieldType type, const QString& fieldName);

private:
    friend class DataSet;
    // The dataset renumbers its own fields and learns from the table which ones are required.
    void setIndex(int i) { m_index = i; }
    void setDef(FieldDef def) { m_def = std::move(def); }
    void setTableRequired(bool on) { m_def.required = on; }

    FieldValueSource* m_source;
    int m_index;
    FieldDef m_def;
    FieldKind m_kind;
    QString m_displayLabel;
    QString m_displayFormat;
    bool m_visible = true;
    int m_displayWidth = 0;
    std::optional<FieldAlignment> m_alignment;
    bool m_readOnly = false;
    std::optional<bool> m_requiredOverride;
    int m_displayDecimals = 2;
};

QString formatValue(const QVariant& v);
bool isNumeric(FieldType t);

} // namespace db
