#include "tests/support/TestDatabase.h"

#include "core/DataModule.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <stdexcept>

namespace testing_support {

namespace {

/// Templates are shared by the test programs of one machine: their file name carries a hash of
/// the schema (tables, access, a person's data) and of the demo generator's edition, so a changed
/// schema or demo gets a new template (bump the edition when the demo data changes). Each is built
/// under a private name and renamed into place, so programs running in parallel never see a
/// half-built one.
QString templateFor(int demoCandidates)
{
    // The demo's edition: 2 starts with an empty change log.
    static const QString kDemoEdition = QStringLiteral("demo-2");
    const QByteArray hash =
        QCryptographicHash::hash((schema::schemaScript() + schema::accessScript() + schema::personDataScript() + kDemoEdition).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    const QString folder = QDir::tempPath() + QStringLiteral("/korvane-test-templates-") + QString::number(getuid());
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/%1-%2.fdb").arg(QString::fromLatin1(hash)).arg(demoCandidates);
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QFile::remove(building);
    schema::prepareDatabase(building, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    if (demoCandidates > 0) {
        db::Connection c;
        c.setDatabaseName(building);
        c.setPassword(DataModule::defaultPassword());
        schema::fillDemoData(c, demoCandidates);
    }
    if (!QFile::rename(building, path))
        QFile::remove(building); // another program won the race; its template is as good
    return path;
}

} // namespace

TestDatabase::TestDatabase(int demoCandidates)
{
    m_path = m_dir.path() + QStringLiteral("/test.fdb");
    if (!QFile::copy(templateFor(demoCandidates), m_path))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    m_connection = std::make_unique<db::Connection>();
    m_connection->setDatabaseName(m_path);
    m_connection->setPassword(DataModule::defaultPassword());
}

TestDatabase::~TestDatabase()
{
    try {
        m_connection->close();
    } catch (...) {
    }
}

QVariant TestDatabase::scalar(const QString& sql)
{
    db::Transaction t(m_connection.get());
    db::Query q(m_connection.get(), &t);
    q.setSql(sql);
    q.open();
    const QVariant v = q.eof() ? QVariant() : q.field(0).value();
    q.close();
    t.commit();
    return v;
}

void TestDatabase::exec(const QString& sql)
{
    db::Transaction t(m_connection.get());
    db::Query q(m_connection.get(), &t);
    q.setParamCheck(false);  // statements may be PSQL blocks with variables of their own
    q.setSql(sql);
    q.execSql();
    t.commit();
}

QString writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(content);
    return path;
}

void writeProgramIni(const QString& appDir, const QString& databaseName)
{
    writeFile(appDir + QStringLiteral("AP001.INI"),
              (QStringLiteral("[DataBase]\nPathDataBase=") + databaseName + QLatin1Char('\n')).toUtf8());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testing_support
