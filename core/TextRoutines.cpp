#include "core/TextRoutines.h"

#include "platform/db/Query.h"


bool IsValidCPF(const QString& cpf)
{
    QList<int> digits;
    for (QChar c : cpf) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits << (c.unicode() - '0');
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    if (digits.isEmpty())
        return true;
    if (digits.size() != 11)
        return false;
    int r1 = 0;
    for (int i = 0; i < 9; ++i)
        r1 += (i + 1) * digits[i];
    r1 %= 11;
    if (r1 == 10)
        r1 = 0;
    int r2 = 0;
    for (int i = 1; i < 9; ++i)
        r2 += i * digits[i];
    r2 = (r2 + 9 * r1) % 11;
    if (r2 == 10)
        r2 = 0;
    return r1 == digits[9] && r2 == digits[10];
}

QString GetToken(const QString& text, int n)
{
    // Walked in place: copying the rest of the text at each field made reading every field of
    // a line cost the square of its length (a web CV's import reads each field this way).
    static const QString eof = QStringLiteral("#EOF#");
    qsizetype start = 0;
    for (int i = 1; i <= n; ++i) {
        if (start > text.size())
            return eof;
        qsizetype hash = text.indexOf(QLatin1Char('#'), start);
        if (hash < 0)
            hash = text.size();  // the last field ends with the text
        if (i == n)
            return text.mid(start, hash - start);
        start = hash + 1;
    }
    return QString();
}

namespace {

/// Doubles each single quote that stands alone; runs of two or more quotes stay as they are.
QString doubleLoneQuotes(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (int i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] != QLatin1Char('\''))
            continue;
        const bool before = i > 0 && s[i - 1] == QLatin1Char('\'');
        const bool after = i + 1 < s.size() && s[i + 1] == QLatin1Char('\'');
        if (!before && !after)
            out += QLatin1Char('\'');
    }
    return out;
}

QString renderValue(const db::Param& p)
{
    using db::FieldType;
    const bool null = p.isNull();
    switch (p.dataType()) {
    case FieldType::String:
    case FieldType::Memo:
        return null ? QStringLiteral("null") : QLatin1Char('\'') + doubleLoneQuotes(p.value().toString()) + QLatin1Char('\'');
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
        return null ? QStringLiteral("null") : QString::number(p.value().toLongLong());
    case FieldType::Float:
    case FieldType::Numeric: {
        if (null)
            return QStringLiteral("null");
        QString t = QString::number(p.value().toDouble(), 'g', 15);
        const int comma = t.indexOf(QLatin1Char(','));
        if (comma >= 0)
            t[comma] = QLatin1Char('.');
        return t;
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time: {
        if (null)
            return QStringLiteral("null");
        const QVariant v = p.value();
        QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid())
            d = db::parseDayMonthYear(v.toString()).value_or(QDate());
        return QStringLiteral("TO_DATE('") + d.toString(QStringLiteral("MM/dd/yyyy")) +
               QStringLiteral("', 'MM/DD/YYYY  HH24:MI:SS')");
    }
    default:
        return {};
    }
}

/// Where `ref` (a colon and a name) first occurs in `text`, whatever the case. Only a colon can
/// start it, so only the colons are tried: a search of the whole text for each parameter, with
/// every character case-folded, cost the web import more than a tenth of its time.
qsizetype findReference(const QString& text, const QString& ref)
{
    const QStringView whole(text);
    for (qsizetype at = text.indexOf(QLatin1Char(':')); at >= 0 && at + ref.size() <= text.size();
         at = text.indexOf(QLatin1Char(':'), at + 1)) {
        if (whole.mid(at, ref.size()).compare(ref, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

} // namespace

QString SqlWithParams(const db::Query& query)
{
    QString text;
    for (const QString& line : query.sql())
        text += QLatin1Char(' ') + line;
    const db::Params& params = query.params();
    for (int i = 0; i < params.count(); ++i) {
        const db::Param& p = params.at(i);
        const QString ref = QLatin1Char(':') + p.name();
        const qsizetype at = findReference(text, ref);
        if (at < 0)
            continue;
        text.replace(at, ref.size(), renderValue(p));
    }
    return text.trimmed();
}
