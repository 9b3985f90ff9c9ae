#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace db {
class Connection;
}

namespace persondata {

/// Records that the merge wrote the document at `path` for these candidates, replacing what was
/// recorded for an earlier document of the same path. In a transaction of its own. Nothing is
/// recorded on a database without the tables for it (not yet updated). Throws db::DbError.
void recordMergedDocument(db::Connection& connection, const QString& path, const std::vector<int>& candidates, const QDateTime& when);

} // namespace persondata
