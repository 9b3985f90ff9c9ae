#pragma once

#include <QString>

#include <stdexcept>

namespace db {

/// An error of the database layer. Errors raised by the server keep the server's own text
/// (every line of its status vector), its primary error code and its SQLSTATE. Errors found by
/// this layer carry a kind and, where one is concerned, the field's name, so that a window can
/// word its own message (naming its control's label) instead of showing a column name.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Server,          // raised by the database server
        General,         // any other fault found by this layer
        RequiredField,   // a required field is null when posting
        ReadOnlyField,   // a value was given to a field that cannot change
        InvalidValue,    // a value cannot be read as the field's type
        UnknownParameter,// a statement names a value the dataset does not have
        RowNotFound,     // a modify or delete touched no row
        ValueTooLong,    // a value does not fit where it goes
        MasterInserting, // a detail cannot change while its master's new row is unsaved
        ChangedMeanwhile,// another transaction changed or deleted the row since it was read
    };

    explicit DbError(const QString& message, long gdsCode = 0, QString sqlState = {});
    DbError(Kind kind, const QString& message, QString fieldName = {});

    const QString& message() const { return m_message; }
    /// The server's primary error code (for example 335544665 for a key violation); 0 when
    /// the error was found by this layer itself.
    long gdsCode() const { return m_gdsCode; }
    const QString& sqlState() const { return m_sqlState; }
    Kind kind() const { return m_kind; }
    /// The field (or parameter) the error is about; empty when none.
    const QString& fieldName() const { return m_fieldName; }

    bool isKeyViolation() const;

    /// For an invalid value: the text that was given and what the field expects ("integer",
    /// "floating point", "date"), so a window can word it with its own label.
    void setInvalidValue(const QString& given, const QString& expected)
    {
        m_given = given;
        m_expected = expected;
    }
    const QString& givenText() const { return m_given; }
    const QString& expectedKind() const { return m_expected; }

private:
    QString m_message;
    long m_gdsCode;
    QString m_sqlState;
    Kind m_kind = Kind::General;
    QString m_fieldName;
    QString m_given;
    QString m_expected;
};

/// The data layer's texts that reach operators, translatable under the context "db".
QString dbText(const char* sourceText);

} // namespace db
