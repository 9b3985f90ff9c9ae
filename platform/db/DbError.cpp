/*
 * Builds the error objects of the database layer and holds the helper that translates its operator
 * texts.
 */
#include "platform/db/DbError.h"

#include <QCoreApplication>

namespace db {

// The kind is Server exactly when a nonzero server code is given, so DbError(message) alone is
// General.
DbError::DbError(const QString& message, long gdsCode, QString sqlState)
    : std::runtime_error(message.toStdString()), m_message(message), m_gdsCode(gdsCode),
      m_sqlState(std::move(sqlState)), m_kind(gdsCode != 0 ? Kind::Server : Kind::General)
{
}

// Errors this layer finds have server code 0 and an empty SQLSTATE, which keeps isKeyViolation
// false for them.
DbError::DbError(Kind kind, const QString& message, QString fieldName)
    : std::runtime_error(message.toStdString()), m_message(message), m_gdsCode(0), m_kind(kind),
      m_fieldName(std::move(fieldName))
{
}

bool DbError::isKeyViolation() const
{
    // unique/primary key (335544665) and foreign key (335544466) violations
    return m_gdsCode == 335544665 || m_gdsCode == 335544466 || m_sqlState == QLatin1String("23000");
}

// QCoreApplication::translate returns the source text unchanged when no translation is installed.
QString dbText(const char* sourceText) { return QCoreApplication::translate("db", sourceText); }

} // namespace db
