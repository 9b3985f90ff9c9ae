#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace text {

/// Bytes from outside (script files, language files, CV texts) as text: UTF-8 when they are
/// valid UTF-8, ISO-8859-1 otherwise; a leading byte-order mark is dropped.
QString decodeUtf8OrLatin1(const QByteArray& bytes);

/// The lines of a text without their line ends (CR LF, LF or CR alone); a final line end adds
/// no line.
QStringList splitLines(const QString& text);

} // namespace text
