/*
 * Finds the CV texts in one mail message, imports each through CvMessage and folds the results
 * into one MessageImport verdict. It also builds the text that names a message and the note kept
 * beside a message that may not leave the server. cvTextsOf looks for texts in a fixed order:
 * attachments first, then non-attachment parts, then the whole body. importMessage walks those
 * texts in order and stops at the first database failure. keptNote then reads the verdict's
 * reason, refusals and cvTexts.
 */
#include "maillink/MessageImport.h"

#include "platform/mail/MimeMessage.h"
#include "platform/text/TextDecoding.h"

namespace {

QStringList linesOf(const QByteArray& bytes) { return text::splitLines(text::decodeUtf8OrLatin1(bytes)); }

// Tells an empty message from one that is not a CV. Any part with non-blank content counts. The
// body counts only when there are no parts at all, so a multipart message whose parts are all
// blank is empty whatever its body holds.
bool hasContent(const mail::MimeMessage& message)
{
    for (const mail::MimeMessage::Part& part : message.parts())
        if (!part.content.trimmed().isEmpty())
            return true;
    return message.parts().isEmpty() && !message.body().trimmed().isEmpty();
}

} // namespace

QList<FoundText> cvTextsOf(const mail::MimeMessage& message)
{
    QList<FoundText> found;
    bool anyCv = false;
    // A non-CV attachment still gets an entry with an empty cvText, so importMessage can log it in
    // the message's order.
    for (const mail::MimeMessage::Part& part : message.parts()) {
        if (!part.attachment)
            continue;
        if (CvMessage::isCvText(part.lines())) {
            found.append({part.content, {}});
            anyCv = true;
        } else {
            found.append({{}, QStringLiteral(": Anexo ignorado, não é um texto de CV: ") + part.fileName + QStringLiteral(" (") +
                                  part.contentType + QLatin1Char(')')});
        }
    }
    // Once any attachment is a CV, the other parts and the body are not looked at, even if they
    // hold CV lines too.
    if (anyCv)
        return found;
    // Some senders put the CV text in the message itself.
    for (const mail::MimeMessage::Part& part : message.parts())
        if (!part.attachment && CvMessage::isCvText(part.lines())) {
            found.append({part.content, {}});
            anyCv = true;
        }
    // The whole body is tried only when neither an attachment nor an inline part was a CV text.
    if (!anyCv && CvMessage::isCvText(linesOf(message.body())))
        found.append({message.body(), {}});
    return found;
}

MessageImport importMessage(const mail::MimeMessage* message, const QByteArray& raw, CvMessage& email)
{
    MessageImport outcome;
    QList<FoundText> found;
    // With no parsed message, the raw bytes are tried as one CV text. Otherwise found stays empty
    // and the message is kept as unreadable.
    if (message)
        found = cvTextsOf(*message);
    else if (CvMessage::isCvText(linesOf(raw)))
        found.append({raw, {}});
    bool anyCv = false;
    for (const FoundText& text : std::as_const(found)) {
        if (text.cvText.isEmpty()) {
            email.logNote(text.ignored);
            continue;
        }
        anyCv = true;
        email.Linhas = linesOf(text.cvText);
        const bool walked = email.AtualizaBD();
        // A database failure ends the walk at once. Later texts are not tried, and the result is
        // DatabaseFailed even if earlier texts were already kept.
        if (email.databaseFailed()) {
            outcome.result = MessageImport::Result::DatabaseFailed;
            return outcome;
        }
        // Only a text that AtualizaBD walked with no refused line counts as stored and stays out
        // of cvTexts.
        if (walked && email.refusals().isEmpty())
            continue;
        outcome.result = MessageImport::Result::Kept;
        // notImported outranks refusedLines. Texts A (walked, one line refused) then B (not
        // walked) give refusedLines, then notImported. B then A stays notImported.
        if (outcome.reason != kept_reason::notImported)
            outcome.reason = walked ? kept_reason::refusedLines : kept_reason::notImported;
        outcome.refusals += email.refusals();
        if (!outcome.cvTexts.isEmpty())
            outcome.cvTexts += "\r\n";
        outcome.cvTexts += text.cvText;
    }
    if (!anyCv) {
        outcome.result = MessageImport::Result::Kept;
        // Unreadable when nothing was parsed, notCv when some part or body has content, otherwise
        // empty.
        outcome.reason = !message ? kept_reason::unreadable : hasContent(*message) ? kept_reason::notCv : kept_reason::empty;
        email.logNote(QStringLiteral(": Nenhum CV a importar: ") + outcome.reason);
    }
    return outcome;
}

QString describeMessage(const MessageFacts& facts)
{
    return QStringLiteral("mensagem %1 de %2, Message-ID %3, de %4, assunto \"%5\"")
        .arg(facts.number)
        .arg(facts.total)
        .arg(facts.messageId.isEmpty() ? QStringLiteral("(nenhum)") : facts.messageId,
             facts.sender.isEmpty() ? QStringLiteral("(desconhecido)") : facts.sender, facts.subject);
}

QString keptNote(const MessageImport& outcome, const MessageFacts& facts, const QStringList& log, const QDateTime& when)
{
    QStringList note;
    note << QStringLiteral("Mensagem guardada pelo KRVLink em ") + when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
         << QStringLiteral("Motivo: ") + outcome.reason
         << QStringLiteral("Mensagem: %1 de %2 no servidor").arg(facts.number).arg(facts.total)
         << QStringLiteral("Message-ID: ") + (facts.messageId.isEmpty() ? QStringLiteral("(nenhum)") : facts.messageId)
         << QStringLiteral("De: ") + (facts.sender.isEmpty() ? QStringLiteral("(desconhecido)") : facts.sender)
         << QStringLiteral("Assunto: ") + facts.subject;
    if (!outcome.refusals.isEmpty()) {
        note << QString() << QStringLiteral("Linhas recusadas:");
        for (const CvMessage::Refusal& refusal : outcome.refusals) {
            // A refusal with an empty line stands for the whole text.
            note << QStringLiteral("  ") + (refusal.line.isEmpty() ? QStringLiteral("(o texto todo)") : refusal.line);
            note << QStringLiteral("    ") + refusal.reason;
        }
    }
    // The re-import hint appears only when CV texts were kept, so never for messages kept because
    // no CV was found.
    if (!outcome.cvTexts.isEmpty())
        note << QString()
             << QStringLiteral("Depois de corrigir a causa (por exemplo, a data no texto do CV, no arquivo de mesmo nome sem "
                               "extensão), importe-o com: korvane-import-cv <arquivo>");
    if (!log.isEmpty()) {
        note << QString() << QStringLiteral("Registro da importação:");
        for (const QString& line : log)
            note << QStringLiteral("  ") + line;
    }
    return note.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
