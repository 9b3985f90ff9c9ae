#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace db {

/// A statement whose ":name" parameters were turned into the positional "?" markers that the
/// server takes. Markers inside quotes and comments are left alone.
struct ParsedSql {
    QString positional;            // the text sent to the server
    QStringList names;             // unique parameter names, in order of first appearance
    std::vector<int> markerParams; // for each "?" in order: index into names
};

ParsedSql parseNamedParams(const QString& sql);

/// The statement without its last ORDER BY outside parentheses, quotes and comments, and what
/// follows it (ROWS, FOR UPDATE): the same rows in any order. The whole text when it has none.
QString withoutTrailingOrderBy(const QString& sql);

/// A column or table name as a quoted identifier, safe in any statement text.
QString quotedName(const QString& name);

} // namespace db
