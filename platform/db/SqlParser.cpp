/*
 * Scans SQL text one character at a time, skipping quoted literals, quoted names and comments, so
 * ':name' markers and ORDER BY are found only in live code. parseNamedParams replaces each marker
 * with '?' and records which distinct name each one uses. withoutTrailingOrderBy cuts off the last
 * top-level ORDER BY, and quotedName doubles inner double quotes. Both scanners rely on
 * endOfQuotedOrComment, which stretches an unclosed literal or comment to the end of the text.
 */
#include "platform/db/SqlParser.h"

namespace db {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// '$' may continue a name, so names such as MON$USER scan whole, but it cannot start one.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QChar closingOf(QChar open)
{
    // Bracket-like delimiters close with their partner; any other character closes with itself.
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

/// The end (one past the closing quote) of an alternative-quoted literal q'<d>...<d>' that
/// starts at `i`, or -1 when none starts there.
int alternativeLiteralEnd(const QString& sql, int i)
{
    const int n = int(sql.size());
    if (i + 2 >= n || (sql[i] != QLatin1Char('q') && sql[i] != QLatin1Char('Q')) || sql[i + 1] != QLatin1Char('\''))
        return -1;
    // A q preceded by a name character belongs to that name and starts no literal.
    if (i > 0 && isNameChar(sql[i - 1]))
        return -1;
    const QChar close = closingOf(sql[i + 2]);
    // Looks for the closing delimiter followed by a quote: q'{it's}' ends after the '}' and its
    // quote; an unclosed literal runs to the end.
    for (int j = i + 3; j + 1 < n; ++j)
        if (sql[j] == close && sql[j + 1] == QLatin1Char('\''))
            return j + 2;
    return n;
}


/// The end of the quoted literal, quoted name or comment that starts at `i` (one past it), or
/// -1 when none starts there: what neither parameters nor clauses are looked for in.
int endOfQuotedOrComment(const QString& sql, int i)
{
    const int n = int(sql.size());
    if (const int end = alternativeLiteralEnd(sql, i); end >= 0)
        return end;
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < n) {
            if (sql[j] == c) {
                if (j + 1 < n && sql[j + 1] == c) { // doubled quote inside the literal
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // Clamped so that an unclosed literal ends at the text's end.
        return std::min(j + 1, n);
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
        const int j = int(sql.indexOf(QLatin1Char('\n'), i));
        // A line comment ends before its newline, which is then copied as ordinary text.
        return j < 0 ? n : j;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
        const int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
        return j < 0 ? n : j + 2;
    }
    return -1;
}

} // namespace

// Example: a = :X or b = :x and c = :y gives names X and y, markers 0, 0, 1 and a = ? or b = ? and
// c = ?. A colon followed by a digit, as in :1, is copied as it is.
ParsedSql parseNamedParams(const QString& sql)
{
    ParsedSql out;
    out.positional.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    auto copyUntil = [&](int end) {
        out.positional += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (const int end = endOfQuotedOrComment(sql, i); end >= 0) {
            copyUntil(end);
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int index = -1;
            // Names match without regard to case; the first spelling is the one kept.
            for (int k = 0; k < out.names.size(); ++k)
                if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                    index = k;
                    break;
                }
            if (index < 0) {
                index = int(out.names.size());
                out.names << name;
            }
            out.markerParams.push_back(index);
            out.positional += QLatin1Char('?');
            i = j;
        } else {
            out.positional += c;
            ++i;
        }
    }
    return out;
}

// Drops the last ORDER BY at parenthesis depth zero and all that follows, so one inside a subquery
// is kept: select a from t order by a gives select a from t with its trailing space.
QString withoutTrailingOrderBy(const QString& sql)
{
    const int n = int(sql.size());
    int depth = 0;
    int orderAt = -1;
    auto wordAt = [&](int i, QLatin1String word) {
        // Whole words only: name characters on either side reject a match, so border and orders do
        // not count.
        if (i + int(word.size()) > n || (i > 0 && isNameChar(sql[i - 1])))
            return false;
        if (QStringView(sql).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        return i + int(word.size()) == n || !isNameChar(sql[i + int(word.size())]);
    };
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (const int end = endOfQuotedOrComment(sql, i); end >= 0) {
            i = end;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (depth == 0 && wordAt(i, QLatin1String("order"))) {
            // Spaces and line breaks between ORDER and BY are skipped.
            int j = i + 5;
            while (j < n && sql[j].isSpace())
                ++j;
            if (wordAt(j, QLatin1String("by")))
                orderAt = i;
            i = j;
        } else {
            ++i;
        }
    }
    return orderAt < 0 ? sql : sql.left(orderAt);
}

QString quotedName(const QString& name)
{
    // Example: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace db
