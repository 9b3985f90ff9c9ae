/*
 * Records a written merge document, and the candidates it was written for, in TDOCUMENTO and
 * TDOCUMENTOCANDIDATO. The work runs in a transaction of its own that commits on success and rolls
 * back on any exception.
 */
#include "persondata/MergedDocuments.h"

#include "persondata/PersonData.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

#include <set>

namespace persondata {

void recordMergedDocument(db::Connection& connection, const QString& path, const std::vector<int>& candidates, const QDateTime& when)
{
    // An empty candidate list returns before any transaction is started.
    if (candidates.empty())
        return;
    inOwnTransaction(connection, [&](db::Transaction& transaction) {
        // On a database without the person-data tables, the work returns and the empty transaction
        // commits.
        if (!hasPersonDataTables(connection, transaction))
            return;
        // The path is stored in absolute form, so the delete replaces an earlier record of the
        // same file even when it was written under a relative path.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        db::Query q(&connection, &transaction);
        q.setSql(QStringLiteral("delete from TDOCUMENTO where SCAMINHO = :p"));
        q.paramByName(QStringLiteral("p")).setAsString(absolute);
        q.execSql();
        q.setSql(QStringLiteral("select next value for GEN_TDOCUMENTO from RDB$DATABASE"));
        q.open();
        // The new document's key is taken from the generator GEN_TDOCUMENTO.
        const qint64 document = q.field(0).asLargeInt();
        q.close();
        q.setSql(QStringLiteral("insert into TDOCUMENTO (DWDOCUMENTO, SCAMINHO, DTGERACAO) values (:d, :p, :t)"));
        q.paramByName(QStringLiteral("d")).setValue(document);
        q.paramByName(QStringLiteral("p")).setAsString(absolute);
        q.paramByName(QStringLiteral("t")).setAsDateTime(when);
        q.execSql();
        q.setSql(QStringLiteral("insert into TDOCUMENTOCANDIDATO (DWDOCUMENTO, DWCANDIDATO) values (:d, :k)"));
        // The set sorts the keys and drops repeats: candidates [7, 3, 7] insert 3 and then 7.
        for (int k : std::set<int>(candidates.begin(), candidates.end())) {
            q.paramByName(QStringLiteral("d")).setValue(document);
            q.paramByName(QStringLiteral("k")).setAsInteger(k);
            q.execSql();
        }
        q.close();
    });
}

} // namespace persondata
