#include "persondata/PersonErasure.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <stdexcept>

namespace persondata {

namespace {

/// Runs a statement whose one parameter is the candidate's key.
qint64 runFor(Statements& s, const char* sql, int candidate)
{
    db::Query& q = s.get(sql);
    q.paramByName(QStringLiteral("k")).setAsInteger(candidate);
    return q.execSql();
}

/// His own records: what goes even when his row stays for his selection entries.
constexpr const char* kOwnRecords[] = {
    "delete from TCANDIDATOCURSO where DWCANDIDATO = :k",
    "delete from TCANDIDATOEMPREGO where DWCANDIDATO = :k",
    "delete from TCANDIDATOFUNCAO where DWCANDIDATO = :k",
    "delete from TCANDIDATOAVALIACAO where DWCANDIDATO = :k",
    "delete from TCANDIDATOINFDIN where DWCANDIDATO = :k",
    "delete from TCONSENTIMENTO where DWCANDIDATO = :k",
    "delete from TDOCUMENTOCANDIDATO where DWCANDIDATO = :k",
};

// Every column that names or describes him is cleared; his code, the date of his registration
// and the way his CV came stay, so that the counts by way of receipt and the selection-process
// consultation still add up.
constexpr const char* kAnonymise =
    "update TCANDIDATO set SNOME = :anonimo, DTDATANASC = null, BYESTCIVIL = null, SENDERECO = null, SCIDADE = null, "
    "SUF = null, SCEP = null, SCPF = null, SRG = null, BYCATEGHABILIT = null, SCARTPROF = null, BYSEXO = null, "
    "SINDICADOPOR = null, SINFCOMPL = null, SPESSOARECADO = null, SBAIRRO = null, BTRABALHANDO = null, "
    "SAREAPRETEND = null, SDDD1 = null, SDDD2 = null, SFONE1 = null, SFONE2 = null, SEMAIL = null, SCTPS = null, "
    "SPATHFOTO = null, SCORPELE = null, SPATHCV = null, MCOMPETENCIA = null, SRGORGEMISSOR = null, "
    "SGOSTACRIANCA = null, SGOSTAANIMAIS = null, SFUMANTE = null where DWCANDIDATO = :k";

bool isDataFile(const PersonFile& f) { return f.kind == PersonFile::Kind::Cv || f.kind == PersonFile::Kind::Photo; }

/// Locks his row for the rest of the transaction: no other desk changes him while his data is
/// read and erased. False when he is no longer there.
bool lockCandidate(Statements& s, int candidate)
{
    db::Query& lock = s.get("select DWCANDIDATO from TCANDIDATO where DWCANDIDATO = :k with lock");
    lock.paramByName(QStringLiteral("k")).setAsInteger(candidate);
    lock.open();
    const bool present = !lock.eof();
    lock.close();
    return present;
}

/// The record of the erasure (its moment and operator are set by the server); its number.
qint64 recordErasure(Statements& s, int candidate, bool anonymised, ErasureReason reason)
{
    db::Query& next = s.get("select next value for GEN_TEXCLUSAOTITULAR from RDB$DATABASE");
    next.open();
    const qint64 erasure = next.field(0).asLargeInt();
    next.close();
    db::Query& record = s.get("insert into TEXCLUSAOTITULAR (DWEXCLUSAO, DTMOMENTO, SOPERADOR, DWCANDIDATO, SMODO, SMOTIVO) "
                              "values (:e, localtimestamp, current_user, :k, :modo, :motivo)");
    record.paramByName(QStringLiteral("e")).setValue(erasure);
    record.paramByName(QStringLiteral("k")).setAsInteger(candidate);
    record.paramByName(QStringLiteral("modo")).setAsString(anonymised ? QStringLiteral("A") : QStringLiteral("E"));
    record.paramByName(QStringLiteral("motivo")).setAsString(reason == ErasureReason::Request ? QStringLiteral("P") : QStringLiteral("R"));
    record.execSql();
    return erasure;
}

/// His rows: deleted, or (kept for his selection entries) his own records deleted and his row
/// anonymised. The documents merged for him are unlisted: each holds his letter, whoever else
/// it holds. His rows of the change log keep no key that describes him.
void removeRecords(Statements& s, const PersonData& person, bool anonymise)
{
    if (anonymise) {
        for (const char* sql : kOwnRecords)
            runFor(s, sql, person.candidate);
        db::Query& anon = s.get(kAnonymise);
        anon.paramByName(QStringLiteral("anonimo")).setAsString(anonymousName());
        anon.paramByName(QStringLiteral("k")).setAsInteger(person.candidate);
        anon.execSql();
        runFor(s, "update TVAGACANDIDATO set SINFCOMPL = null where DWCANDIDATO = :k", person.candidate);
    } else {
        runFor(s, "delete from TCANDIDATO where DWCANDIDATO = :k", person.candidate);
    }
    for (const PersonFile& f : person.files)
        if (f.kind == PersonFile::Kind::MergedDocument) {
            db::Query& doc = s.get("delete from TDOCUMENTO where SCAMINHO = :p");
            doc.paramByName(QStringLiteral("p")).setAsString(f.path);
            doc.execSql();
        }
    // The change log's rows of him, those of the deletes just made included, lose the keys that
    // describe him (the record of the erasure is already written: the procedure asks for it).
    runFor(s, "execute procedure TLOGALTERACAO_ESQUECE :k", person.candidate);
}

/// Whether a remaining candidate's row points to the file, or a document the merge wrote there
/// since is listed.
bool pathInUse(Statements& s, const QString& path)
{
    db::Query& owner = s.get("select first 1 1 from TCANDIDATO where SPATHCV = :p or SPATHFOTO = :p "
                             "union all select first 1 1 from TDOCUMENTO where SCAMINHO = :p");
    owner.paramByName(QStringLiteral("p")).setAsString(path);
    owner.open();
    const bool used = !owner.eof();
    owner.close();
    return used;
}

/// Whether a remaining candidate has this CPF.
bool cpfInUse(Statements& s, const QString& cpf) { return !candidatesWithCpf(s, cpf, false).empty(); }

/// Whether a file stays once the batch is gone: a CV or photo a remaining candidate points to;
/// a kept message when his CPF is still a remaining candidate's (his duplicate's: the message is
/// that row's CV too). A message that also names someone else goes: it holds him.
bool fileStays(Statements& s, const PersonFile& f, bool cpfRemains)
{
    if (f.kind == PersonFile::Kind::KeptMessage)
        return cpfRemains;
    return isDataFile(f) && pathInUse(s, f.path);
}

} // namespace

PersonErasure::PersonErasure(db::Connection& connection, Places places) : m_connection(connection), m_files(std::move(places)) {}

std::vector<ErasureOutcome> PersonErasure::erase(const std::vector<int>& candidates, ErasureReason reason, const Progress& progress)
{
    std::vector<ErasureOutcome> outcomes;
    finishPendingRemovals();
    const int total = int(candidates.size());
    for (int from = 0; from < total; from += m_batch) {
        const std::vector<int> batch(candidates.begin() + from, candidates.begin() + std::min(total, from + m_batch));
        eraseBatch(batch, reason, outcomes);
        if (progress && !progress(std::min(total, from + m_batch), total))
            break;
    }
    return outcomes;
}

void PersonErasure::eraseBatch(const std::vector<int>& batch, ErasureReason reason, std::vector<ErasureOutcome>& outcomes)
{
    m_files.reload();  // what was kept or logged since the last batch is found too
    db::Transaction transaction(&m_connection);
    transaction.setIsolation(db::Transaction::Isolation::ReadCommitted);
    transaction.setLockTimeout(kLockWaitSeconds);
    transaction.start();
    const size_t firstOutcome = outcomes.size();
    std::vector<Pending> pending;
    try {
        Statements s(m_connection, transaction);  // prepared once for the whole batch
        std::vector<Erased> erased;
        for (int candidate : batch) {
            if (!lockCandidate(s, candidate))
                continue;
            std::optional<PersonData> person = collect(s, candidate, m_files);
            if (!person || person->anonymised)
                continue;
            if (reason == ErasureReason::Retention && m_retentionLimit.isValid() && person->lastContact.isValid() &&
                person->lastContact >= m_retentionLimit)
                continue;  // a contact since the list was read: no longer past his retention
            const bool anonymise = person->selectionEntries > 0;
            const qint64 erasure = recordErasure(s, candidate, anonymise, reason);
            removeRecords(s, *person, anonymise);
            ErasureOutcome outcome;
            outcome.candidate = candidate;
            outcome.anonymised = anonymise;
            outcomes.push_back(outcome);
            erased.push_back({std::move(*person), erasure, outcomes.size() - 1});
        }
        pending = scheduleFileRemovals(s, erased, outcomes);
        transaction.commit();
    } catch (...) {
        outcomes.resize(firstOutcome);
        if (transaction.isActive())
            transaction.rollback();
        throw;
    }
    removeFiles(pending, outcomes);
}

std::vector<PersonErasure::Pending> PersonErasure::scheduleFileRemovals(Statements& s, const std::vector<Erased>& erased,
                                                                         std::vector<ErasureOutcome>& outcomes)
{
    // Decided once the whole batch is gone: a file two erased candidates shared goes, one a
    // remaining candidate points to stays.
    std::vector<Pending> pending;
    QStringList scrubCpfs, scrubEmails;
    db::Query& file = s.get("insert into TEXCLUSAOARQUIVO (DWEXCLUSAO, SCAMINHO) values (:e, :p)");
    for (const Erased& e : erased) {
        ErasureOutcome& outcome = outcomes[e.outcome];
        const bool cpfRemains = !e.person.cpf.isEmpty() && cpfInUse(s, e.person.cpf);
        for (const PersonFile& f : e.person.files) {
            if (fileStays(s, f, cpfRemains)) {
                outcome.keptFiles.append(f.path);
                continue;
            }
            file.paramByName(QStringLiteral("e")).setValue(e.erasure);
            file.paramByName(QStringLiteral("p")).setAsString(f.path);
            file.execSql();
            pending.push_back({e.erasure, f.path, e.outcome});
        }
        if (cpfRemains)
            continue;
        if (!e.person.cpf.isEmpty())
            scrubCpfs.append(cpfDigits(e.person.cpf));
        if (!e.person.email.isEmpty())
            scrubEmails.append(e.person.email.trimmed().toLower());
    }
    // The logs are cleaned before the commit: killed in between, a candidate still whole has lost
    // only the import's notes about him, never the other way round. A log that cannot be written
    // stops the batch: it would keep him for good.
    for (const QString& log : m_files.places().importLogs)
        if (!scrubImportLog(log, scrubCpfs, scrubEmails))
            throw std::runtime_error(QCoreApplication::translate("persondata", "O registro de importação %1 não pôde ser regravado sem os "
                                                                               "dados do titular; nada foi excluído.")
                                         .arg(log)
                                         .toStdString());
    return pending;
}

void PersonErasure::removeFiles(const std::vector<Pending>& pending, std::vector<ErasureOutcome>& outcomes)
{
    // The files first, whatever the database does next: a row left behind for a file already
    // gone is cleared by the next erasure.
    std::vector<const Pending*> gone;
    for (const Pending& p : pending) {
        const bool existed = QFileInfo::exists(p.path);
        if (existed && !QFile::remove(p.path)) {
            outcomes[p.outcome].filesLeft.append(p.path);
            continue;
        }
        if (existed)
            outcomes[p.outcome].removedFiles.append(p.path);
        gone.push_back(&p);
    }
    if (gone.empty())
        return;
    db::Transaction transaction(&m_connection);
    transaction.start();
    try {
        db::Query done(&m_connection, &transaction);
        done.setSql(QStringLiteral("delete from TEXCLUSAOARQUIVO where DWEXCLUSAO = :e and SCAMINHO = :p"));
        for (const Pending* p : gone) {
            done.paramByName(QStringLiteral("e")).setValue(p->erasure);
            done.paramByName(QStringLiteral("p")).setAsString(p->path);
            done.execSql();
        }
        done.close();
        transaction.commit();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollback();
    }
}

QStringList PersonErasure::finishPendingRemovals()
{
    QStringList left;
    db::Transaction transaction(&m_connection);
    transaction.start();
    try {
        Statements s(m_connection, transaction);
        if (!hasPersonDataTables(s)) {
            transaction.rollback();
            return left;
        }
        db::Query& rows = s.get("select DWEXCLUSAO, SCAMINHO from TEXCLUSAOARQUIVO");
        std::vector<std::pair<qint64, QString>> files;
        for (rows.open(); !rows.eof(); rows.next())
            files.emplace_back(rows.field(0).asLargeInt(), rows.field(1).asString());
        rows.close();
        db::Query& done = s.get("delete from TEXCLUSAOARQUIVO where DWEXCLUSAO = :e and SCAMINHO = :p");
        for (const auto& [erasure, path] : files) {
            // A file a candidate's row or a new document took over since is not the erased
            // person's any more: it stays, and only its listing goes.
            const bool stays = pathInUse(s, path);
            if (!stays && QFileInfo::exists(path) && !QFile::remove(path)) {
                left.append(path);
                continue;
            }
            done.paramByName(QStringLiteral("e")).setValue(erasure);
            done.paramByName(QStringLiteral("p")).setAsString(path);
            done.execSql();
        }
        transaction.commit();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollback();
        throw;
    }
    return left;
}

bool scrubImportLog(const QString& path, const QStringList& cpfs, const QStringList& emails)
{
    if ((cpfs.isEmpty() && emails.isEmpty()) || !QFileInfo::exists(path))
        return true;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    in.close();
    // Blocks end with an empty line (CR LF CR LF); each is kept or dropped whole. A block names
    // the person by his CPF, or by his e-mail when it names no CPF.
    QByteArray out;
    bool dropped = false;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf("\r\n\r\n", start);
        end = end < 0 ? data.size() : end + 4;
        const QByteArray block = data.mid(start, end - start);
        QStringList blockCpfs, blockEmails;
        findIdentifiers(QString::fromUtf8(block), &blockCpfs, &blockEmails);
        bool names = false;
        for (const QString& c : blockCpfs)
            names = names || cpfs.contains(c);
        if (blockCpfs.isEmpty())
            for (const QString& e : blockEmails)
                names = names || emails.contains(e);
        if (names)
            dropped = true;
        else
            out += block;
        start = end;
    }
    if (!dropped)
        return true;
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size() && f.commit();
}

} // namespace persondata
