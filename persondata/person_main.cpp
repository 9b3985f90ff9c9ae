// korvane-person: a person's data from the command line: shown, exported, erased, and the CVs
// past their retention.

#include "core/DataModule.h"
#include "core/ProgramFiles.h"
#include "persondata/PersonData.h"
#include "persondata/PersonErasure.h"
#include "persondata/PersonExport.h"
#include "persondata/Retention.h"
#include "platform/db/Query.h"
#include "platform/services/MessageService.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

// Sends each message that the data module shows to standard error, one per line, because the tool
// has no window to show it in.
class PrintedMessages final : public MessageService {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

void out(const QString& line) { std::printf("%s\n", line.toLocal8Bit().constData()); }
// The tool's name goes before each error, and errors go to standard error, so that what goes to
// standard output (candidate codes, paths) can still be piped into other tools.
void err(const QString& line) { std::fprintf(stderr, "korvane-person: %s\n", line.toLocal8Bit().constData()); }

// True when the stream is a terminal. This decides whether a confirmation can be asked and whether
// progress is rewritten in place.
bool onTerminal(FILE* f) { return isatty(fileno(f)) != 0; }

// Dates are shown as dd/MM/yyyy and date-times with the time added. Every other type uses
// QVariant::toString.
QString shown(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return v.toString();
}

// A header, then consent and last contact ("-" when the date is invalid), then a row count per
// section. Only the first row of the "dados_pessoais" section lists its values: it skips nulls and
// turns newlines into spaces so each value stays on one line. The files follow, flagged when
// missing or kept, then the number of import-log blocks.
void printPerson(const persondata::PersonData& p)
{
    out(QStringLiteral("Candidato %1: %2").arg(p.candidate).arg(p.name));
    if (p.anonymised)
        out(QStringLiteral("  anonimizado: mantido só pelos processos seletivos"));
    out(QStringLiteral("  consentimento: %1").arg(p.consent.isValid() ? p.consent.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-")));
    out(QStringLiteral("  último contato: %1").arg(p.lastContact.isValid() ? p.lastContact.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-")));
    for (const persondata::Section& s : p.sections) {
        out(QStringLiteral("%1: %2 registro(s)").arg(s.title).arg(s.rows.size()));
        if (s.key == QLatin1String("dados_pessoais") && !s.rows.isEmpty())
            for (const persondata::Value& v : s.rows.first())
                if (!v.value.isNull())
                    out(QStringLiteral("  %1: %2").arg(v.label, shown(v.value).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    }
    out(QStringLiteral("Arquivos: %1").arg(p.files.size()));
    for (const persondata::PersonFile& f : p.files)
        out(QStringLiteral("  %1: %2%3%4")
                .arg(persondata::fileKindName(f.kind), f.path, f.exists ? QString() : QStringLiteral(" (não encontrado)"),
                     f.keptBecause.isEmpty() ? QString() : QStringLiteral(" (fica: %1)").arg(f.keptBecause)));
    out(QStringLiteral("Registros de importação: %1").arg(p.importLogBlocks.size()));
}

// --yes confirms without a prompt. With no terminal on stdin it refuses instead of waiting on
// input that cannot come. Otherwise only "s", "sim" or "y" (any case, spaces trimmed) confirm, so
// an empty line or end of input means no.
bool confirmed(const QString& question, bool yes)
{
    if (yes)
        return true;
    if (!onTerminal(stdin)) {
        err(QStringLiteral("nothing erased: confirm with --yes when not on a terminal"));
        return false;
    }
    std::printf("%s [s/N] ", question.toLocal8Bit().constData());
    std::fflush(stdout);
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("s") || answer == QLatin1String("sim") || answer == QLatin1String("y");
}

// For each candidate: whether it was anonymised or excluded, then the files removed, the files
// kept because another candidate uses them, and the files left that must be removed by hand.
void printOutcomes(const std::vector<persondata::ErasureOutcome>& outcomes)
{
    for (const persondata::ErasureOutcome& o : outcomes) {
        out(QStringLiteral("%1 %2").arg(o.anonymised ? QStringLiteral("anonimizado") : QStringLiteral("excluído")).arg(o.candidate));
        for (const QString& f : o.removedFiles)
            out(QStringLiteral("  removido %1").arg(f));
        for (const QString& f : o.keptFiles)
            out(QStringLiteral("  mantido (de outro candidato) %1").arg(f));
        for (const QString& f : o.filesLeft)
            out(QStringLiteral("  NÃO REMOVIDO, remova-o à mão: %1").arg(f));
    }
}

/// "Erased on ... by ..." for a code whose candidate was erased; empty otherwise.
QString erasureOf(DataModule& dataModule, db::Transaction& reading, const QString& code)
{
    // A CPF or any other text that is not an integer returns empty at once. So does a database
    // without the person-data tables. The caller then reports that no candidate matched.
    bool isCode = false;
    const int key = code.trimmed().toInt(&isCode);
    if (!isCode || !persondata::hasPersonDataTables(dataModule.connection, reading))
        return {};
    db::Query q(&dataModule.connection, &reading);
    // "first 1" with the descending order gives only the newest erasure record of this candidate.
    q.setSql(QStringLiteral("select first 1 DTMOMENTO, SOPERADOR from TEXCLUSAOTITULAR where DWCANDIDATO = :k order by DWEXCLUSAO desc"));
    q.paramByName(QStringLiteral("k")).setAsInteger(key);
    q.open();
    const QString said = q.eof() ? QString()
                                 : QStringLiteral("the data of candidate %1 were erased on %2 by %3")
                                       .arg(key)
                                       .arg(q.field(0).asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")), q.field(1).asString().trimmed());
    q.close();
    return said;
}

} // namespace

// Exit codes: 2 for a bad option or argument list; 1 when nothing is found, a confirmation is
// declined or an exception is caught; 0 otherwise.
int main(int argc, char** argv)
{
    // The PDF of an export is drawn with the program's fonts, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-person"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A person's data held by Korvane.\n"
        "  show CANDIDATE              every place the person appears\n"
        "  export CANDIDATE DEST       DEST.zip, or a folder: dados.json, dados.pdf and copies of his files\n"
        "  erase CANDIDATE             removes everything of the person (selection entries kept anonymised)\n"
        "  retention [--erase]         the CVs past their retention ([Privacidade] RetencaoMeses of AP001.INI)\n"
        "CANDIDATE is a candidate code or a CPF in any format. The login comes from KORVANE_DB_USER and\n"
        "KORVANE_DB_PASSWORD on a server database."));
    parser.addHelpOption();
    QCommandLineOption database(QStringLiteral("database"), QStringLiteral("database name (default: [DataBase] PathDataBase of AP001.INI)"),
                                QStringLiteral("name"));
    QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("erase without asking"));
    QCommandLineOption eraseOption(QStringLiteral("erase"), QStringLiteral("with retention: erase the CVs listed"));
    QCommandLineOption months(QStringLiteral("months"), QStringLiteral("with retention: this period instead of the setting"),
                              QStringLiteral("N"));
    QCommandLineOption progressOption(QStringLiteral("progress"),
                                      QStringLiteral("print the progress of an erasure even when the standard error is not a terminal"));
    QCommandLineOption programFolder(QStringLiteral("program-folder"),
                                     QStringLiteral("the program's folder: its AP001.INI and the mail link's kept messages (default: this "
                                                    "tool's own folder)"),
                                     QStringLiteral("folder"));
    parser.addOptions({database, yes, eraseOption, months, progressOption, programFolder});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("show, export, erase or retention"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    // Positional arguments each command needs, the command included. export needs command,
    // candidate and destination (3); retention needs only the command (1); show and erase need 2.
    // An unknown command also gets 2, but the check below rejects it anyway.
    const int wanted = command == QLatin1String("export") ? 3 : command == QLatin1String("retention") ? 1 : 2;
    const bool known = QStringList{QStringLiteral("show"), QStringLiteral("export"), QStringLiteral("erase"), QStringLiteral("retention")}
                           .contains(command);
    bool monthsValid = true;
    // A retention of 0 means "use the setting". --months is checked before the command, so
    // "--months 0" or "--months x" exits with 2 and its own message, not the help text.
    const int retention = parser.isSet(months) ? parser.value(months).toInt(&monthsValid) : 0;
    if (!monthsValid || (parser.isSet(months) && retention < 1)) {
        err(QStringLiteral("--months takes a whole number of months, 1 or more (not \"%1\")").arg(parser.value(months)));
        return 2;
    }
    // A wrong command or argument count prints the help and exits with 2, the same code as a bad
    // option.
    if (!known || args.size() != wanted) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    // A given folder is made absolute and gets a trailing slash before the data module and the
    // file places are built from it.
    const QString appDir = parser.isSet(programFolder) ? QDir(parser.value(programFolder)).absolutePath() + QLatin1Char('/') : AppDir();
    PrintedMessages messages;
    DataModule dataModule(appDir, &messages);
    if (parser.isSet(database))
        dataModule.connection.setDatabaseName(parser.value(database));
    const persondata::Places places = persondata::Places::ofProgram(appDir);
    try {
        // A single read-committed transaction covers the lookups. It is committed before anything
        // is printed, exported or erased.
        db::Transaction reading(&dataModule.connection);
        reading.setIsolation(db::Transaction::Isolation::ReadCommitted);
        reading.start();
        if (command == QLatin1String("retention")) {
            // The limit comes from today and the period: --months when given, otherwise the
            // setting read from the program folder.
            const QDate limit = persondata::retentionLimit(QDate::currentDate(),
                                                           retention > 0 ? retention : persondata::retentionMonths(appDir));
            int inSelection = 0;
            // inSelection receives how many of the listed candidates are in a selection process.
            // These are the ones the question says will be anonymised.
            const std::vector<int> keys = persondata::candidatesPastRetention(dataModule.connection, reading, limit, &inSelection);
            reading.commit();
            out(QStringLiteral("%1 CV(s) sem contato desde antes de %2").arg(keys.size()).arg(limit.toString(QStringLiteral("dd/MM/yyyy"))));
            if (!parser.isSet(eraseOption)) {
                for (int k : keys)
                    out(QString::number(k));
                return 0;
            }
            const QString question = QStringLiteral("Excluir os dados de %1 candidato(s)? %2 ficam anonimizados, por estarem em processos seletivos.")
                                         .arg(keys.size())
                                         .arg(inSelection);
            // An empty list exits with 0 without asking. A declined confirmation exits with 1.
            if (keys.empty() || !confirmed(question, parser.isSet(yes)))
                return keys.empty() ? 0 : 1;
            persondata::PersonErasure erasure(dataModule.connection, places);
            erasure.setRetentionLimit(limit);
            // On a terminal the count is rewritten in place; asked for elsewhere, a line per batch.
            const bool terminal = onTerminal(stderr);
            const bool progress = terminal || parser.isSet(progressOption);
            // The callback always returns true, so the erasure is never stopped from here. It
            // prints only when there is a terminal or --progress was given.
            const auto outcomes = erasure.erase(keys, persondata::ErasureReason::Retention, [progress, terminal](int done, int total) {
                if (progress) {
                    std::fprintf(stderr, terminal ? "\r%d / %d" : "%d / %d\n", done, total);
                    std::fflush(stderr);
                }
                return true;
            });
            // Ends the line that the carriage returns kept rewriting.
            if (terminal)
                std::fputc('\n', stderr);
            printOutcomes(outcomes);
            return 0;
        }

        // The argument is matched as a code or a CPF. More than one match comes from a CPF shared
        // by several candidates.
        const std::vector<int> found = persondata::findCandidates(dataModule.connection, reading, args.at(1));
        if (found.empty()) {
            // When nothing matches, a code that belonged to an erased candidate is reported with
            // when and by whom it was erased, not as unknown.
            const QString erased = erasureOf(dataModule, reading, args.at(1));
            err(erased.isEmpty() ? QStringLiteral("no candidate has the code or CPF %1").arg(args.at(1)) : erased);
            return 1;
        }
        // show prints every candidate with the CPF. export and erase act on one person, so they
        // ask for a code.
        if (found.size() > 1 && command != QLatin1String("show")) {
            QStringList codes;
            for (int k : found)
                codes.append(QString::number(k));
            err(QStringLiteral("the candidates %1 have this CPF: name one by its code").arg(codes.join(QStringLiteral(", "))));
            return 1;
        }
        // A single file index over the program's places is shared by every collect call below.
        // Candidates for whom collect returns nothing are left out.
        persondata::FileIndex files(places);
        std::vector<persondata::PersonData> people;
        for (int k : found)
            if (auto p = persondata::collect(dataModule.connection, reading, k, files))
                people.push_back(*p);
        reading.commit();
        if (command == QLatin1String("show")) {
            for (const auto& p : people)
                printPerson(p);
            return 0;
        }
        if (command == QLatin1String("export")) {
            // The export is stamped with the current time. Files it could not find are listed but
            // do not make it fail.
            const persondata::ExportResult r = persondata::exportPerson(people.front(), args.at(2), QDateTime::currentDateTime());
            if (!r.ok) {
                err(r.error);
                return 1;
            }
            for (const QString& f : r.missingFiles)
                out(QStringLiteral("não encontrado: %1").arg(f));
            out(args.at(2));
            return 0;
        }
        // erase prints everything that will go before asking.
        printPerson(people.front());
        // An anonymised candidate keeps only the selection entries, so the command exits with 0
        // and erases nothing.
        if (people.front().anonymised) {
            out(QStringLiteral("O candidato %1 já foi anonimizado: não há mais nada dele a excluir.").arg(people.front().candidate));
            return 0;
        }
        if (!confirmed(QStringLiteral("Excluir todos os dados deste candidato?"), parser.isSet(yes)))
            return 1;
        persondata::PersonErasure erasure(dataModule.connection, places);
        // A single erasure for the request, with no progress callback, unlike the retention path.
        printOutcomes(erasure.erase({people.front().candidate}, persondata::ErasureReason::Request));
    } catch (const std::exception& e) {
        err(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
