#pragma once

#include <QString>

namespace secrets {

/// The desktop's own store of secrets (the Secret Service of GNOME Keyring or KWallet, reached
/// through QtKeychain), so that passwords never sit in a file. A call waits for the store, with
/// the event loop running, for at most a few seconds.
class SecretStore final {
public:
    enum class Status {
        Ok,
        NotFound,     // the store works and holds nothing under that key
        Unavailable,  // no store in this session (no Secret Service, no D-Bus session)
        Failed        // the store refused (locked, access denied) or did not answer in time
    };

    /// Secrets of `service` (the program), each under a key of its own.
    explicit SecretStore(QString service);

    Status read(const QString& key, QString* secret) const;
    Status write(const QString& key, const QString& secret) const;
    Status remove(const QString& key) const;
    /// Whether a store answers in this session.
    bool available() const;
    /// The store's own words on the last failure.
    const QString& lastError() const { return m_lastError; }

private:
    QString m_service;
    mutable QString m_lastError;
};

} // namespace secrets
