/*
 * Translates a window's shown texts into the current language and back to the texts it was built
 * with. Each Translator is a child of its window. At construction and on every languageChanged,
 * retranslate gathers the window and all its descendants, keeps one Entry per text with the text
 * first seen as its base, and writes the language file's text or that base. Every translator
 * shares the adapter list and the default exclusions, compiled once, which keep data keys such as
 * SQL and field names untranslated.
 */
#include "platform/i18n/Translator.h"

#include "platform/i18n/LanguageManager.h"

#include <QMetaProperty>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace i18n {

namespace {

std::vector<TextAdapter>& adapters()
{
    // One list serves the whole program; an adapter registered after a window was collected
    // applies from that window's next retranslate.
    static std::vector<TextAdapter> list;
    return list;
}

// Properties that hold texts shown to the operator.
const char* const kTextProperties[] = {"windowTitle", "title", "text", "toolTip", "statusTip",
                                       "whatsThis", "placeholderText", "iconText"};

// Editors whose "text" is the operator's data, never a caption.
bool textIsData(const QObject* o)
{
    return o->inherits("QLineEdit") || o->inherits("QAbstractSpinBox") || o->inherits("QTextEdit") ||
           o->inherits("QPlainTextEdit") || o->inherits("QComboBox");
}

} // namespace

// Every exclusion of a window is "*." + a property path; such a pattern is a comparison of the
// key's end (the star, as in any wildcard here, spans no "/"), which costs far less than a regular
// expression for every text of every window. Other patterns are matched as wildcards.
ExclusionPattern ExclusionPattern::from(const QString& pattern)
{
    ExclusionPattern e;
    const QStringView rest = QStringView(pattern).mid(1);
    // For example, "*.Font.Name" holds no further wildcard characters and becomes end
    // ".Font.Name", while "*.Item?" needs the regular expression.
    const bool plainEnd = pattern.startsWith(QLatin1Char('*')) && !rest.isEmpty() &&
                          std::none_of(rest.begin(), rest.end(), [](QChar c) {
                              return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') ||
                                     c == QLatin1Char('/') || c == QLatin1Char('\\');
                          });
    if (plainEnd)
        e.end = rest.toString();
    else
        e.wildcard = QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern), QRegularExpression::CaseInsensitiveOption);
    return e;
}

namespace {

std::vector<ExclusionPattern> compiled(const QStringList& patterns)
{
    std::vector<ExclusionPattern> list;
    list.reserve(size_t(patterns.size()));
    for (const QString& pattern : patterns)
        list.push_back(ExclusionPattern::from(pattern));
    return list;
}

// Every window starts with these.
const std::vector<ExclusionPattern>& defaultPatterns()
{
    static const std::vector<ExclusionPattern> patterns = compiled(Translator::defaultExclusions());
    return patterns;
}

} // namespace

void registerTextAdapter(TextAdapter adapter) { adapters().push_back(std::move(adapter)); }

QString languageKey(const QObject* object)
{
    // An empty languageKey property counts as unset, so the object name is used.
    const QVariant key = object->property(kLanguageKeyProperty);
    if (key.isValid()) {
        const QString text = key.toString();
        if (!text.isEmpty())
            return text;
    }
    return object->objectName();
}

QStringList Translator::defaultExclusions()
{
    return {QStringLiteral("*.CommandText"),  QStringLiteral("*.DataField"),       QStringLiteral("*.DeleteSQL"),
            QStringLiteral("*.FieldName"),    QStringLiteral("*.Fields"),          QStringLiteral("*.Font.Name"),
            QStringLiteral("*.IndexFieldNames"), QStringLiteral("*.InsertSQL"),    QStringLiteral("*.KeyFields"),
            QStringLiteral("*.LookupField"),  QStringLiteral("*.LookupKeyFields"), QStringLiteral("*.MasterFields"),
            QStringLiteral("*.ModifySQL"),    QStringLiteral("*.Name"),            QStringLiteral("*.RefreshSQL"),
            QStringLiteral("*.SelectSQL"),    QStringLiteral("*.SQL"),             QStringLiteral("*.TableName")};
}

Translator::Translator(QObject* window, LanguageManager& languages)
    : QObject(window), m_window(window), m_languages(languages), m_excluded(defaultPatterns())
{
    connect(&languages, &LanguageManager::languageChanged, this, [this] { retranslate(); });
    retranslate();
}

void Translator::retranslateWindow(QObject* window)
{
    // Only a translator that is a direct child of the window is found.
    if (auto* translator = window->findChild<Translator*>(QString(), Qt::FindDirectChildrenOnly))
        translator->retranslate();
}

