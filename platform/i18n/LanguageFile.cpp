/*
 * Reads a language file into lookup tables. forEachValue walks the decoded lines and hands each
 * section's key and raw value to a callback. unescapeValue turns escapes into characters. parse
 * sorts the values into the identifier and name, the constants and the window texts.
 * declaredLanguageId uses the same walk but keeps only the identifier, so a folder can be scanned
 * cheaply. Every lookup upper-cases its names as parse stored them, so names ignore case.
 */
#include "platform/i18n/LanguageFile.h"

#include "platform/text/TextDecoding.h"

#include <QFile>

namespace i18n {

namespace {

QString windowKey(const QString& window, const QString& objectProperty)
{
    // Upper-casing both parts lets lookups ignore case: section "Main" and key "btnOk.text" give
    // "MAIN|BTNOK.TEXT", the same key as text("main", "BTNOK.Text").
    return (window + QLatin1Char('|') + objectProperty).toUpper();
}

bool isLanguageSection(const QString& section)
{
    return section.compare(QLatin1String("Language"), Qt::CaseInsensitive) == 0;
}

/// Calls f(section, key, raw value) for every "key=value" line inside a section, in file order.
template <typename F>
void forEachValue(const QByteArray& bytes, F f)
{
    QString section;
    const QStringList lines = text::decodeUtf8OrLatin1(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        // A header is recognised on the trimmed line and its name is trimmed again, so "[ Main ]"
        // opens section "Main".
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' and key lines before the first header are dropped. The key is trimmed,
        // but the value is passed as written, spaces included, so each caller decides whether to
        // trim it.
        if (eq < 0 || section.isEmpty())
            continue;
        f(section, line.left(eq).trimmed(), line.mid(eq + 1));
    }
}

} // namespace

QString unescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash that ends the value is kept as it is. "a\nb" becomes a, a line break and b,
        // and "\x" becomes "x".
        if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const QChar next = raw[++i];
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else
            out += next;  // "\\" and any other escaped character stand for themselves
    }
    return out;
}

std::optional<LanguageFile> LanguageFile::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(f.readAll());
}

int LanguageFile::readDeclaredLanguageId(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return declaredLanguageId(f.readAll());
}

std::optional<LanguageFile> LanguageFile::parse(const QByteArray& bytes)
{
    LanguageFile file;
    forEachValue(bytes, [&](const QString& section, const QString& key, const QString& rawValue) {
        const QString value = unescapeValue(rawValue);
        // Only Id and Name are read from [Language]; its other keys are ignored. When a key
        // repeats, the later line wins, here and in the hashes.
        if (isLanguageSection(section)) {
            if (key.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
                file.m_id = value.trimmed().toInt();
            else if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                file.m_name = value.trimmed();
        } else if (section.compare(QLatin1String("Constants"), Qt::CaseInsensitive) == 0) {
            file.m_constants.insert(key.toUpper(), value);
        } else {
            file.m_windowTexts.insert(windowKey(section, key), value);
        }
    });
    // toInt gives 0 for a missing or non-numeric Id, so such a file is rejected like one that
    // declares none.
    if (file.m_id <= 0)
        return std::nullopt;
    return file;
}

int LanguageFile::declaredLanguageId(const QByteArray& bytes)
{
    int id = 0;
    forEachValue(bytes, [&](const QString& section, const QString& key, const QString& rawValue) {
        if (isLanguageSection(section) && key.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
            id = unescapeValue(rawValue).trimmed().toInt();
    });
    // A negative identifier counts as none.
    return id > 0 ? id : 0;
}

std::optional<QString> LanguageFile::constant(const QString& name) const
{
    const auto it = m_constants.constFind(name.toUpper());
    if (it == m_constants.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> LanguageFile::text(const QString& section, const QString& key) const
{
    const auto it = m_windowTexts.constFind(windowKey(section, key));
    if (it == m_windowTexts.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> LanguageFile::windowText(const QString& window, const QString& object, const QString& property) const
{
    const auto it = m_windowTexts.constFind(windowKey(window, object + QLatin1Char('.') + property));
    if (it == m_windowTexts.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace i18n
