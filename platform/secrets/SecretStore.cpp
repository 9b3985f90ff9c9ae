#include "platform/secrets/SecretStore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace secrets {

namespace {

constexpr int kPatienceMs = 10000;  // a store that must first be unlocked may take a moment

struct Outcome {
    SecretStore::Status status = SecretStore::Status::Failed;
    QString error;
    QString secret;
};

SecretStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    // Without a D-Bus session or Secret Service, QtKeychain reports its failure to reach them as
    // an "other" error.
    case QKeychain::OtherError:
        return SecretStore::Status::Unavailable;
    default:
        return SecretStore::Status::Failed;
    }
}

/// Runs a job to its end, or gives up waiting after a while; the store's verdict. A job given up
/// on finishes (and deletes itself) later: the store may still answer it.
Outcome run(QKeychain::Job* job)
{
    job->setInsecureFallback(false);  // a secret never falls back to a plain file
    auto outcome = std::make_shared<Outcome>();
    auto finished = std::make_shared<bool>(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, finished, &loop, job](QKeychain::Job*) {
        if (*finished)
            return;
        *finished = true;
        outcome->status = statusOf(job->error());
        outcome->error = job->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
            outcome->secret = read->textData();
        loop.quit();
    });
    job->setAutoDelete(true);
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    job->start();
    if (!*finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!*finished) {
        *finished = true;  // whatever comes later is no longer awaited
        outcome->error = QStringLiteral("the secret store did not answer");
        outcome->status = SecretStore::Status::Failed;
    }
    return *outcome;
}

} // namespace

SecretStore::SecretStore(QString service) : m_service(std::move(service)) {}

SecretStore::Status SecretStore::read(const QString& key, QString* secret) const
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const Outcome outcome = run(job);
    m_lastError = outcome.error;
    if (outcome.status == Status::Ok && secret)
        *secret = outcome.secret;
    return outcome.status;
}

SecretStore::Status SecretStore::write(const QString& key, const QString& secret) const
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    const Outcome outcome = run(job);
    m_lastError = outcome.error;
    return outcome.status;
}

SecretStore::Status SecretStore::remove(const QString& key) const
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const Outcome outcome = run(job);
    m_lastError = outcome.error;
    return outcome.status == Status::NotFound ? Status::Ok : outcome.status;
}

bool SecretStore::available() const
{
    const Status status = read(QStringLiteral("availability-probe"), nullptr);
    return status == Status::Ok || status == Status::NotFound;
}

} // namespace secrets
