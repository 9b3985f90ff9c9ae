#include "platform/db/DbError.h"

namespace db {

DbError::DbError(const QString& message, long gdsCode, QString sqlState)
    : std::runtime_error(message.toStdString()), m_message(message), m_gdsCode(gdsCode),
      m_sqlState(std::move(sqlState))
{
}

bool DbError::isKeyViolation() const
{
    // unique/primary key (335544665) and foreign key (335544466) violations
    return m_gdsCode == 335544665 || m_gdsCode == 335544466 || m_sqlState == QLatin1String("23000");
}

} // namespace db
