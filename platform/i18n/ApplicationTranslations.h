#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

namespace i18n {

class LanguageManager;

/// The context of the platform's own texts: QCoreApplication::translate(kPlatformContext, text),
/// written in English. The base language's texts come with the program; a language file
/// translates them in a section named after the context ("[Platform]", "[db]"), the English
/// text being the key ("Unexpected error.=Erreur inattendue.").
inline constexpr char kPlatformContext[] = "Platform";

/// The context of the words a program shows for its stored codes (a type, a status, a reason
/// kept as a number): a language file translates them in its "[codes]" section, keyed by their
/// base-language text.
inline constexpr char kCodeTextContext[] = "codes";

/// A stored code's word in the interface's language (the base-language text when the language
/// file has none).
QString codeText(const QString& baseText);

/// Keeps the texts the windows do not carry in the interface language: Qt's own (message-box
/// buttons, file and folder dialogs, the print preview), from Qt's translation files, and the
/// platform's, from the current language file. Follows every language switch; widgets receive a
/// LanguageChange event each time.
class ApplicationTranslations final : public QObject {
    Q_OBJECT
public:
    /// `baseTexts`: the base language's translations of the platform's texts, keyed by
    /// context + "|" + English text. `qtTranslationsDir`: where Qt's "qtbase_*.qm" files are
    /// (Qt's own folder by default).
    ApplicationTranslations(LanguageManager& languages, QHash<QString, QString> baseTexts, QString qtTranslationsDir = QString(),
                            QObject* parent = nullptr);
    ~ApplicationTranslations() override;

    /// The Qt translation file in use; empty when Qt speaks its own English.
    QString qtTranslationFile() const;

private:
    void apply(int languageId);

    LanguageManager& m_languages;
    QHash<QString, QString> m_baseTexts;
    QString m_qtDir;
    std::unique_ptr<QTranslator> m_qt;
    std::unique_ptr<QTranslator> m_platform;
};

} // namespace i18n
