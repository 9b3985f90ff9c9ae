#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <vector>

namespace i18n {

class LanguageManager;

/// A text of some kind of object that is not a Qt property (the items of a combo box, the
/// titles of tab pages): how to read and write it. Registered once by the window layer.
struct TextAdapter {
    const char* className;  // applies to objects that inherit this class
    QString property;       // the name used in language files
    std::function<QString(const QObject*)> read;
    std::function<void(QObject*, const QString&)> write;
};
void registerTextAdapter(TextAdapter adapter);

/// One pattern of keys never translated: a plain end ("*.Font.Name") or a wildcard.
struct ExclusionPattern {
    QString end;                    // the text after the star, when that is all the pattern says
    QRegularExpression wildcard;    // otherwise
    static ExclusionPattern from(const QString& pattern);
    bool matches(const QString& key) const;
};

/// The translation controller of one window: translates the window's texts by object name and
/// property when it is created and whenever the language changes. The texts the window had when
/// first seen are its base-language texts: switching back to the base language restores them
/// exactly. A text the program changed since the last translation is left as the program set it.
class Translator final : public QObject {
    Q_OBJECT
public:
    /// `context` names the window in language files (its class name, such as "TMainForm").
    Translator(QObject* window, QString context, LanguageManager& languages);

    /// Patterns ("*.Font.Name") of object.property keys never translated.
    void setExcluded(const QStringList& patterns);
    static QStringList defaultExclusions();

    /// Translates into the current language; picks up objects created since the last time.
    void retranslate();

private:
    struct Entry {
        QPointer<QObject> object;
        QString objectName;
        QString property;
        QString base;
        QString applied;
    };
    void collect(QObject* o);
    bool excluded(const QString& key) const;

    QPointer<QObject> m_window;
    QString m_context;
    LanguageManager& m_languages;
    std::vector<ExclusionPattern> m_excluded;  // the patterns, prepared once
    QHash<QString, Entry> m_entries;  // key: object name + "." + property + "@" + object address
};

} // namespace i18n