// The list replaces the defaults rather than adding to them. Exclusions are only checked when an
// entry is first collected, and the constructor has already collected the window, so entries
// present then stay translated.
void Translator::setExcluded(const QStringList& patterns) { m_excluded = compiled(patterns); }

bool ExclusionPattern::matches(const QString& key) const
{
    if (end.isEmpty())
        return wildcard.match(key).hasMatch();
    // Example: key "btnOk.Font.Name" with end ".Font.Name" gives start 5. The end matches ignoring
    // case and "btnOk" holds no '/', so the key is excluded. A key shorter than the end gives a
    // negative start and no match.
    const qsizetype start = key.size() - end.size();
    return start >= 0 && QStringView(key).mid(start).compare(end, Qt::CaseInsensitive) == 0 &&
           !QStringView(key).first(start).contains(QLatin1Char('/'));
}

bool Translator::excluded(const QString& key) const
{
    return std::any_of(m_excluded.begin(), m_excluded.end(), [&](const ExclusionPattern& p) { return p.matches(key); });
}

namespace {

/// Calls f(property, text) for every text of an object that a language file may translate.
template <typename F>
void forEachText(const QObject* o, F&& f)
{
    const QMetaObject* meta = o->metaObject();
    for (const char* p : kTextProperties) {
        const int index = meta->indexOfProperty(p);
        // Only QString properties are read; a property of the same name but another type is
        // skipped.
        if (index < 0 || meta->property(index).metaType().id() != QMetaType::QString)
            continue;
        if (qstrcmp(p, "text") == 0 && textIsData(o))
            continue;
        f(QString::fromLatin1(p), o->property(p).toString());
    }
    // A read-only text editor shows a fixed text of the window (an about box's lines).
    if (o->property("readOnly").toBool() && meta->indexOfProperty("plainText") >= 0)
        f(QStringLiteral("plainText"), o->property("plainText").toString());
    const bool dataItems = o->property(kItemsAreDataProperty).toBool();
    for (const TextAdapter& a : adapters())
        if (o->inherits(a.className) && !(dataItems && a.property == QLatin1String("items")))
            f(a.property, a.read(o));
}

} // namespace

std::optional<QString> translatableText(const QObject* object, const QString& property)
{
    std::optional<QString> found;
    forEachText(object, [&](const QString& p, const QString& text) {
        if (!found && p.compare(property, Qt::CaseInsensitive) == 0)
            found = text;
    });
    return found;
}

void Translator::collect(QObject* o)
{
    const QString name = languageKey(o);
    // An object without a name cannot be keyed in a language file, and names starting with "qt_"
    // belong to Qt's internal children.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return;
    forEachText(o, [&](const QString& property, const QString& text) {
        const QString key = name + QLatin1Char('.') + property;
        // Objects of one name (the buttons of several navigators) all take that name's text.
        const QString entry = key + QLatin1Char('@') + QString::number(quintptr(o), 16);
        // An entry whose object is alive is kept, so its base stays the text first seen.
        if (const auto it = m_entries.constFind(entry); (it != m_entries.constEnd() && it->object) || excluded(key))
            return;
        m_entries.insert(entry, Entry{o, name, property, text, text});
    });
}

void Translator::retranslate()
{
    if (!m_window)
        return;
    // Dead entries are dropped before collecting, so an object created at a freed address is
    // collected afresh and does not inherit the old entry.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->object ? std::next(it) : m_entries.erase(it);
    const QString formKey = languageKey(m_window);
    collect(m_window);
    const QList<QObject*> children = m_window->findChildren<QObject*>();
    for (QObject* child : children)
        collect(child);
    for (Entry& e : m_entries) {
        if (!e.object)
            continue;
        const TextAdapter* adapter = nullptr;
        // When several adapters match, the last one registered wins.
        for (const TextAdapter& a : adapters())
            if (a.property == e.property && e.object->inherits(a.className))
                adapter = &a;
        const QString now = adapter ? adapter->read(e.object) : e.object->property(e.property.toLatin1().constData()).toString();
        // A newly collected entry has applied equal to its current text, so it passes here
        // unchanged.
        if (now != e.applied) {
            // The program changed this text itself (a version label, a status line): its text now.
            e.base = now;
        }
        // Example: for base "OK" and file text "Valider", the first pass writes "Valider". After a
        // switch to a language without that key, now equals applied, windowText gives nullopt and
        // "OK" is written back.
        const QString text = m_languages.windowText(formKey, e.key, e.property).value_or(e.base);
        if (text != now) {
            if (adapter)
                adapter->write(e.object, text);
            else
                e.object->setProperty(e.property.toLatin1().constData(), text);
        }
        e.applied = text;
    }
}

} // namespace i18n
