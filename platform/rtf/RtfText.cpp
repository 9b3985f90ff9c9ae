/*
 * Text helpers of the merge engine. rtfText translates operator messages in the "rtf" context,
 * escapeText turns a QString into RTF that a reader shows literally, and formatValue turns a
 * QVariant into text under an optional picture. formatValue dispatches on the value's type: date
 * and time pictures go through datePicture, number pictures through numberPicture. A format that
 * does not suit the type ends in unsuited, which throws std::invalid_argument with a translated
 * message.
 */
#include "platform/rtf/RtfText.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace rtf {

// The English text is the lookup key; without a translation Qt returns it unchanged.
QString rtfText(const char* english) { return QCoreApplication::translate("rtf", english); }

QByteArray escapeText(const QString& text)
{
    QByteArray out;
    // A little over the text's length, as escapes only make the output longer.
    out.reserve(text.size() + 8);
    bool unicode = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'{':
            out += "\\{";
            continue;
        case u'}':
            out += "\\}";
            continue;
        // CR LF is one line end: the LF is skipped so it gives one \par, not two.
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += "\\par ";
            continue;
        case u'\n':
            out += "\\par ";
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        default:
            break;
        }
        // Other control characters and DEL are dropped.
        if (c < 0x20 || c == 0x7F)
            continue;
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        // Signed 16-bit, as the format wants; a character beyond the first plane is two of them.
        out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        unicode = true;
    }
    // \uN? relies on one fallback character: make sure the document around says so.
    if (unicode)
        return "{\\uc1 " + out + '}';
    // Pure ASCII output needs no group.
    return out;
}

namespace {

QString datePicture(const QString& picture)
{
    // Pictures as template writers know them: d, m, y for the date, h, n, s for the time.
    QString qt;
    // Works in runs of one letter, case-insensitive: "dd/mm/yyyy" becomes dd'/'MM'/'yyyy, and n
    // means minutes while m means months.
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture.at(i).toLower();
        qsizetype n = 1;
        while (i + n < picture.size() && picture.at(i + n).toLower() == c)
            ++n;
        QString run;
        switch (c.unicode()) {
        case u'd': run = QString(std::min<qsizetype>(n, 4), u'd'); break;
        case u'm': run = QString(std::min<qsizetype>(n, 4), u'M'); break;
        // One or two y give a two-digit year, three or more a four-digit one.
        case u'y': run = n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        case u'h': run = QString(std::min<qsizetype>(n, 2), u'h'); break;
        case u'n': run = QString(std::min<qsizetype>(n, 2), u'm'); break;
        case u's': run = QString(std::min<qsizetype>(n, 2), u's'); break;
        // Other characters are quoted so Qt prints them literally, e.g. "/" becomes '/'.
        default: run = QStringLiteral("'") + picture.mid(i, n) + QStringLiteral("'"); break;
        }
        qt += run;
        i += n;
    }
    return qt;
}

bool isDatePicture(const QString& f)
{
    static const QRegularExpression re(QStringLiteral("^[dmyhnsDMYHNS/.:\\- ]*[dmyhnsDMYHNS][dmyhnsDMYHNS/.:\\- ]*$"));
    return re.match(f).hasMatch();
}

QString numberPicture(double v, const QString& picture)
{
    static const QRegularExpression re(QStringLiteral("^[#,]*0*[0#]*(\\.[0#]+)?$"));
    // The same picture check as knownFormat in the template parser, plus at least one 0 or #.
    if (!re.match(picture).hasMatch() || !(picture.contains(u'0') || picture.contains(u'#')))
        throw std::invalid_argument("number");
    const qsizetype dot = picture.indexOf(u'.');
    // Decimals are the characters after the point: "#,##0.00" gives 2.
    const int decimals = dot < 0 ? 0 : int(picture.size() - dot - 1);
    // Formatted without sign; the minus is added last.
    QString s = QString::number(std::abs(v), 'f', decimals);
    if (picture.contains(u',')) {
        qsizetype intEnd = s.indexOf(u'.');
        if (intEnd < 0)
            intEnd = s.size();
        // A comma every three digits from the right of the integer part: 1234567.5 with "#,##0.00"
        // gives 1,234,567.50.
        for (qsizetype p = intEnd - 3; p > 0; p -= 3)
            s.insert(p, u',');
    }
    // A result of only zeros, points and commas gets no minus: -0.001 with "0.00" gives 0.00.
    const bool zero = s.count(u'0') + s.count(u'.') + s.count(u',') == s.size();
    return v < 0 && !zero ? QStringLiteral("-") + s : s;
}

[[noreturn]] void unsuited(const QString& format, const char* kind)
{
    throw std::invalid_argument(rtfText("the format \"%1\" does not apply to %2").arg(format, rtfText(kind)).toStdString());
}

} // namespace

QString formatValue(const QVariant& value, const QString& format)
{
    // Null or invalid values print as nothing, whatever the format.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: {
        if (format.isEmpty())
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        // "Sim/Não" gives Sim for true and Não for false; any other slash count is refused.
        const QStringList pair = format.split(u'/');
        if (pair.size() != 2)
            unsuited(format, "a yes/no value");
        return value.toBool() ? pair.at(0) : pair.at(1);
    }
    case QMetaType::QDate:
        if (!format.isEmpty() && !isDatePicture(format))
            unsuited(format, "a date");
        // Without a format a date prints as dd/MM/yyyy.
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : datePicture(format));
    case QMetaType::QDateTime:
        if (!format.isEmpty() && !isDatePicture(format))
            unsuited(format, "a date");
        return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : datePicture(format));
    case QMetaType::QTime:
        if (!format.isEmpty() && !isDatePicture(format))
            unsuited(format, "a time");
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("hh:mm:ss") : datePicture(format));
    case QMetaType::Double:
    case QMetaType::Float:
        try {
            // Without a format a floating value prints with two decimals; a bad picture becomes
            // the "does not apply to a number" error.
            return numberPicture(value.toDouble(), format.isEmpty() ? QStringLiteral("0.00") : format);
        } catch (const std::invalid_argument&) {
            unsuited(format, "a number");
        }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers print as Qt writes them unless a picture is given.
        if (format.isEmpty())
            return value.toString();
        try {
            return numberPicture(value.toDouble(), format);
        } catch (const std::invalid_argument&) {
            unsuited(format, "a number");
        }
    case QMetaType::QByteArray:
        // No dataset of a merge carries pictures; binary data has no text to show.
        return {};
    default: {
        // Strings and any other type print via toString, with upper and lower as the only formats.
        const QString s = value.toString();
        if (format.isEmpty())
            return s;
        if (format.compare(u"upper", Qt::CaseInsensitive) == 0)
            return s.toUpper();
        if (format.compare(u"lower", Qt::CaseInsensitive) == 0)
            return s.toLower();
        unsuited(format, "a text");
    }
    }
}

} // namespace rtf
