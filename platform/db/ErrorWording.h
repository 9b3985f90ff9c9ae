#pragma once

#include <QString>

namespace db {

class DbError;

/// The database server's common errors in an operator's words: what happened and what to do,
/// in the interface's language (translatable under the context "db"). Empty for an error that
/// has no wording of its own; the server's text then stands, and it stays available as the
/// details of any wording.
QString operatorWording(const DbError& error);

} // namespace db
