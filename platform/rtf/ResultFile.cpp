/*
 * Turns free text into a single file name and joins it to a folder. resultFilePath runs the text
 * through safeFileName, then checks that the cleaned path still lies directly in that folder.
 */
#include "platform/rtf/ResultFile.h"

#include "platform/rtf/RtfTemplate.h"
#include "platform/rtf/RtfText.h"

#include <QDir>
#include <QFileInfo>

namespace rtf {

QString safeFileName(const QString& text, const QString& fallback, int maxLength)
{
    static const QString forbidden = QStringLiteral("<>:*?\"|/\\");
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        // Each control character, DEL, forbidden sign or invisible format character becomes a
        // space, so the next step folds it into the spaces around it.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c) || c.category() == QChar::Other_Format)
            s += u' ';
        else
            s += c;
    }
    s = s.simplified();
    // A single replace pass is not enough: "..." becomes "..", so the loop runs until no pair is
    // left.
    while (s.contains(QStringLiteral("..")))
        s.replace(QStringLiteral(".."), QStringLiteral("."));
    // Leading and trailing dots and spaces make hidden files or names some systems refuse.
    const auto edge = [](QChar c) { return c == u'.' || c == u' '; };
    while (!s.isEmpty() && edge(s.front()))
        s.remove(0, 1);
    // Cutting at maxLength can split a surrogate pair. The lone high half is then dropped, and
    // only after the cut is the end trimmed, because the cut can leave a dot or space last.
    if (s.size() > maxLength)
        s.truncate(maxLength);
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1);
    while (!s.isEmpty() && edge(s.back()))
        s.chop(1);
    return s.isEmpty() ? fallback : s;
}

QString resultFilePath(const QString& folder, const QString& baseName, const QString& fallback, const QString& extension)
{
    const QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + safeFileName(baseName, fallback) + extension);
    // Example: the base name "..\x" becomes "x", which stays in the folder. The check guards the
    // final path whatever safeFileName returns.
    if (QFileInfo(path).absolutePath() != dir)
        throw MergeError(rtfText("The result file name \"%1\" would leave the folder \"%2\"").arg(baseName, folder));
    return path;
}

} // namespace rtf
