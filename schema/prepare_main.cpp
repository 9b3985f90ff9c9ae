// korvane-prepare-db: creates a Korvane database, optionally filled with demo data.

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "schema/PrepareDatabase.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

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
    // The name is checked as a local file path; when it exists, the program prints a note and
    // exits with 0 without opening anything.
    if (parser.isSet(ifMissing) && QFileInfo::exists(name)) {
        std::printf("%s exists; left as it is\n", qPrintable(name));
        return 0;
    }
    // The password comes from the environment, never from the command line (where `ps` shows it).
    const QByteArray env = qgetenv("KORVANE_DB_PASSWORD");
    // An unset or empty KORVANE_DB_PASSWORD falls back to DataModule::defaultPassword().
    const QString password = env.isEmpty() ? DataModule::defaultPassword() : QString::fromUtf8(env);
    try {
        QElapsedTimer timer;
        timer.start();
        // With --demo the two times come from prepareDemoDatabase itself, so the local timer is
        // only read in the plain branch. A --candidates value that is not a number becomes 0
        // through QString::toInt.
        if (parser.isSet(demo)) {
            const schema::DemoDatabaseTimes times =
                schema::prepareDemoDatabase(name, parser.value(user), password, parser.value(candidates).toInt());
            std::printf("database %s prepared in %lld ms\n", qPrintable(name), times.preparedMs);
            std::printf("demo data filled in %lld ms\n", times.filledMs);
        } else {
            schema::prepareDatabase(name, parser.value(user), password);
            std::printf("database %s prepared in %lld ms\n", qPrintable(name), timer.elapsed());
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
