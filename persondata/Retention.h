#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace db {
class Connection;
class Transaction;
}

namespace persondata {

/// How long a CV is kept after the last contact with the person, in months: AP001.INI
/// [Privacidade] RetencaoMeses (24 when missing; at least 1).
int retentionMonths(const QString& appDir);
inline constexpr int kDefaultRetentionMonths = 24;

/// The day before which a last contact puts a CV past its retention.
QDate retentionLimit(const QDate& today, int months);

/// The consultation of the CVs past their retention: code, name, registration, consent, last
/// contact and the count of selection entries (those are kept anonymised), candidates already
/// anonymised left out. One parameter, :limite.
QString pastRetentionSql();

/// The codes of the candidates past their retention on `limit`, in the order of their codes;
/// `inSelection` (when given) counts those an erasure keeps anonymised for their selection entries.
std::vector<int> candidatesPastRetention(db::Connection& connection, db::Transaction& transaction, const QDate& limit,
                                         int* inSelection = nullptr);

} // namespace persondata
