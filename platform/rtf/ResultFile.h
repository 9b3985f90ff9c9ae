#pragma once

#include <QString>

namespace rtf {

/// A file name made from outside text (a person's name from a web form): no path separators,
/// no "..", none of <>:*?"|, no control characters, trimmed of spaces and dots, at most
/// `maxLength` characters; `fallback` when nothing is left.
QString safeFileName(const QString& text, const QString& fallback, int maxLength = 100);

/// `folder` + the safe form of `baseName` + `extension`, as a clean absolute path. Throws
/// MergeError if the result would lie outside the folder.
QString resultFilePath(const QString& folder, const QString& baseName, const QString& fallback, const QString& extension);

} // namespace rtf
