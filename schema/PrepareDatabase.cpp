#include "schema/PrepareDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "schema/SqlScript.h"

#include <QElapsedTimer>
#include <QFile>

#include <firebird/Interface.h>

static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace {

/// Sets what the database keeps for every attachment: synchronous page writes and the size of
/// the page cache (0: the server's default). A fill of millions of rows in one transaction
/// evicts pages all along; written synchronously, each eviction waits for the disk.
void setWriteMode(const QString& database, const QString& user, const QString& password, bool forcedWrites, int pageBuffers)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
        dpb->insertInt(&status, isc_dpb_force_write, forcedWrites ? 1 : 0);
        dpb->insertInt(&status, isc_dpb_set_page_buffers, pageBuffers);
        IAttachment* attachment = master->getDispatcher()->attachDatabase(
            &status, database.toUtf8().constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
        dpb = nullptr;
        attachment->detach(&status);
    } catch (const FbException& e) {
        if (dpb)
            dpb->dispose();
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        status.dispose();
        throw db::DbError(QString::fromUtf8(text));
    }
    status.dispose();
}

} // namespace

namespace schema {

namespace {

/// A script built into the program; empty when missing.
QString builtInScript(const QString& name)
{
    initSchemaResources();
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString schemaScript() { return builtInScript(QStringLiteral("korvane.sql")); }

QString accessScript() { return builtInScript(QStringLiteral("access.sql")); }

QString personDataScript() { return builtInScript(QStringLiteral("person.sql")); }

void runUpdateScript(db::Connection& connection, const QString& script)
{
    // Statements end with '@', as "Atualizar Estrutura BD" reads them; each is committed before
    // the next, which may use what it created.
    for (const QString& statement : script.split(QLatin1Char('@')))
        if (!statement.trimmed().isEmpty())
            runSqlScript(connection, QStringLiteral("SET TERM @ ;\n") + statement + QStringLiteral("@\n"));
}

void prepareDatabase(const QString& databaseName, const QString& user, const QString& password)
{
    db::Connection::createDatabase(databaseName, user, password);
    db::Connection connection;
    connection.setDatabaseName(databaseName);
    connection.setUserName(user);
    connection.setPassword(password);
    runSqlScript(connection, schemaScript());
    runUpdateScript(connection, accessScript());
    runUpdateScript(connection, personDataScript());
    connection.close();
}

DemoDatabaseTimes prepareDemoDatabase(const QString& databaseName, const QString& user, const QString& password,
                                      int candidates, unsigned seed)
{
    DemoDatabaseTimes times;
    QElapsedTimer timer;
    timer.start();
    prepareDatabase(databaseName, user, password);
    times.preparedMs = timer.restart();
    // 32,768 pages of 8 KB keep the indexes of a million candidates in memory. The commit at the
    // end and the writes switched back make the file as safe as any.
    setWriteMode(databaseName, user, password, false, 32768);
    {
        db::Connection connection;
        connection.setDatabaseName(databaseName);
        connection.setUserName(user);
        connection.setPassword(password);
        fillDemoData(connection, candidates, seed);
    }
    setWriteMode(databaseName, user, password, true, 0);
    times.filledMs = timer.elapsed();
    return times;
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
