#include "schema/PrepareDatabase.h"

#include "platform/db/Connection.h"
#include "schema/SqlScript.h"

#include <QFile>

static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace schema {

QString schemaScript()
{
    initSchemaResources();
    QFile f(QStringLiteral(":/schema/korvane.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void prepareDatabase(const QString& databaseName, const QString& user, const QString& password)
{
    db::Connection::createDatabase(databaseName, user, password);
    db::Connection connection;
    connection.setDatabaseName(databaseName);
    connection.setUserName(user);
    connection.setPassword(password);
    runSqlScript(connection, schemaScript());
    connection.close();
}

QString cpfFromNineDigits(const QString& nineDigits)
{
    int d[11];
    for (int i = 0; i < 9; ++i)
        d[i] = nineDigits[i].unicode() - '0';
    int r1 = 0;
    for (int i = 0; i < 9; ++i)
        r1 += (i + 1) * d[i];
    r1 %= 11;
    d[9] = r1 == 10 ? 0 : r1;
    int r2 = 0;
    for (int i = 1; i < 9; ++i)
        r2 += i * d[i];
    r2 = (r2 + 9 * d[9]) % 11;
    d[10] = r2 == 10 ? 0 : r2;
    QString s;
    for (int i = 0; i < 11; ++i) {
        if (i == 3 || i == 6)
            s += QLatin1Char('.');
        if (i == 9)
            s += QLatin1Char('-');
        s += QChar('0' + d[i]);
    }
    return s;
}

} // namespace schema
