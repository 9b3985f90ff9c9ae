#include "platform/i18n/ApplicationTranslations.h"

#include "platform/i18n/LanguageManager.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace i18n {

namespace {

/// Answers Qt's translation requests: in the base language from the texts the program carries,
/// otherwise from the current language file (the section is the context, the key the source).
class LanguageFileTranslator final : public QTranslator {
public:
    LanguageFileTranslator(const LanguageManager& languages, const QHash<QString, QString>& baseTexts)
        : m_languages(languages), m_baseTexts(baseTexts)
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (!context || !sourceText)
            return {};
        const QString c = QString::fromUtf8(context), source = QString::fromUtf8(sourceText);
        if (m_languages.currentLanguage() == m_languages.defaultLanguage())
            return m_baseTexts.value(c + QLatin1Char('|') + source);
        return m_languages.text(c, source).value_or(QString());
    }

private:
    const LanguageManager& m_languages;
    const QHash<QString, QString>& m_baseTexts;
};

} // namespace

QString codeText(const QString& baseText)
{
    const QByteArray source = baseText.toUtf8();
    return QCoreApplication::translate(kCodeTextContext, source.constData());
}

ApplicationTranslations::ApplicationTranslations(LanguageManager& languages, QHash<QString, QString> baseTexts,
                                                 QString qtTranslationsDir, QObject* parent)
    : QObject(parent), m_languages(languages), m_baseTexts(std::move(baseTexts)),
      m_qtDir(qtTranslationsDir.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : std::move(qtTranslationsDir))
{
    connect(&m_languages, &LanguageManager::languageChanged, this, [this](int id) { apply(id); });
    apply(m_languages.currentLanguage());
}

ApplicationTranslations::~ApplicationTranslations()
{
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
    if (m_platform)
        QCoreApplication::removeTranslator(m_platform.get());
}

QString ApplicationTranslations::qtTranslationFile() const { return m_qt ? m_qt->filePath() : QString(); }

void ApplicationTranslations::apply(int languageId)
{
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
    if (m_platform)
        QCoreApplication::removeTranslator(m_platform.get());
    m_qt.reset();
    auto qt = std::make_unique<QTranslator>();
    // "qtbase_pt_BR.qm", falling back to "qtbase_pt.qm"; none for a language Qt does not speak.
    if (qt->load(languageLocale(languageId), QStringLiteral("qtbase"), QStringLiteral("_"), m_qtDir)) {
        m_qt = std::move(qt);
        QCoreApplication::installTranslator(m_qt.get());
    }
    if (!m_platform)
        m_platform = std::make_unique<LanguageFileTranslator>(m_languages, m_baseTexts);
    // Installed again on each switch: the LanguageChange event it sends makes widgets re-read
    // their translated texts.
    QCoreApplication::installTranslator(m_platform.get());
}

} // namespace i18n
