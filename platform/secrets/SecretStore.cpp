#include "platform/secrets/SecretStore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace secrets {

namespace {

constexpr int kPatienceMs = 10000;  // a store that must first be unlocked may take a moment

/// Runs a job to its end; the store's verdict.
SecretStore::Status run(QKeychain::Job& job, QString& error)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);  // a secret never falls back to a plain file
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        error = QStringLiteral("the secret store did not answer");
        return SecretStore::Status::Failed;
    }
    error = job.errorString();
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStore::Status::Unavailable;
    case QKeychain::OtherError:
        // Without a D-Bus session or Secret Service, QtKeychain reports its failure to reach
        // them as an "other" error.
        return SecretStore::Status::Unavailable;
    default:
        return SecretStore::Status::Failed;
    }
}

} // namespace

SecretStore::SecretStore(QString service) : m_service(std::move(service)) {}

SecretStore::Status SecretStore::read(const QString& key, QString* secret) const
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    const Status status = run(job, m_lastError);
    if (status == Status::Ok && secret)
        *secret = job.textData();
    return status;
}

SecretStore::Status SecretStore::write(const QString& key, const QString& secret) const
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    return run(job, m_lastError);
}

SecretStore::Status SecretStore::remove(const QString& key) const
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const Status status = run(job, m_lastError);
    return status == Status::NotFound ? Status::Ok : status;
}

bool SecretStore::available() const
{
    const Status status = read(QStringLiteral("availability-probe"), nullptr);
    return status == Status::Ok || status == Status::NotFound;
}

} // namespace secrets
