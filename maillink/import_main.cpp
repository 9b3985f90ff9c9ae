// korvane-import-cv: imports CV data texts, and the messages the mail link keeps when it could not
// import them whole, into the configured database, with the same code as the mail link.

#include "core/DataModule.h"
#include "core/ProgramFiles.h"
#include "maillink/CvMailImporter.h"
#include "maillink/KeptMessages.h"
#include "maillink/MessageImport.h"
#include "platform/mail/MimeMessage.h"
#include "platform/services/MessageService.h"
#include "platform/text/TextDecoding.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Writes each message the data module wants to show to stderr, one per line, apart from the
// per-file report on stdout.
class PrintedMessages final : public MessageService {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-import-cv"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Imports Korvane web CV data texts into the database."));
    parser.addHelpOption();
    QCommandLineOption database(QStringLiteral("database"),
                                QStringLiteral("database name (default: [DataBase] PathDataBase of AP001.INI)"),
                                QStringLiteral("name"));
    parser.addOption(database);
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("CV data texts, or messages (.eml) as the mail link keeps them. A kept "
                                                "message (KorvaneWeb_*) imported whole is moved to the folder "
                                                "'reimportados' beside it."),
                                 QStringLiteral("FILE..."));
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    // With no file at all, the help is shown and the program ends with exit code 2.
    if (files.isEmpty())
        parser.showHelp(2);

    PrintedMessages messages;
    // The data module reads its settings from the program folder; a --database value then replaces
    // the database name it holds.
    DataModule dataModule(AppDir(), &messages);
    if (parser.isSet(database))
        dataModule.connection.setDatabaseName(parser.value(database));

    // One import session serves every file of the run.
    ImportSession session(dataModule);
    int failed = 0;
    for (const QString& path : files) {
        std::printf("== %s\n", qPrintable(path));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            std::printf("cannot read %s\n", qPrintable(path));
            ++failed;
            continue;
        }
        // A new message for each file, so the log and refusals of one file never reach the next.
        CvMessage message(dataModule, {}, &session);
        message.IdMensagem = QFileInfo(path).fileName();
        const QByteArray content = f.readAll();
        bool walked = false;
        bool whole = false;
        if (path.endsWith(QLatin1String(".eml"), Qt::CaseInsensitive)) {
            // A whole message: its CV texts are found where the mail link finds them.
            mail::MimeMessage mime;
            const bool parsed = mime.parse(content);
            // A message that does not parse as MIME is still handed over, as raw content with no
            // parsed message.
            const MessageImport outcome = importMessage(parsed ? &mime : nullptr, content, message);
            whole = outcome.result == MessageImport::Result::Stored;
            // Kept because of refused lines counts as walked, since the CV itself went in; a
            // message kept for any other reason is a failure.
            walked = whole || (outcome.result == MessageImport::Result::Kept && outcome.reason == kept_reason::refusedLines);
        } else {
            message.Linhas = text::splitLines(text::decodeUtf8OrLatin1(content));
            walked = message.AtualizaBD();  // commits the CV, or stores none of it
            // A plain text is whole only when it was walked and nothing in it was refused.
            whole = walked && message.refusals().isEmpty();
        }
        for (const QString& line : std::as_const(message.Log.Linhas))
            std::printf("%s\n", qPrintable(line));
        std::printf("%s\n", whole ? "imported" : walked ? "imported, with refused lines" : "FAILED");
        // Refused lines do not count as a failure, so a run whose only problems are refused lines
        // still exits with 0.
        if (!walked)
            ++failed;
        // Only a whole import moves a kept message; one with refused lines stays where it is.
        if (whole && QFileInfo(path).fileName().startsWith(QLatin1String("KorvaneWeb_"))) {
            if (KeptMessages::setAsideImported(path))
                std::printf("kept message moved to %s\n", qPrintable(QFileInfo(path).absolutePath() + QStringLiteral("/reimportados")));
            else
                std::printf("the kept message's files could not be moved to 'reimportados'\n");
        }
        // Checked after the report, so this file's log and outcome are printed before the run
        // stops with exit code 1.
        if (message.databaseFailed()) {
            // The database itself failed: the files after this one would fail alike.
            std::printf("stopped: the database failed; the files from this one on were not imported\n");
            return 1;
        }
    }
    // Exit code 0 only when every file was walked; a file that could not be read or imported makes
    // it 1.
    return failed == 0 ? 0 : 1;
}
