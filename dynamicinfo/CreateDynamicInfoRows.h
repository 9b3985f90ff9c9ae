#pragma once

namespace db {
class Connection;
class Transaction;
} // namespace db

/// Gives a candidate who has no dynamic-information row at all one row without value for every
/// field definition marked to be shown (whatever its group's flag). A candidate with at least one
/// row gets none: fields defined later get their row when a value is first saved for them.
///
/// Runs on the given connection and transaction (the candidate window's own) and commits
/// nothing: the rows become permanent with the candidate's save. Returns the number of rows
/// inserted. Throws the database layer's error on a failure; rows inserted before it stay in the
/// transaction (the candidate window then shows ERRGRAVINFD).
int CreateDynamicInfoRows(db::Connection& connection, db::Transaction& transaction, int candidateKey);
