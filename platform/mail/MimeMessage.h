#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace mail {

/// A received message, parsed: its identifier and its parts with their decoded contents.
class MimeMessage final {
public:
    struct Part {
        /// A part that comes as a file: marked as an attachment, or named (by a file name in its
        /// disposition, inline or not, or by a name in its content type).
        bool attachment = false;
        QString fileName;
        QString contentType;
        QString charset;
        QByteArray content;  // after the transfer encoding (base64, quoted-printable) is undone
        /// The content as text, decoded by its bytes whatever the declared charset says (senders
        /// label wrongly): UTF-8 when valid, else ISO-8859-1.
        QString text() const;
        /// The text's lines, without line ends.
        QStringList lines() const;
    };

    /// Parses a message as RETR gives it; false when it is not a message at all. Read the way a
    /// person would still read it: lines ended by CR alone are lines, and a multipart message
    /// whose boundary is missing or wrong is split at the boundary its body actually uses.
    bool parse(const QByteArray& raw);
    void clear();

    /// The Message-ID header as it stands (usually between angle brackets).
    const QString& messageId() const { return m_messageId; }
    const QString& subject() const { return m_subject; }
    /// The From header, decoded.
    const QString& sender() const { return m_sender; }
    const QList<Part>& parts() const { return m_parts; }
    /// Everything after the header block, as received (encodings not undone).
    const QByteArray& body() const { return m_body; }

    /// Where the body of a raw message starts: after the first empty line (the whole message
    /// is headers when there is none).
    static qsizetype bodyStart(const QByteArray& raw);

private:
    bool parseAsIs(const QByteArray& raw, bool* emptyMultipart);

    QString m_messageId;
    QString m_subject;
    QString m_sender;
    QList<Part> m_parts;
    QByteArray m_body;
};

} // namespace mail
