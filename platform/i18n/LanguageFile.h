#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace i18n {

/// A language file (".lng"): the language identifier, the translations of the named constants
/// and the translations of window texts by window, object name and property. The format is
/// described in docs/language-files.md.
class LanguageFile final {
public:
    /// Reads a file; nullopt when it cannot be read or declares no language identifier (such
    /// as the database scripts that share the extension).
    static std::optional<LanguageFile> load(const QString& path);
    static std::optional<LanguageFile> parse(const QByteArray& bytes);
    /// The language identifier a file declares, read without keeping its texts (what parse()
    /// would give as languageId()); 0 when it cannot be read or declares none.
    static int readDeclaredLanguageId(const QString& path);
    static int declaredLanguageId(const QByteArray& bytes);

    int languageId() const { return m_id; }
    const QString& name() const { return m_name; }
    std::optional<QString> constant(const QString& name) const;
    /// The translation of `object.property` in window `window`; names ignore case.
    std::optional<QString> windowText(const QString& window, const QString& object, const QString& property) const;
    /// A value of any other section (such as "[Platform]", the platform's own texts); names ignore case.
    std::optional<QString> text(const QString& section, const QString& key) const;
    int constantCount() const { return int(m_constants.size()); }
    const QHash<QString, QString>& constants() const { return m_constants; }

private:
    int m_id = 0;
    QString m_name;
    QHash<QString, QString> m_constants;     // upper-case name -> text
    QHash<QString, QString> m_windowTexts;   // "window|object.property" in upper case -> text
};

/// Turns the escapes of a language file value ("\n", "\t", "\\") into characters.
QString unescapeValue(const QString& raw);

} // namespace i18n
