#pragma once

#include "persondata/PersonData.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace db {
class Connection;
}

namespace persondata {

enum class ErasureReason { Request, Retention };

struct ErasureOutcome {
    int candidate = 0;
    bool anonymised = false;  // kept for his selection entries, every identifying field cleared
    QStringList removedFiles;
    QStringList filesLeft;   // could not be removed: the operator removes them by hand
    QStringList keptFiles;   // also another candidate's: left in place
};

/// Erases people's data: in one transaction per batch of candidates, each candidate whole or
/// gone, never half. Before the commit the import logs lose the blocks naming them; after it,
/// their files are removed, and a file that cannot be removed stays listed (TEXCLUSAOARQUIVO)
/// until a later erasure or finishPendingRemovals() removes it.
class PersonErasure final {
public:
    PersonErasure(db::Connection& connection, Places places);

    /// How many candidates go in one transaction.
    void setBatchSize(int candidates) { m_batch = std::max(1, candidates); }
    /// An erasure for retention leaves a candidate whose last contact came on or after this day
    /// meanwhile (a CV received again, a consent, an interview since the list was read).
    void setRetentionLimit(const QDate& limit) { m_retentionLimit = limit; }
    /// Called after each committed batch with the candidates done so far; returning false stops
    /// before the next batch.
    using Progress = std::function<bool(int done, int total)>;

    /// Erases the candidates (codes no longer in the database are skipped). Throws db::DbError
    /// when a batch fails: that batch is rolled back, the ones before stay erased.
    std::vector<ErasureOutcome> erase(const std::vector<int>& candidates, ErasureReason reason, const Progress& progress = {});

    /// Tries again to remove the files earlier erasures could not; the ones still left.
    QStringList finishPendingRemovals();

private:
    struct Pending {
        qint64 erasure;
        QString path;
        size_t outcome;
    };
    struct Erased {
        PersonData person;
        qint64 erasure;
        size_t outcome;
    };
    void eraseBatch(const std::vector<int>& batch, ErasureReason reason, std::vector<ErasureOutcome>& outcomes);
    /// Lists the files of the erased that go (TEXCLUSAOARQUIVO) and drops the import-log blocks
    /// naming them; the files to remove once committed.
    std::vector<Pending> scheduleFileRemovals(Statements& s, const std::vector<Erased>& erased, std::vector<ErasureOutcome>& outcomes);
    void removeFiles(const std::vector<Pending>& pending, std::vector<ErasureOutcome>& outcomes);

    db::Connection& m_connection;
    FileIndex m_files;
    int m_batch = 50;
    QDate m_retentionLimit;
};

/// Writes the import log again without the blocks that name one of these CPFs (digits), or one
/// of these e-mails when they name no CPF; false when it could not be written (it is then left
/// as it was).
bool scrubImportLog(const QString& path, const QStringList& cpfs, const QStringList& emails);

} // namespace persondata
