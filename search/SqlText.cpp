/*
 * Writes values into SQL text so they stay data: literals with doubled quotes, month-first dates,
 * LIKE values with escaped wildcards, aliases checked against identifier rules and reserved words,
 * and a strict whole-number check. The only shared state is the reserved-word set, built once on
 * first use. escapeLikeValue and needsLikeEscape test the same three characters, and
 * likeEscapeClause names the same escape, so these must change together.
 */
#include "search/SqlText.h"

#include <QDate>
#include <QSet>

namespace sqltext {

namespace {

// Words the server refuses as unquoted identifiers.
const QSet<QString>& reservedWords()
{
    // The lambda fills a function-local static, so the set is built once, on the first call, and
    // reused afterwards.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
              "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER",
              "CHARACTER_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT", "CORR",
              "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE",
              "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR",
              "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC",
              "DISCONNECT", "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL",
              "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION",
              "GDSCODE", "GLOBAL", "GRANT", "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE",
              "INSERT", "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LONG",
              "LOWER", "MAX", "MERGE", "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT",
              "NULL", "NUMERIC", "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER",
              "OVER", "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "REAL",
              "RECORD_VERSION", "RECREATE", "RECURSIVE", "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT",
              "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN",
              "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROW_COUNT", "ROWS",
              "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME",
              "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME",
              "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE",
              "UPDATING", "UPPER", "USER", "USING", "VALUE", "VALUES", "VAR_POP", "VAR_SAMP", "VARCHAR",
              "VARIABLE", "VARYING", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// The length limit for both plain and quoted identifiers; safeAlias counts it in UTF-8 bytes.
constexpr int kIdentifierBytes = 31;

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

QString quoteLiteral(const QString& value)
{
    QString doubled = value;
    // Doubling is the only change needed: the server reads '' inside a literal back as one quote.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString dateLiteral(const QDate& date)
{
    // Two-digit month and day and a four-digit year, independent of the system's date settings.
    return QLatin1Char('\'') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

bool needsLikeEscape(const QString& value)
{
    return value.contains(QLatin1Char('%')) || value.contains(QLatin1Char('_')) || value.contains(QChar(kLikeEscape));
}

QString escapeLikeValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        // Each of the three characters gets one escape in front: 50%_a becomes 50\%\_a.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QChar(kLikeEscape))
            out += QChar(kLikeEscape);
        out += c;
    }
    return out;
}

QString likeEscapeClause() { return QStringLiteral(" ESCAPE '\\'"); }

bool isPlainIdentifier(const QString& text)
{
    // Length is counted in characters here, which equals bytes, because only ASCII letters,
    // digits, "_" and "$" pass the loop.
    if (text.isEmpty() || text.size() > kIdentifierBytes || !isAsciiLetter(text.front()))
        return false;
    for (QChar c : text)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('_') && c != QLatin1Char('$'))
            return false;
    // Reserved words are compared in upper case, so "select" and "Select" are refused too.
    return !reservedWords().contains(text.toUpper());
}

QString safeAlias(const QString& label)
{
    if (isPlainIdentifier(label))
        return label;
    // A quoted identifier holds at most 31 bytes; trailing blanks would be dropped by the
    // server, and an empty one is refused.
    QString content = label;
    // Drops characters from the end until the UTF-8 form fits 31 bytes, removing both halves of a
    // surrogate pair together: twenty "ç" (40 bytes) keep fifteen (30 bytes).
    while (content.toUtf8().size() > kIdentifierBytes)
        content.chop(content.size() >= 2 && content.back().isLowSurrogate() ? 2 : 1);
    while (content.endsWith(QLatin1Char(' ')))
        content.chop(1);
    if (content.isEmpty())
        content = QStringLiteral("_");
    // Quotes are doubled after shortening, so a doubled pair is never cut in half.
    content.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + content + QLatin1Char('"');
}

bool parseWholeNumber(const QString& text, qint64* value)
{
    if (text.isEmpty())
        return false;
    // i skips one leading sign; a sign with nothing after it is refused.
    int i = (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')) ? 1 : 0;
    if (i == text.size())
        return false;
    for (int j = i; j < text.size(); ++j)
        if (!isAsciiDigit(text[j]))
            return false;
    bool ok = false;
    // The digits were checked first, so this fails only on overflow: "99999999999999999999"
    // returns false and leaves *value unchanged.
    const qint64 v = text.toLongLong(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace sqltext
