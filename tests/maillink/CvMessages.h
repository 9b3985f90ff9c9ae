#pragma once

// CV messages as the agency's web form sends them, for the tests.

#include "schema/PrepareDatabase.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace testing_support {

inline QByteArray cvText(int i, const QString& name)
{
    return (QStringLiteral("A0#SCPF#SNOME#DTDATANASC\nA1#%1#%2#10/05/1980\n").arg(schema::cpfFromNineDigits(QStringLiteral("%1").arg(200000000 + i)), name)).toUtf8();
}

struct Attachment {
    QByteArray headers;  // Content-Type and Content-Disposition lines, each ended by CR LF
    QByteArray content;
};

/// A message with these parts after a text part, base64-encoded; no Message-ID when `id` is empty.
inline QByteArray messageWith(const QString& id, const QList<Attachment>& parts)
{
    QByteArray m = "From: site@agencia.com.br\r\nTo: seu_login@agencia.com.br\r\nSubject: Curriculo\r\n";
    if (!id.isEmpty())
        m += "Message-ID: " + id.toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n"
         "--XYZ\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nCurriculo em anexo.\r\n";
    for (const Attachment& a : parts)
        m += "--XYZ\r\n" + a.headers + "Content-Transfer-Encoding: base64\r\n\r\n" + a.content.toBase64() + "\r\n";
    return m + "--XYZ--\r\n";
}

inline Attachment cvAttachment(const QByteArray& cv)
{
    return {"Content-Type: text/plain; charset=utf-8\r\nContent-Disposition: attachment; filename=\"cv.txt\"\r\n", cv};
}

} // namespace testing_support
