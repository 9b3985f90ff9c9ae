/*
 * Inserts one selection row per candidate in a transaction of its own, counting new links and
 * pairs that already existed, and turns any other failure into an error text with nothing kept.
 */
#include "search/VacancyLink.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

VacancyLinkResult linkCandidatesToVacancy(db::Connection& connection, int vacancyKey,
                                          const std::vector<int>& candidateKeys, const QDate& date)
{
    VacancyLinkResult result;
    // An empty list returns all zeros without starting a transaction.
    if (candidateKeys.empty())
        return result;
    db::Transaction transaction(&connection);
    try {
        db::Query insert(&connection, &transaction);
        insert.setSql(QStringLiteral(
            "Insert into TVagaCandidato (dwvaga, dwcandidato, DTSELECAO) values (:dwvaga, :dwcandidato, :DTSELECAO)"));
        // Prepared once; only the parameters change per candidate.
        insert.prepare();
        for (int candidate : candidateKeys) {
            insert.paramByName(QStringLiteral("dwVaga")).setAsInteger(vacancyKey);
            insert.paramByName(QStringLiteral("dwCandidato")).setAsInteger(candidate);
            insert.paramByName(QStringLiteral("dtSelecao")).setAsDate(date);
            try {
                insert.execSql();
                ++result.linked;
            } catch (const db::DbError& e) {
                // Only a key violation is absorbed; anything else reaches the outer handlers and
                // ends the run.
                if (!e.isKeyViolation())
                    throw;
                ++result.alreadyLinked;
            }
        }
        transaction.commit();
    } catch (const db::DbError& e) {
        result.error = e.message();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    if (result.error) {
        // The rollback undoes the rows counted as linked, so that count returns to 0;
        // alreadyLinked keeps its count.
        result.linked = 0;
        // A failing rollback is ignored, so the reported error stays the first failure.
        try {
            if (transaction.isActive())
                transaction.rollback();
        } catch (const std::exception&) {
        }
    }
    return result;
}
