// korvane-backup: a checked backup of a Korvane database into a folder of backups, keeping the
// newest ones; what a system timer runs on the server machine every night.

#include "core/DataModule.h"
#include "core/DatabaseBackup.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <exception>

// Restoring takes one positional argument (the database; the backup file comes with --restore), a
// backup takes two (database and folder); any other count, or a bad --keep, prints the help and
// ends the process with code 2.
int main(int argc, char** argv)
{
    // The application object is built first, since parser.process reads the arguments from it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-backup"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a backup of a Korvane database through the engine's online backup into FOLDER, as\n"
        "Korvane_<date>_<time>.fbk, checks it by restoring it into a temporary database, and then keeps\n"
        "the newest N backups there. The database stays in use meanwhile. A file of that name is\n"
        "always a checked backup. The login comes from KORVANE_DB_USER (default SYSDBA) and\n"
        "KORVANE_DB_PASSWORD; on a server, the folder is a folder of this same machine."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("a file, or host:/path on a server of this machine"));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the folder of backups"));
    QCommandLineOption restore(QStringLiteral("restore"),
                               QStringLiteral("puts the backup FILE in place of the database instead (checked first, with nobody "
                                              "attached; the database as it was is kept beside it): korvane-backup --restore FILE DATABASE"),
                               QStringLiteral("FILE"));
    parser.addOption(restore);
    QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("backups to keep (default 7; 0 keeps all)"), QStringLiteral("N"),
                            QStringLiteral("7"));
    QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("no progress on the standard error"));
    parser.addOption(keep);
    parser.addOption(quiet);
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    bool keepIsNumber = false;
    // toInt fails on text such as "seven" and leaves keepIsNumber false; the check below then
    // rejects it, as it rejects a negative count.
    const int toKeep = parser.value(keep).toInt(&keepIsNumber);
    const bool restoring = parser.isSet(restore);
    if (args.size() != (restoring ? 1 : 2) || !keepIsNumber || toKeep < 0)
        parser.showHelp(2);

    const QByteArray user = qgetenv("KORVANE_DB_USER");
    const QByteArray password = qgetenv("KORVANE_DB_PASSWORD");
    // An empty variable counts as unset, so an empty KORVANE_DB_USER still logs in as SYSDBA and
    // an empty password falls back to the data module's default password.
    const backup::Login login{user.isEmpty() ? QStringLiteral("SYSDBA") : QString::fromUtf8(user),
                              password.isEmpty() ? DataModule::defaultPassword() : QString::fromUtf8(password)};
    const bool showProgress = !parser.isSet(quiet);
    // Starting at -2 lets a first report of -1, a step without a percentage, still print.
    int lastPercent = -2;
    const auto report = [&](const QString& step, int percent) {
        // A call repeating the last percent is dropped even when its step text differs: 40 then 40
        // prints one line. A negative percent prints the step text alone.
        if (showProgress && percent != lastPercent) {
            lastPercent = percent;
            std::fprintf(stderr, percent >= 0 ? "%s %d%%\n" : "%s\n", qPrintable(step), percent);
        }
        return true;
    };
    if (restoring) {
        try {
            // Here args[0] is the database and the --restore value is the backup file; standard
            // output gets each restored table, then the path of the database kept as it was.
            const backup::Restored restored = backup::restoreBackup(args[0], login, parser.value(restore), report);
            for (const QString& table : restored.tables)
                std::printf("%s\n", qPrintable(table));
            std::printf("kept %s\n", qPrintable(restored.keptDatabase));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvane-backup: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    try {
        const backup::Result result = backup::makeBackup(args[0], login, args[1], toKeep, report);
        // Standard output carries the new backup's path first, then one line per old backup
        // removed to keep --keep of them.
        std::printf("%s\n", qPrintable(result.file));
        for (const QString& removed : result.removed)
            std::printf("removed %s\n", qPrintable(removed));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-backup: %s\n", e.what());
        return 1;
    }
    return 0;
}
