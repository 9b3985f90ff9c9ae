/*
 * Builds each corpus message as raw bytes from messageWith, cvAttachment and cvText, then alters
 * copies by plain byte replacement of line ends, the boundary parameter or the CV content. Each
 * entry pairs the bytes with the outcome expected of an import, so tests loop over the list and
 * check one record per message. The order of the returned list matters, because tests pick entries
 * by index.
 */
#pragma once

// Messages as they reach the agency's mailbox: valid CVs, CVs a person would still find in a
// malformed message, CVs with refused lines, and messages that are no CV at all.

#include "tests/maillink/CvMessages.h"

#include <QList>
#include <QRandomGenerator>

namespace testing_support {

struct CorpusMessage {
    // Serves as the trace label and as the key that tests use to look up the expected kept reason,
    // so it must stay unique.
    const char* name;
    QByteArray raw;
    bool storedWhole;  // every line stored; otherwise kept with a note
    // Empty means no candidate is looked for. A kept message may still name one: for the too-long
    // course, the person's lines are stored while the course line is refused.
    QString candidate;  // the candidate stored from it, if any
};

/// Printable garbage, the same every time.
inline QByteArray garbage(int size)
{
    QRandomGenerator random(42);
    QByteArray bytes(size, Qt::Uninitialized);
    // bounded(255) yields 0 to 254, so after adding 1 every byte lies in 1 to 255 and none is
    // zero. The fixed seed 42 makes every call return the same bytes.
    for (char& c : bytes)
        c = char(1 + random.bounded(255));
    return bytes;
}

inline QList<CorpusMessage> messageCorpus()
{
    QByteArray crOnly = messageWith(QStringLiteral("<cr@web>"), {cvAttachment(cvText(102, QStringLiteral("So CR")))});
    crOnly.replace("\r\n", "\r");
    const QByteArray plain = messageWith(QStringLiteral("<sem-boundary@web>"), {cvAttachment(cvText(103, QStringLiteral("Sem Boundary")))});
    QByteArray noBoundary = plain;
    // Relies on messageWith writing the boundary as XYZ. The replacement leaves a multipart type
    // with no boundary parameter.
    noBoundary.replace("multipart/mixed; boundary=\"XYZ\"", "multipart/mixed");
    QByteArray wrongBoundary = messageWith(QStringLiteral("<boundary-errado@web>"), {cvAttachment(cvText(104, QStringLiteral("Boundary Errado")))});
    wrongBoundary.replace("boundary=\"XYZ\"", "boundary=\"ABC\"");
    const QByteArray headers = "From: site@agencia.com.br\r\nTo: seu_login@agencia.com.br\r\nSubject: Curriculo\r\n";
    const QByteArray inBody = headers + "Message-ID: <no-corpo@web>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
                              cvText(105, QStringLiteral("No Corpo")).replace("\n", "\r\n");
    // A header line naming the columns, then one data line whose birth date, 31 February, does not
    // exist.
    const QByteArray badDate = "A0#SCPF#SNOME#DTDATANASC\nA1#" + schema::cpfFromNineDigits(QStringLiteral("200000106")).toUtf8() +
                               "#Data Ruim#31/02/1990\n";
    // A CV that passes on its own, plus a course section whose second field is 300 characters
    // long.
    const QByteArray longCourse = cvText(107, QStringLiteral("Curso Longo")) + "D0#SCPF#SENTIDADE#SNOMECURSO\nD1#" +
                                  schema::cpfFromNineDigits(QStringLiteral("200000107")).toUtf8() + '#' + QByteArray(300, 'X') +
                                  "#Contabilidade\n";
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    // The sixth entry, index 5, must stay the refused date, because the import tests fetch it by
    // that index.
    return {
        {"valid", messageWith(QStringLiteral("<ok@web>"), {cvAttachment(cvText(101, QStringLiteral("Valido")))}), true, QStringLiteral("Valido")},
        {"lines ended by CR alone", crOnly, true, QStringLiteral("So CR")},
        {"multipart without boundary", noBoundary, true, QStringLiteral("Sem Boundary")},
        {"wrong boundary", wrongBoundary, true, QStringLiteral("Boundary Errado")},
        {"CV in the body", inBody, true, QStringLiteral("No Corpo")},
        {"date refused", messageWith(QStringLiteral("<data@web>"), {cvAttachment(badDate)}), false, QString()},
        {"course too long", messageWith(QStringLiteral("<curso@web>"), {cvAttachment(longCourse)}), false, QStringLiteral("Curso Longo")},
        {"garbage", garbage(2000), false, QString()},
        {"cover letter", headers + "Message-ID: <carta@web>\r\n\r\nSegue meu curriculo, estou a disposicao.\r\n", false, QString()},
        {"picture only",
         messageWith(QStringLiteral("<foto@web>"), {{"Content-Type: image/png\r\nContent-Disposition: attachment; filename=\"foto.png\"\r\n", png}}),
         false, QString()},
        {"headers only", headers + "Message-ID: <vazia@web>\r\n\r\n", false, QString()},
    };
}

} // namespace testing_support
