#pragma once

#include <QString>

#include <stdexcept>

namespace db {

/// An error of the database layer. Errors raised by the server keep the server's own text
/// (every line of its status vector), its primary error code and its SQLSTATE.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, long gdsCode = 0, QString sqlState = {});

    const QString& message() const { return m_message; }
    /// The server's primary error code (for example 335544665 for a key violation); 0 when
    /// the error was found by this layer itself.
    long gdsCode() const { return m_gdsCode; }
    const QString& sqlState() const { return m_sqlState; }

    bool isKeyViolation() const;

private:
    QString m_message;
    long m_gdsCode;
    QString m_sqlState;
};

} // namespace db
