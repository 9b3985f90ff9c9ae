/*
 * Drives the engine's services manager for backup, restore and validation. Each public call builds
 * a start request with buildRequest. run() then attaches to the manager named from the database
 * name, starts the request and passes each output line to a handler until the engine sends an
 * empty line. A backup is stopped from its handler by deleting, through a separate Connection, the
 * attachments of the same user that appeared after the backup began. backup() then throws a
 * cancellation whether or not the engine reported an error.
 */
#include "platform/db/ServiceManager.h"

#include "platform/db/DbError.h"
#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace db {

using namespace Firebird;

namespace {

/// "host:/path", "host/port:/path" and "host:C:\path" reach a server; a plain path (or a
/// Windows drive letter) is a file of the embedded engine.
QRegularExpressionMatch serverPart(const QString& databaseName)
{
    // Group 1 is the host with an optional /port and group 2 the path; requiring two characters
    // keeps a drive letter such as C: local.
    static const QRegularExpression remote(QStringLiteral(R"(^([^:/\\]{2,}(?:/\d+)?):(.+)$)"));
    return remote.match(databaseName);
}

struct ServiceDeleter {
    // If detach throws, the interface is released instead.
    void operator()(IService* service) const
    {
        fb::Status st;
        try {
            service->detach(&st);
        } catch (const FbException&) {
            service->release();
        }
    }
};

QByteArray buildRequest(const std::function<void(IXpbBuilder*, ThrowStatusWrapper*)>& fill)
{
    fb::Status st;
    IXpbBuilder* spb = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
    try {
        fill(spb, &st);
        const QByteArray bytes(reinterpret_cast<const char*>(spb->getBuffer(&st)), int(spb->getBufferLength(&st)));
        spb->dispose();
        return bytes;
    } catch (const FbException& e) {
        spb->dispose();
        fb::rethrow(e);
    }
}

} // namespace

ServiceManager::ServiceManager(QString databaseName, QString user, QString password)
    : m_databaseName(std::move(databaseName)), m_user(std::move(user)), m_password(std::move(password))
{
}

QString ServiceManager::managerName(const QString& databaseName)
{
    // srv/3050:/data/a.fdb gives srv/3050:service_mgr and /data/a.fdb; a plain path gives
    // service_mgr and itself.
    const QRegularExpressionMatch m = serverPart(databaseName);
    return m.hasMatch() ? m.captured(1) + QStringLiteral(":service_mgr") : QStringLiteral("service_mgr");
}

QString ServiceManager::pathOnServer(const QString& databaseName)
{
    const QRegularExpressionMatch m = serverPart(databaseName);
    return m.hasMatch() ? m.captured(2) : databaseName;
}

