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

    /// Parses a message as RETR gives it (CRLF line ends); false when it is not a message.
    bool parse(const QByteArray& raw);
    void clear();

    /// The Message-ID header as it stands (usually between angle brackets).
    const QString& messageId() const { return m_messageId; }
    const QString& subject() const { return m_subject; }
    const QList<Part>& parts() const { return m_parts; }

private:
    QString m_messageId;
    QString m_subject;
    QList<Part> m_parts;
};

} // namespace mail
