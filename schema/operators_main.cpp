// korvane-operators: the operators of a Korvane database on a Firebird server, run by its
// administrator. An operator is a user of the server holding one of the program's roles.

#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "schema/Operators.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

/// The new operator's password: one line of the standard input, typed unseen at a terminal.
/// Never an argument, where `ps` would show it.
QString readPassword(const QString& name)
{
    // If the input is not a terminal, for example a pipe, there is no prompt and one line is read
    // as it is.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "Password for %s: ", qPrintable(name));
        tcgetattr(STDIN_FILENO, &saved);
        termios hidden = saved;
        // Turns off echo so the typed password is not shown. The saved settings are restored after
        // the read.
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // Prints the newline that the user's Enter did not echo.
        std::fprintf(stderr, "\n");
    }
    // On end of input the line is empty, and `addOperator` then refuses it because a password is
    // required.
    return QString::fromStdString(line);
}

// Sets the role only for one of the two exact words and returns false for anything else, leaving
// the role unchanged.
bool roleFromText(const QString& text, schema::OperatorRole* role)
{
    if (text == QLatin1String("read-write"))
        *role = schema::OperatorRole::ReadWrite;
    else if (text == QLatin1String("read-only"))
        *role = schema::OperatorRole::ReadOnly;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-operators"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Manages the operators of a Korvane database on a Firebird server (host:/path), as the server's administrator.\n"
        "  add NAME [read-write|read-only]   a new operator; the password is read from the standard input\n"
        "  remove NAME                       the operator can no longer log in\n"
        "  role NAME read-write|read-only    what the operator may do\n"
        "  list                              every operator and his role\n"
        "The administrator's password comes from KORVANE_DB_PASSWORD."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("database name, host:/path"));
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("add, remove, role or list"));
    QCommandLineOption user(QStringLiteral("user"), QStringLiteral("the server's administrator (default SYSDBA)"),
                            QStringLiteral("name"), QStringLiteral("SYSDBA"));
    parser.addOption(user);
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // `showHelp` ends the program with exit status 2.
    if (args.size() < 2)
        parser.showHelp(2);
    const QString command = args[1];
    const QString name = args.value(2);
    schema::OperatorRole role = schema::OperatorRole::ReadWrite;
    // Each command must have exactly its number of arguments: list takes none after the command,
    // remove takes a name, add takes a name and an optional role (read-write if omitted), and role
    // takes a name and a role. `roleFromText` is reached only when a fourth argument exists.
    const bool known = (command == QLatin1String("list") && args.size() == 2) ||
                       (command == QLatin1String("remove") && args.size() == 3) ||
                       (command == QLatin1String("add") && (args.size() == 3 || (args.size() == 4 && roleFromText(args[3], &role)))) ||
                       (command == QLatin1String("role") && args.size() == 4 && roleFromText(args[3], &role));
    if (!known)
        parser.showHelp(2);

    const QByteArray env = qgetenv("KORVANE_DB_PASSWORD");
    db::Connection administrator;
    administrator.setDatabaseName(args[0]);
    administrator.setUserName(parser.value(user));
    // An unset or empty variable falls back to the program's default password.
    administrator.setPassword(env.isEmpty() ? DataModule::defaultPassword() : QString::fromUtf8(env));
    try {
        if (command == QLatin1String("list")) {
            for (const schema::OperatorEntry& o : schema::listOperators(administrator)) {
                // Shows the role stored on the server as one of the command-line words, or "no
                // role" when the user holds neither program role.
                const QString kind = o.role == schema::roleName(schema::OperatorRole::ReadWrite)  ? QStringLiteral("read-write")
                                     : o.role == schema::roleName(schema::OperatorRole::ReadOnly) ? QStringLiteral("read-only")
                                                                                                   : QStringLiteral("no role");
                std::printf("%s\t%s\n", qPrintable(o.name), qPrintable(kind));
            }
        } else if (command == QLatin1String("add")) {
            // The password is read here, from the standard input, at the moment the operator is
            // added.
            schema::addOperator(administrator, name, readPassword(name), role);
            // Prints the name in capitals, the form in which the server now keeps it.
            std::printf("operator %s added\n", qPrintable(name.toUpper()));
        } else if (command == QLatin1String("remove")) {
            schema::removeOperator(administrator, name);
            std::printf("operator %s removed\n", qPrintable(name.toUpper()));
        } else {
            schema::setOperatorRole(administrator, name, role);
            std::printf("operator %s is now %s\n", qPrintable(name.toUpper()), qPrintable(args[3]));
        }
        administrator.close();
    } catch (const db::DbError& e) {
        // Every failure, including a bad operator name or an empty password, is reported as the
        // error's text with exit status 1.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
