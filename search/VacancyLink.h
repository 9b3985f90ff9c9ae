#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

/// What linking candidates to a vacancy did.
struct VacancyLinkResult {
    int linked = 0;          // rows inserted (and committed)
    int alreadyLinked = 0;   // candidates skipped because the pair existed
    std::optional<QString> error;  // the failure that stopped the run; nothing was kept then
};

/// Puts candidates into the selection process of a vacancy (rows of TVAGACANDIDATO selected on
/// `date`, without status or note), in a transaction of its own that is committed when every
/// candidate was tried. A candidate already linked to the vacancy (a key violation) is skipped;
/// any other failure stops the run and undoes the links of this run.
VacancyLinkResult linkCandidatesToVacancy(db::Connection& connection, int vacancyKey,
                                          const std::vector<int>& candidateKeys, const QDate& date);
