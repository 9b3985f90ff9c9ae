#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <optional>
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

/// The dynamic property that gives an object its name in language files when that name is not
/// its object name: in a `.ui` file,
/// `<property name="languageKey" stdset="0"><string>SpeedButton1</string></property>`.
inline constexpr char kLanguageKeyProperty[] = "languageKey";

/// The dynamic property of a list control whose items are data (loaded from a table, codes such
/// as the states' abbreviations): its items are never the window's texts, and no language file
/// replaces them.
inline constexpr char kItemsAreDataProperty[] = "itemsAreData";

/// An object's name in language files: its `languageKey` property when set, else its object
/// name. A window's name is its form key, the section of its texts.
QString languageKey(const QObject* object);

/// The text an object shows under `property` (a name of the language files: "text", "items",
/// "titles", ...) when that property is one a translator translates; nullopt otherwise (the
/// object has no such text, or it is the operator's data, like an editor's text).
std::optional<QString> translatableText(const QObject* object, const QString& property);

/// The translation controller of one window: translates the window's texts by language key and
/// property when it is created and whenever the language changes. The window's section in the
/// language files is its own language key (its form key); each control's entries are keyed by the
/// control's language key. The texts the window had when first seen are its base-language texts:
/// switching back to the base language restores them exactly. A text the program changed since the
/// last translation is left as the program set it.
class Translator final : public QObject {
    Q_OBJECT
public:
    /// The window's form key is read from it at each translation, so that a window may name
    /// itself after the translator is made (a derived window of a shared design does).
    Translator(QObject* window, LanguageManager& languages);

    /// Patterns ("*.Font.Name") of object.property keys never translated.
    void setExcluded(const QStringList& patterns);
    static QStringList defaultExclusions();

    /// Translates into the current language; picks up objects created since the last time.
    void retranslate();
    /// Translates again the window a translator was made for: texts the program has set since
    /// (the columns a grid is given for a result) take the current language's text for their key.
    static void retranslateWindow(QObject* window);

private:
    struct Entry {
        QPointer<QObject> object;
        QString key;  // the object's language key
        QString property;
        QString base;
        QString applied;
    };
    void collect(QObject* o);
    bool excluded(const QString& key) const;

    QPointer<QObject> m_window;
    LanguageManager& m_languages;
    std::vector<ExclusionPattern> m_excluded;  // the patterns, prepared once
    QHash<QString, Entry> m_entries;  // key: language key + "." + property + "@" + object address
};

} // namespace i18n
