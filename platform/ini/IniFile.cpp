/*
 * Reads and writes settings in an INI text file, loading the whole file at each call so every call
 * sees it as it is on disk. loadLines splits the file into lines, forEachKey walks one section's
 * key lines, and the read methods build on findValue. The write methods edit that line list,
 * keeping comments, order and each key's spelling, and saveLines replaces the file in one step.
 * Section and key names ignore case.
 */
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <stdexcept>

namespace ini {

namespace {

std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QString& line)
{
    if (isComment(line))
        return std::nullopt;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    // Key and value are both trimmed, so "a = 1 " reads as key "a" with value "1".
    return KeyLine{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

/// Calls f(index, keyLine) for every key line of the section; stops when f returns true.
template <typename F>
void forEachKey(const QStringList& lines, const QString& section, F f)
{
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (auto s = sectionName(lines[i])) {
            // A section that appears twice is entered again at each header, so its key lines are
            // visited across both blocks in file order. Lines before the first header belong to no
            // section.
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto kl = keyLine(lines[i]); kl && f(i, *kl))
            return;
    }
}

std::optional<QString> findValue(const QStringList& lines, const QString& section, const QString& key)
{
    std::optional<QString> found;
    forEachKey(lines, section, [&](int, const KeyLine& kl) {
        if (!sameName(kl.key, key))
            return false;
        found = kl.value;
        return true;
    });
    return found;
}

std::optional<int> toInteger(const QString& text)
{
    bool ok = false;
    // Example: "42" gives 42. "0x1F" fails in base 10 and gives 31 through the hex branch. "12abc"
    // gives nullopt, and the caller uses its default.
    const int v = text.toInt(&ok, 10);
    if (ok)
        return v;
    // Windows' reader also takes "0x" hexadecimal numbers.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const int h = text.mid(2).toInt(&ok, 16);
        if (ok)
            return h;
    }
    return std::nullopt;
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(resolveCase(path)) {}

QString IniFile::resolveCase(const QString& path)
{
    const QFileInfo info(path);
    // An existing file whose name differs only in case is used, such as "App.INI" for "app.ini".
    // With no match the path is kept, and a later write creates that file. The path is resolved
    // once, at construction.
    if (info.exists())
        return path;
    const QStringList names = info.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    return path;
}

QStringList IniFile::loadLines() const
{
    QFile f(m_path);
    // A missing or unreadable file reads as no lines: reads return their defaults and a write
    // creates the file.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The content is always decoded as UTF-8. A leading byte-order mark is dropped and is not
    // written back.
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Without this, the newline ending the last line would add an empty line at every save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

void IniFile::saveLines(const QStringList& lines) const
{
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file whole.
    // Either failure throws std::runtime_error.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + m_path.toStdString()));
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!f.commit())
        throw std::runtime_error(("cannot write " + m_path.toStdString()));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return findValue(loadLines(), section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto v = findValue(loadLines(), section, key);
    if (!v)
        return defaultValue;
    return toInteger(*v).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // "0" is false and any other integer is true; text such as "yes" is not an integer and gives
    // the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& section) const
{
    // A header alone is enough: a section with no keys exists.
    const QStringList lines = loadLines();
    for (const QString& l : lines)
        if (auto s = sectionName(l); s && sameName(*s, section))
            return true;
    return false;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findValue(loadLines(), section, key).has_value();
}

QStringList IniFile::readSection(const QString& section) const
{
    QStringList keys;
    forEachKey(loadLines(), section, [&](int, const KeyLine& kl) {
        keys << kl.key;
        return false;
    });
    return keys;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = loadLines();
    int keyIndex = -1;
    bool unchanged = false;
    forEachKey(lines, section, [&](int i, const KeyLine& kl) {
        if (!sameName(kl.key, key))
            return false;
        keyIndex = i;
        // Values are compared trimmed, as they are read back, so writing " 5" over "5" counts as
        // unchanged.
        unchanged = kl.value == value.trimmed();
        return true;
    });
    // The program writes back the same settings at every start: rewriting (and syncing) the
    // file for them would cost the start-up a disk write each and change nothing.
    if (unchanged)
        return;
    if (keyIndex >= 0) {
        // Only the first matching line is rewritten, keeping the key's spelling from the file.
        const QString oldKey = keyLine(lines[keyIndex])->key;
        lines[keyIndex] = oldKey + QLatin1Char('=') + value;
    } else {
        // Append at the end of the section (before trailing blank lines), or add the section.
        int sectionLine = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (auto s = sectionName(lines[i]); s && sameName(*s, section)) {
                sectionLine = i;
                break;
            }
        const QString newLine = key + QLatin1Char('=') + value;
        if (sectionLine < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
        } else {
            int end = sectionLine + 1;
            while (end < lines.size() && !sectionName(lines[end]))
                ++end;
            int insertAt = end;
            // Example: for lines "[A]", "x=1", "", "[B]", adding y to A gives end 3. insertAt
            // steps back over the blank line to 2, so y follows x and the blank line stays before
            // [B].
            while (insertAt > sectionLine + 1 && lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, newLine);
        }
    }
    saveLines(lines);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    QStringList lines = loadLines();
    int keyIndex = -1;
    forEachKey(lines, section, [&](int i, const KeyLine& kl) {
        if (!sameName(kl.key, key))
            return false;
        keyIndex = i;
        return true;
    });
    if (keyIndex < 0)
        return;
    // Only the first matching line is removed; a missing key writes nothing.
    lines.removeAt(keyIndex);
    saveLines(lines);
}

} // namespace ini
