// korvane-prepare-db: creates a Korvane database, optionally filled with demo data.

#include "core/uMainDataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "schema/PrepareDatabase.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>

#include <firebird/Interface.h>

#include <cstdio>

namespace {

/// Sets what the database keeps for every attachment: synchronous page writes and the size of
/// the page cache (0: the server's default). A fill of millions of rows in one transaction
/// evicts pages all along; written synchronously, each eviction waits for the disk.
void setWriteMode(const QString& database, const QString& user, const QString& password, bool forcedWrites, int pageBuffers)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    try {
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
        dpb->insertInt(&status, isc_dpb_force_write, forcedWrites ? 1 : 0);
        dpb->insertInt(&status, isc_dpb_set_page_buffers, pageBuffers);
        IAttachment* attachment = master->getDispatcher()->attachDatabase(
            &status, database.toUtf8().constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
        attachment->detach(&status);
    } catch (const FbException& e) {
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        status.dispose();
        throw db::DbError(QString::fromUtf8(text));
    }
    status.dispose();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-prepare-db"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates a Korvane database: a file path for the embedded engine, or host:/path for a server."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("database name"));
    QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("fill demo data"));
    QCommandLineOption candidates(QStringLiteral("candidates"), QStringLiteral("demo candidates (default 300)"),
                                  QStringLiteral("n"), QStringLiteral("300"));
    QCommandLineOption user(QStringLiteral("user"), QStringLiteral("database user (default SYSDBA)"),
                            QStringLiteral("name"), QStringLiteral("SYSDBA"));
    QCommandLineOption ifMissing(QStringLiteral("if-missing"),
                                 QStringLiteral("do nothing when the database file exists already"));
    parser.addOptions({demo, candidates, user, ifMissing});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString name = parser.positionalArguments().constFirst();
    if (parser.isSet(ifMissing) && QFileInfo::exists(name)) {
        std::printf("%s exists; left as it is\n", qPrintable(name));
        return 0;
    }
    // The password comes from the environment, never from the command line (where `ps` shows it).
    const QByteArray env = qgetenv("KORVANE_DB_PASSWORD");
    const QString password = env.isEmpty() ? TDmAP001::defaultPassword() : QString::fromUtf8(env);
    try {
        QElapsedTimer timer;
        timer.start();
        schema::prepareDatabase(name, parser.value(user), password);
        std::printf("database %s prepared in %lld ms\n", qPrintable(name), timer.elapsed());
        if (parser.isSet(demo)) {
            timer.restart();
            // 32,768 pages of 8 KB: the indexes of a million candidates stay in memory. The disk
            // is made safe again by the commit at the end and by switching the writes back.
            setWriteMode(name, parser.value(user), password, false, 32768);
            {
                db::Connection connection;
                connection.setDatabaseName(name);
                connection.setUserName(parser.value(user));
                connection.setPassword(password);
                schema::fillDemoData(connection, parser.value(candidates).toInt());
            }
            setWriteMode(name, parser.value(user), password, true, 0);
            std::printf("demo data filled in %lld ms\n", timer.elapsed());
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