void ServiceManager::backup(const QString& backupFile, const LineHandler& onLine)
{
    // A backup is stopped by ending its attachment to the database: the engine's backup then
    // fails at once and closes its file. It is the attachment of this login that was not there
    // before the backup started.
    Connection watcher;
    watcher.setDatabaseName(m_databaseName);
    watcher.setUserName(m_user);
    watcher.setPassword(m_password);
    // Lists this user's other attachments in a short transaction; CURRENT_CONNECTION leaves out
    // the watcher's own, so it is never deleted.
    const auto attachments = [&watcher] {
        Transaction t(&watcher);
        Query list(&watcher, &t);
        list.setSql(QStringLiteral("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS "
                                   "WHERE MON$USER = CURRENT_USER AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
        QList<qint64> ids;
        for (list.open(); !list.eof(); list.next())
            ids << list.field(0).asLargeInt();
        list.close();
        t.commit();
        return ids;
    };
    // Only a backup with a handler can be stopped, so only then is the list taken before the
    // start.
    const QList<qint64> before = onLine ? attachments() : QList<qint64>();
    bool stopped = false;
    const QString database = pathOnServer(m_databaseName);
    try {
        run(buildRequest([&](IXpbBuilder* spb, ThrowStatusWrapper* st) {
                spb->insertTag(st, isc_action_svc_backup);
                spb->insertString(st, isc_spb_dbname, database.toUtf8().constData());
                spb->insertString(st, isc_spb_bkp_file, backupFile.toUtf8().constData());
                spb->insertTag(st, isc_spb_verbose);
            }),
            [&](const QString& line) {
                // After the first stop, later lines are simply read; while the handler returns
                // true, the backup goes on.
                if (stopped || !onLine || onLine(line))
                    return true;
                stopped = true;
                Transaction t(&watcher);
                Query end(&watcher, &t);
                end.setSql(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"));
                // Only attachments that appeared since the start are ended, so other sessions of
                // the same user stay open.
                for (qint64 id : attachments())
                    if (!before.contains(id)) {
                        end.paramByName(QStringLiteral("ID")).setValue(QVariant(id));
                        end.execSql();
                    }
                t.commit();
                return true;  // its last lines are read: the engine is done with the file
            });
    } catch (const DbError&) {
        // A stopped backup fails in the engine; that error is expected and replaced by the
        // cancellation below.
        if (!stopped)
            throw;
    }
    if (stopped)
        throw DbError(dbText("The operation was cancelled."));
}

void ServiceManager::restore(const QString& backupFile, const QString& newDatabase, const LineHandler& onLine)
{
    const QString database = pathOnServer(newDatabase);
    run(buildRequest([&](IXpbBuilder* spb, ThrowStatusWrapper* st) {
            spb->insertTag(st, isc_action_svc_restore);
            spb->insertString(st, isc_spb_bkp_file, backupFile.toUtf8().constData());
            spb->insertString(st, isc_spb_dbname, database.toUtf8().constData());
            spb->insertInt(st, isc_spb_options, isc_spb_res_create);
            spb->insertTag(st, isc_spb_verbose);
        }),
        [&onLine](const QString& line) {
            if (onLine)
                onLine(line);
            return true;
        });
}

QStringList ServiceManager::validate()
{
    const QString database = pathOnServer(m_databaseName);
    QStringList report;
    run(buildRequest([&](IXpbBuilder* spb, ThrowStatusWrapper* st) {
            spb->insertTag(st, isc_action_svc_repair);
            spb->insertString(st, isc_spb_dbname, database.toUtf8().constData());
            spb->insertInt(st, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_check_db);
        }),
        [&report](const QString& line) {
            // Blank lines are dropped, so a validation with no findings gives an empty report.
            if (!line.trimmed().isEmpty())
                report << line;
            return true;
        });
    return report;
}

void ServiceManager::run(const QByteArray& request, const LineHandler& onLine)
{
    fb::prepareEnvironment();
    fb::Status st;
    std::unique_ptr<IService, ServiceDeleter> service;
    try {
        // User and password go into the attach block only when they are set.
        IXpbBuilder* attach = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        if (!m_user.isEmpty())
            attach->insertString(&st, isc_spb_user_name, m_user.toUtf8().constData());
        if (!m_password.isEmpty())
            attach->insertString(&st, isc_spb_password, m_password.toUtf8().constData());
        service.reset(fb::provider()->attachServiceManager(&st, managerName(m_databaseName).toUtf8().constData(),
                                                             attach->getBufferLength(&st), attach->getBuffer(&st)));
        attach->dispose();
        service->start(&st, unsigned(request.size()), reinterpret_cast<const unsigned char*>(request.constData()));

        // The engine's output, a line at a time, until it sends an empty one: the work is done.
        const unsigned char ask[] = {isc_info_svc_line};
        unsigned char answer[16384];
        for (;;) {
            service->query(&st, 0, nullptr, sizeof ask, ask, sizeof answer, answer);
            // The reply holds the item tag, a two-byte little-endian length and the text; any
            // other tag ends the loop.
            if (answer[0] != isc_info_svc_line)
                break;
            // answer[1] = 44 and answer[2] = 1 give a length of 300; the copy below is clamped to
            // the buffer.
            const unsigned length = unsigned(answer[1]) | unsigned(answer[2]) << 8;
            if (length == 0)
                break;
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(answer + 3), int(std::min<unsigned>(length, sizeof answer - 3)));
            if (onLine && !onLine(line)) {
                // Stopped by the caller: the engine's work is let go with its attachment.
                service.reset();
                throw DbError(dbText("The operation was cancelled."));
            }
        }
    } catch (const FbException& e) {
        // The service is detached by its deleter as the rethrown exception leaves the function.
        fb::rethrow(e);
    }
}

} // namespace db
