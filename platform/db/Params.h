#pragma once

#include "platform/db/FieldType.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

/// A named parameter of a statement. Its data type is the type of the value last assigned
/// (a text, an integer, a date, ...) unless set explicitly; the server converts the value to
/// the type the statement needs. A text sent where the statement needs a date is read
/// day/month/year.
class Param final {
public:
    explicit Param(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    FieldType dataType() const { return m_dataType; }
    void setDataType(FieldType t) { m_dataType = t; }

    const QVariant& value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    /// Assigns the value and takes the data type from it.
    void setValue(const QVariant& v);
    void setAsString(const QString& v);
    void setAsInteger(int v);
    void setAsSmallInt(int v);
    void setAsDouble(double v);
    void setAsDate(const QDate& v);
    void setAsDateTime(const QDateTime& v);
    /// Makes the value null and keeps the data type.
    void clear() { m_value = QVariant(); }

    QString asString() const;

private:
    QString m_name;
    FieldType m_dataType = FieldType::Unknown;
    QVariant m_value;
};

/// The parameters of a statement, in the order of their first appearance in its text.
/// Names are compared without regard to case.
class Params final {
public:
    int count() const { return int(m_items.size()); }
    Param& at(int i) { return *m_items.at(size_t(i)); }
    const Param& at(int i) const { return *m_items.at(size_t(i)); }
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    /// Throws DbError when the statement has no parameter of that name.
    Param& byName(const QString& name);
    Param& operator[](const QString& name) { return byName(name); }

    /// Replaces the list by the names given; values of names that stay are kept.
    void reset(const QStringList& names);
    void clearValues();

private:
    std::vector<std::unique_ptr<Param>> m_items;
};

FieldType fieldTypeOf(const QVariant& v);

} // namespace db
