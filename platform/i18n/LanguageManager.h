#pragma once

#include "platform/i18n/LanguageFile.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QStringList>

#include <vector>

namespace i18n {

/// The languages the program offers and the one in use. Entry 0 is always the base language,
/// whose texts are built into the program (window texts as designed, and the constant table
/// given at construction); further entries come from language files.
class LanguageManager final : public QObject {
    Q_OBJECT
public:
    LanguageManager(int baseLanguage, QHash<QString, QString> baseConstants, QObject* parent = nullptr);

    void setDefaultLanguage(int id);
    int defaultLanguage() const { return m_languages.front().id; }

    /// Registers every "*.lng" file of a folder (not of its sub-folders) that declares a language,
    /// except the file names given. A file registered before is not registered twice. Returns
    /// the number of languages added.
    int registerFolder(const QString& folder, const QStringList& excludedFileNames = {});

    int count() const { return int(m_languages.size()); }
    int languageId(int index) const;
    /// The operating system's name of the language.
    QString languageName(int index) const;
    int indexOf(int id) const;

    int currentLanguage() const { return m_current; }
    /// Switches the language; an identifier without a registered language selects the base one.
    /// Every translator retranslates its window at once.
    void setCurrentLanguage(int id);

    /// The text of a named constant in the current language (the base text when the language
    /// lacks it). Throws std::out_of_range for a name missing from the base table.
    QString constant(const QString& name) const;
    /// The translation of a window text in the current language; nullopt: keep the base text.
    std::optional<QString> windowText(const QString& window, const QString& object, const QString& property) const;

    /// A text of another section of the current language's file; nullopt: keep the base text.
    std::optional<QString> text(const QString& section, const QString& key) const;

signals:
    void languageChanged(int id);

private:
    struct Language {
        int id;
        QString path;
        std::optional<LanguageFile> file;  // read when the language is first chosen
    };
    const Language& current() const;
    static void readTexts(Language& language);

    std::vector<Language> m_languages;
    QHash<QString, QString> m_baseConstants;
    int m_current;
};

/// The locale of a Windows language identifier (1046 Portuguese, Brazil); C for one not known.
QLocale languageLocale(int languageId);

/// The display name of a Windows language identifier (1046 "Português (Brasil)").
QString languageDisplayName(int languageId);

} // namespace i18n
