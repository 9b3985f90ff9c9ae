#pragma once

#include <QString>

#include <optional>

namespace db {
class DataSet;
}

/// Writes a result as an HTML listing: the title, a table with one column per result column
/// except the last (the record key), every row from the first, and the description of the
/// conditions under it, after its caption (in the interface's language). The file is UTF-8 and says so; every text is HTML-escaped; lines end in
/// CR LF; a missing folder is created. Returns the failure (naming the file) when the file
/// cannot be written. The result is left at its end.
std::optional<QString> writeHtmlListing(const QString& path, const QString& title, const QString& descriptionCaption,
                                        const QString& description, db::DataSet& result);

/// A file name in a folder, the separator written once whatever the folder ends with.
QString joinPath(const QString& folder, const QString& fileName);
