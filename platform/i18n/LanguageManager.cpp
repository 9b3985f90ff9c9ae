/*
 * Keeps the list of offered languages and answers text lookups for the current one. The
 * constructor puts the base language at entry 0 with no path. registerFolder appends one entry per
 * language file, reading only its identifier. setCurrentLanguage loads the chosen file's texts on
 * first use and announces the switch through languageChanged. constant, text and windowText then
 * consult the current entry's file and fall back to the base texts.
 */
#include "platform/i18n/LanguageManager.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <stdexcept>

namespace i18n {

namespace {

struct LocaleId {
    int id;
    QLocale::Language language;
    QLocale::Territory territory;
};

// Windows language identifiers of the languages an agency is likely to use.
constexpr LocaleId kLocales[] = {
    {1046, QLocale::Portuguese, QLocale::Brazil},     {2070, QLocale::Portuguese, QLocale::Portugal},
    {1033, QLocale::English, QLocale::UnitedStates},  {2057, QLocale::English, QLocale::UnitedKingdom},
    {3082, QLocale::Spanish, QLocale::Spain},         {1034, QLocale::Spanish, QLocale::Spain},
    {2058, QLocale::Spanish, QLocale::Mexico},        {11274, QLocale::Spanish, QLocale::Argentina},
    {1036, QLocale::French, QLocale::France},         {1031, QLocale::German, QLocale::Germany},
    {1040, QLocale::Italian, QLocale::Italy},         {1043, QLocale::Dutch, QLocale::Netherlands},
};

} // namespace

QLocale languageLocale(int languageId)
{
    // The first table entry with the identifier wins; an identifier outside the table gives the C
    // locale.
    for (const LocaleId& l : kLocales)
        if (l.id == languageId)
            return QLocale(l.language, l.territory);
    return QLocale::c();
}

QString languageDisplayName(int languageId)
{
    for (const LocaleId& l : kLocales) {
        if (l.id != languageId)
            continue;
        const QLocale locale(l.language, l.territory);
        QString name = locale.nativeLanguageName();
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        return name + QStringLiteral(" (") + locale.nativeTerritoryName() + QLatin1Char(')');
    }
    // An unknown identifier still gets a name, such as "Language 42".
    return QStringLiteral("Language %1").arg(languageId);
}

LanguageManager::LanguageManager(int baseLanguage, QHash<QString, QString> baseConstants, QObject* parent)
    : QObject(parent), m_baseConstants(std::move(baseConstants)), m_current(baseLanguage)
{
    // The base entry has an empty path, so readTexts never gives it a file and every lookup falls
    // back to the built-in texts.
    m_languages.push_back(Language{baseLanguage, {}, std::nullopt});
}

void LanguageManager::setDefaultLanguage(int id)
{
    // Only the base entry's identifier changes. m_current keeps its value, and current() falls
    // back to entry 0 once no entry carries it.
    m_languages.front().id = id;
}

int LanguageManager::registerFolder(const QString& folder, const QStringList& excludedFileNames)
{
    int added = 0;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        const bool excluded = std::any_of(excludedFileNames.begin(), excludedFileNames.end(), [&](const QString& n) {
            return info.fileName().compare(n, Qt::CaseInsensitive) == 0;
        });
        if (excluded)
            continue;
        const QString path = info.canonicalFilePath();
        // Comparing canonical paths makes the same file, reached by another path, count as already
        // registered.
        if (std::any_of(m_languages.begin(), m_languages.end(), [&](const Language& l) { return l.path == path; }))
            continue;
        // Only the identifier now: a language's texts are taken in when it is first chosen, so the
        // start-up does not build the tables of languages nobody uses.
        const int id = LanguageFile::readDeclaredLanguageId(path);
        // A file is skipped when it cannot be read, declares no identifier, or has an identifier
        // already taken. That includes the base language's identifier and one declared by a file
        // earlier in name order.
        if (id <= 0 || indexOf(id) >= 0)
            continue;
        m_languages.push_back(Language{id, path, std::nullopt});
        ++added;
    }
    return added;
}

int LanguageManager::languageId(int index) const { return m_languages.at(size_t(index)).id; }

QString LanguageManager::languageName(int index) const { return languageDisplayName(languageId(index)); }

int LanguageManager::indexOf(int id) const
{
    for (size_t i = 0; i < m_languages.size(); ++i)
        if (m_languages[i].id == id)
            return int(i);
    return -1;
}

const LanguageManager::Language& LanguageManager::current() const
{
    const int i = indexOf(m_current);
    return m_languages.at(size_t(i < 0 ? 0 : i));
}

void LanguageManager::setCurrentLanguage(int id)
{
    const int index = indexOf(id);
    // languageChanged is emitted even for the current or an unknown identifier, so every
    // translator retranslates.
    m_current = index >= 0 ? id : defaultLanguage();
    if (index >= 0)
        readTexts(m_languages[size_t(index)]);
    emit languageChanged(m_current);
}

void LanguageManager::readTexts(Language& language)
{
    // A file is read only once. After a failed read or an identifier mismatch the entry has no
    // file, so the file is read again the next time the language is chosen.
    if (language.file || language.path.isEmpty())
        return;
    language.file = LanguageFile::load(language.path);
    // A file given another identifier since it was registered holds another language's texts:
    // the base texts stay until it is chosen again.
    if (language.file && language.file->languageId() != language.id)
        language.file.reset();
}

QString LanguageManager::constant(const QString& name) const
{
    const auto base = m_baseConstants.constFind(name);
    // The base table decides whether a name exists, matching its exact case, while the file's
    // lookup ignores case. A name absent from the base table therefore throws even when the file
    // translates it.
    if (base == m_baseConstants.constEnd())
        throw std::out_of_range("unknown text constant " + name.toStdString());
    if (const auto& file = current().file)
        if (auto translated = file->constant(name))
            return *translated;
    return *base;
}

std::optional<QString> LanguageManager::text(const QString& section, const QString& key) const
{
    if (const auto& file = current().file)
        return file->text(section, key);
    return std::nullopt;
}

std::optional<QString> LanguageManager::windowText(const QString& window, const QString& object, const QString& property) const
{
    if (const auto& file = current().file)
        return file->windowText(window, object, property);
    return std::nullopt;
}

} // namespace i18n
