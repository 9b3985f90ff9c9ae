#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

/// A private Dovecot POP3 server on a free loopback port, with one mailbox (user "seu_login",
/// password "qz81604927qz"), started fresh for a test and stopped with it.
class DovecotServer {
public:
    DovecotServer();
    ~DovecotServer();

    /// Serves TLS as well: STLS on the plain port and POP3S on tlsPort(), with this certificate.
    void enableTls(const QString& certificate, const QString& key);
    int tlsPort() const { return m_tlsPort; }
    /// Starts the server on a free port, or on `port` (a restart where clients expect it).
    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }
    QString error() const { return m_error; }

    /// Puts a message into the mailbox (as a delivered, unread message).
    void deliver(const QByteArray& message);
    /// Messages in the mailbox now.
    int messageCount() const;

private:
    QString maildir() const;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_tlsPort = 0;
    QString m_certificate, m_key;
    int m_delivered = 0;
    QString m_error;
};

/// A CV message as the web form sends it: a text part and the CV data text as an attachment.
/// `encoding` is "base64" or "quoted-printable"; `charset` names the attachment's encoding of `cv`.
QByteArray cvMessage(const QString& id, const QByteArray& cv, const QByteArray& charset = "utf-8",
                     const QByteArray& encoding = "base64");
/// A message without attachment.
QByteArray plainMessage(const QString& id);

} // namespace testing_support
