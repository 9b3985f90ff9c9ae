// The names a language file uses are data: each window section must reach a window by its form
// key, and each "control.property" key a text that control shows. Checked on every window of
// the program with English loaded, for the shipped English file and for the English file of the
// first version (an agency's own translation is written against such a file and must keep working).

#include "candidate/CandidateWindow.h"
#include "candidatedetails/DesiredFunctionDialog.h"
#include "candidatedetails/EmploymentDialog.h"
#include "candidatedetails/EvaluationDialog.h"
#include "candidatedetails/SchoolingDialog.h"
#include "catalogs/DocumentListPrintDialog.h"
#include "catalogs/DocumentListsWindow.h"
#include "catalogs/FunctionsWindow.h"
#include "catalogs/PreTestsWindow.h"
#include "catalogs/ReceiptWaysWindow.h"
#include "consultations/CandidatesByFunctionWindow.h"
#include "consultations/CandidatesByReceiptWayWindow.h"
#include "consultations/CvCleanupWindow.h"
#include "consultations/CvConsultationWindow.h"
#include "consultations/EvaluationConsultationWindow.h"
#include "consultations/SelectionProcessConsultationWindow.h"
#include "consultations/VacancyConsultationWindow.h"
#include "core/AboutDialog.h"
#include "core/LoginDialog.h"
#include "core/MainWindow.h"
#include "core/ProgressWindow.h"
#include "duplicates/DuplicateSearchWindow.h"
#include "dynamicinfo/CandidateDynamicInfoWindow.h"
#include "dynamicinfo/DynamicInfoFieldsWindow.h"
#include "maillink/MailLinkWindow.h"
#include "maintenance/CandidateSearchDialog.h"
#include "maintenance/CatalogSearchDialogs.h"
#include "maintenance/CodeListEditor.h"
#include "maintenance/CompanySearchDialog.h"
#include "maintenance/RebuildListsDialog.h"
#include "maintenance/VacancySearchDialog.h"
#include "merge/DocumentMergeDialog.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "persondata/PersonDataWindow.h"
#include "persondata/RetentionWindow.h"
#include "platform/i18n/LanguageFile.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DataControls.h"
#include "search/CandidateFilterWindow.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "vacancies/CompanyWindow.h"
#include "vacancies/SelectionProcessDialog.h"
#include "vacancies/VacancyWindow.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QAbstractButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr int kEnglish = 1033;

/// The two English files: the one shipped now and the one of the first version.
const char* const kLanguageFiles[] = {KORVANE_SOURCE_DIR "/lang/Korvane_English.lng",
                                      KORVANE_SOURCE_DIR "/tests/data/lang/Korvane_English-1.0.lng"};

/// Sections that translate no window: the file's own description, the named texts, and the
/// texts of the platform's building blocks.
bool isWindowSection(const QString& section)
{
    for (const char* other : {"Language", "Constants", "ui", "Platform", "db", "rtf", "mail", "report", "filter", "codes", "operators", "files", "backup", "persondata"})
        if (section.compare(QLatin1String(other), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

/// The sections of a language file with their keys in file order, read as the language manager
/// reads them: comments and blank lines skipped, the key up to the first "=".
std::map<QString, QStringList> keysBySection(const QString& path)
{
    std::map<QString, QStringList> sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    QString section;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed();
            sections[section];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && !section.isEmpty())
            sections[section] << line.left(eq).trimmed();
    }
    return sections;
}

/// Every window, dialog and search dialog of the program, by its form key, made as the program
/// makes it (with what it needs to show something).
struct WindowCase {
    const char* formKey;
    std::function<std::unique_ptr<QWidget>(AppContext)> make;
};

template <typename W>
std::unique_ptr<QWidget> plain(AppContext c)
{
    return std::make_unique<W>(c);
}

template <typename W>
std::unique_ptr<QWidget> consultation(AppContext c)
{
    return std::make_unique<W>(c, CandidateOpeners{});
}

template <typename W>
std::unique_ptr<QWidget> candidateDetail(AppContext c)
{
    return std::make_unique<W>(c, 1);
}

const WindowCase kWindows[] = {
    {"TMainForm", plain<MainWindow>},
    {"TfrmSobre", plain<AboutDialog>},
    {"TFGauge", [](AppContext c) -> std::unique_ptr<QWidget> { return std::make_unique<ProgressWindow>(c.languages); }},
    {"TFrmAP001_001", plain<FunctionsWindow>},
    {"TFrmAP001_003", plain<PreTestsWindow>},
    {"TFrmAP001_006", plain<ReceiptWaysWindow>},
    {"TFrmAP001_008", plain<DocumentListsWindow>},
    {"TFrmAP001_009", plain<DocumentListPrintDialog>},
    {"TFrmProcurarFuncoes", plain<FunctionSearchDialog>},
    {"TFrmProcurarPreTeste", plain<PreTestSearchDialog>},
    {"TFrmProcurarFormaReceb", plain<ReceiptWaySearchDialog>},
    {"TFrmProcurarListaDoc", plain<DocumentListSearchDialog>},
    {"TFrmProcurarCandidato", plain<CandidateSearchDialog>},
    {"TFDlgProcurarEmpresa", plain<CompanySearchDialog>},
    {"TFDlgProcurarVaga", plain<VacancySearchDialog>},
    {"TfcdEmpresa", plain<CompanyWindow>},
    {"TfcdVaga", plain<VacancyWindow>},
    {"TfcdProcessoSeletivo",
     [](AppContext c) -> std::unique_ptr<QWidget> {
         // One candidate's entry in a vacancy, as the candidate window's page opens it.
         std::unique_ptr<db::Query> entry = c.dataModule.newQuery();
         entry->setSql(QStringLiteral("select first 1 DWCANDIDATO, DWVAGA from TVAGACANDIDATO"));
         entry->open();
         auto d = std::make_unique<SelectionProcessDialog>(c);
         d->prepareEdit(entry->field(0).asInteger(), entry->field(1).asInteger());
         return d;
     }},
    {"TfcdDiversos",
     [](AppContext c) -> std::unique_ptr<QWidget> {
         auto editor = std::make_unique<CodeListEditor>(c);
         editor->setCaption(c.languages.constant(QStringLiteral("TXTLSTTPANU")));
         editor->OpenList(QStringLiteral("TTPANUNCIO"), QStringLiteral("wTpAnuncio"), QString(), QStringLiteral("sTpAnuncio"));
         return editor;
     }},
    {"TfdlgRecriaTabelas", plain<RebuildListsDialog>},
    {"TfDlgMesclaDoc", plain<DocumentMergeDialog>},
    {"TfcsCandidatoFiltroSQL", consultation<CandidateFilterWindow>},
    {"TFrmAP001_012", plain<CandidatesByFunctionWindow>},
    {"TFrmAP001_013", plain<CandidatesByReceiptWayWindow>},
    {"TfcsGeral", plain<VacancyConsultationWindow>},
    {"TfcsProcessoSeletivo", plain<SelectionProcessConsultationWindow>},
    {"TFrmAP001_010", plain<CandidateWindow>},
    {"TFrmAP001_010A", candidateDetail<SchoolingDialog>},
    {"TFrmAP001_010B", candidateDetail<EmploymentDialog>},
    {"TFrmAP001_010C", candidateDetail<DesiredFunctionDialog>},
    {"TFrmAP001_010D", candidateDetail<EvaluationDialog>},
    {"TfcdInfDin", plain<DynamicInfoFieldsWindow>},
    {"TfcdCandidatoInfDin",
     [](AppContext c) -> std::unique_ptr<QWidget> {
         auto w = std::make_unique<CandidateDynamicInfoWindow>(c);
         w->LoadCandidate(1);
         return w;
     }},
    {"TfcsClienteDuplicidade", plain<DuplicateSearchWindow>},
    {"TFrmAP001_014", consultation<CvConsultationWindow>},
    {"TFrmAP001_016", consultation<EvaluationConsultationWindow>},
    {"TFrmAP001_017", consultation<CvCleanupWindow>},
    {"TfrmLogin", plain<LoginDialog>},
    // Texts by their Portuguese, in [persondata]; the person's own data stays as he gave it.
    {"PersonDataWindow", [](AppContext c) -> std::unique_ptr<QWidget> { return std::make_unique<PersonDataWindow>(c, 1); }},
    {"RetentionWindow",
     [](AppContext c) -> std::unique_ptr<QWidget> {
         auto w = std::make_unique<RetentionWindow>(c);
         w->runConsultation();
         return w;
     }},
    // Portuguese only: it has no section, and needs none.
    {"fMenu",
     [](AppContext c) -> std::unique_ptr<QWidget> {
         return std::make_unique<MailLinkWindow>(c, QStringList{QStringLiteral("korvane")});
     }},
};

/// A program folder with the English file beside the program, English saved as the last
/// language and chosen.
class LanguageFixture : public MaintenanceFixture {
protected:
    void install(const QString& languageFile)
    {
        ASSERT_TRUE(QFile::copy(languageFile, appDir + QStringLiteral("Korvane_English.lng")));
        ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), kEnglish);
        languages.registerFolder(appDir);
        languages.setCurrentLanguage(kEnglish);
        ASSERT_EQ(languages.currentLanguage(), kEnglish);
        file = i18n::LanguageFile::load(languageFile);
        ASSERT_TRUE(file.has_value());
        sections = keysBySection(languageFile);
    }

    std::optional<i18n::LanguageFile> file;
    std::map<QString, QStringList> sections;
};

class WindowKeys : public LanguageFixture, public ::testing::WithParamInterface<std::tuple<const char*, WindowCase>> {};

/// What a key of a window section reaches: nothing (a failure text) or the text it should show.
QString failureOf(QWidget& window, const i18n::LanguageFile& file, const QString& section, const QString& key)
{
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QStringLiteral("not a control.property key");
    const QString control = key.left(dot);
    const QString property = key.mid(dot + 1);
    QList<QObject*> named;
    if (i18n::languageKey(&window).compare(control, Qt::CaseInsensitive) == 0)
        named << &window;
    for (QObject* o : window.findChildren<QObject*>())
        if (i18n::languageKey(o).compare(control, Qt::CaseInsensitive) == 0)
            named << o;
    if (named.isEmpty())
        return QStringLiteral("no control of that name");
    const QString expected = file.windowText(section, control, property).value_or(QStringLiteral("<missing>"));
    int shown = 0;
    QStringList wrong;
    for (QObject* o : named) {
        const std::optional<QString> text = i18n::translatableText(o, property);
        if (!text)
            continue;
        ++shown;
        if (*text != expected)
            wrong << QStringLiteral("shows \"%1\" instead of \"%2\"").arg(*text, expected);
    }
    if (shown == 0)
        return QStringLiteral("%1 has no translated text \"%2\"").arg(QString::fromLatin1(named.first()->metaObject()->className()), property);
    return wrong.join(QStringLiteral("; "));
}

} // namespace

TEST_P(WindowKeys, EveryKeyOfTheWindowsSectionShowsItsText)
{
    const auto& [languageFile, window] = GetParam();
    install(QString::fromUtf8(languageFile));
    std::unique_ptr<QWidget> w = window.make(context());
    w->show();
    QApplication::processEvents();

    const QString formKey = QString::fromLatin1(window.formKey);
    EXPECT_EQ(w->objectName(), formKey) << "the form key is the window's object name";
    EXPECT_EQ(i18n::languageKey(w.get()), formKey);

    QStringList failures;
    const auto section = std::find_if(sections.begin(), sections.end(),
                                      [&](const auto& s) { return s.first.compare(formKey, Qt::CaseInsensitive) == 0; });
    if (section != sections.end()) {
        for (const QString& key : section->second) {
            const QString failure = failureOf(*w, *file, section->first, key);
            if (!failure.isEmpty())
                failures << section->first + QLatin1Char('/') + key + QStringLiteral(": ") + failure;
        }
        EXPECT_FALSE(section->second.isEmpty());
    } else {
        // The mail link has none; the login came after the first version's file; the windows of a
        // person's data take their texts by their Portuguese, from [persondata].
        const bool firstVersion = QString::fromUtf8(languageFile).contains(QLatin1String("1.0"));
        const bool byTheirPortuguese = formKey == QLatin1String("PersonDataWindow") || formKey == QLatin1String("RetentionWindow");
        EXPECT_TRUE(formKey == QLatin1String("fMenu") || byTheirPortuguese || (firstVersion && formKey == QLatin1String("TfrmLogin")))
            << window.formKey;
    }
    EXPECT_EQ(failures, QStringList());
    w->close();
}

namespace {

/// Every text a window shows, by where it is shown: the texts of its controls and menus (captions,
/// titles, tool tips, list items, tab and column titles).
std::map<QString, QString> shownTexts(QWidget& window)
{
    static const char* const properties[] = {"windowTitle", "title", "text",   "toolTip",      "placeholderText",
                                             "items",       "tabs",  "titles", "calendarTitle", "plainText"};
    std::map<QString, QString> texts;
    QList<QObject*> objects{&window};
    for (QObject* o : window.findChildren<QObject*>()) {
        auto* widget = qobject_cast<QWidget*>(o);
        auto* action = qobject_cast<QAction*>(o);
        // An action is seen where it is put: in a menu, or on a tool bar or a button in sight (one
        // added to the window itself is only its shortcut).
        const auto seen = [&window](QObject* place) {
            auto* w = qobject_cast<QWidget*>(place);
            return qobject_cast<QMenu*>(place) ||
                   ((qobject_cast<QToolBar*>(place) || qobject_cast<QAbstractButton*>(place)) && w->isVisibleTo(&window));
        };
        const QObjectList places = action ? action->associatedObjects() : QObjectList();
        if (widget ? widget->isVisibleTo(&window) : action && action->isVisible() && std::any_of(places.begin(), places.end(), seen))
            objects << o;
    }
    QHash<QString, int> seen;
    for (QObject* o : objects) {
        // "languageKey@n.property": the language file's name of the text, and which of the objects
        // of that name (or of that class, unnamed) it is, counted the same way in both languages.
        const QString name = i18n::languageKey(o).isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : i18n::languageKey(o);
        const QString where = name + QStringLiteral("@") + QString::number(seen[name]++);
        for (const char* property : properties) {
            const std::optional<QString> text = i18n::translatableText(o, QString::fromLatin1(property));
            if (text && !text->trimmed().isEmpty())
                texts[where + QLatin1Char('.') + QString::fromLatin1(property)] = *text;
        }
    }
    return texts;
}

/// Whether the English file gives exactly this text for this place (a text designed in English,
/// as the progress window's title).
bool isTheFilesText(const i18n::LanguageFile& file, const QString& section, const QString& where, const QString& text)
{
    const QString key = where.section(QLatin1Char('@'), 0, 0);
    const QString property = where.section(QLatin1Char('.'), -1);
    return file.windowText(section, key, property) == text;
}

/// Words the two languages write alike.
bool sameInBothLanguages(QString text)
{
    text.remove(QLatin1Char('&'));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    static const QStringList alike{QStringLiteral("Email"), QStringLiteral("E-mail"), QStringLiteral("CPF"), QStringLiteral("RG"),
                                   QStringLiteral("DDD"),   QStringLiteral("OK"),     QStringLiteral("Status"), QStringLiteral("X"),
                                   QStringLiteral("Korvane")};
    bool letters = false;
    for (const QChar c : text)
        letters = letters || c.isLetter();
    return !letters || text.trimmed().size() == 1 || alike.contains(text.trimmed());  // a single letter: "M", "F"
}

} // namespace

class EnglishWindows : public LanguageFixture, public ::testing::WithParamInterface<WindowCase> {};

// A window opened in English shows no text it shows in Portuguese, beyond the words both
// languages write alike: every caption, title, tool tip, list item and column title comes from
// the language file. The operator's data and the names the database holds are not the window's.
TEST_P(EnglishWindows, ShowNoTextLeftInPortuguese)
{
    const WindowCase& window = GetParam();
    install(QString::fromUtf8(kLanguageFiles[0]));
    // As the program runs: the texts asked for by their Portuguese follow the language too.
    i18n::ApplicationTranslations translations(languages, basePlatformTexts());
    const auto textsIn = [&](int language) {
        // The main window takes the language last chosen.
        ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), language);
        languages.setCurrentLanguage(language);
        std::unique_ptr<QWidget> w = window.make(context());
        w->show();
        QApplication::processEvents();
        std::map<QString, QString> texts = shownTexts(*w);
        // KORVANE_SCREENSHOTS keeps a picture of each window in each language, to be looked at.
        if (const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOTS"); !folder.isEmpty())
            w->grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, QString::fromLatin1(window.formKey)).arg(language));
        w->close();
        return texts;
    };
    const std::map<QString, QString> portuguese = textsIn(kBaseLanguage);
    const std::map<QString, QString> english = textsIn(kEnglish);
    ASSERT_FALSE(english.empty());
    QStringList untranslated;
    for (const auto& [where, text] : english)
        if (const auto base = portuguese.find(where); base != portuguese.end() && base->second == text && !sameInBothLanguages(text) &&
                                                      !isTheFilesText(*file, QString::fromLatin1(window.formKey), where, text) &&
                                                      !where.startsWith(QLatin1String("iMenu")))  // each language's own name
            untranslated << where + QStringLiteral(": ") + text;
    EXPECT_EQ(untranslated, QStringList());
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, EnglishWindows, ::testing::ValuesIn(std::begin(kWindows), std::end(kWindows) - 1),
                         [](const auto& info) { return std::string(info.param.formKey); });

INSTANTIATE_TEST_SUITE_P(EnglishFiles, WindowKeys, ::testing::Combine(::testing::ValuesIn(kLanguageFiles), ::testing::ValuesIn(kWindows)),
                         [](const auto& info) {
                             const QString file = QString::fromUtf8(std::get<0>(info.param));
                             return (file.contains(QLatin1String("1.0")) ? std::string("First_") : std::string("Shipped_")) +
                                    std::get<1>(info.param).formKey;
                         });

class FileSections : public LanguageFixture, public ::testing::WithParamInterface<const char*> {};

// Every window section of the file belongs to a window of the program: none is left over.
TEST_P(FileSections, EveryWindowSectionIsTheFormKeyOfAWindow)
{
    install(QString::fromUtf8(GetParam()));
    QStringList unknown;
    for (const auto& [section, keys] : sections) {
        if (!isWindowSection(section))
            continue;
        const bool known = std::any_of(std::begin(kWindows), std::end(kWindows), [&](const WindowCase& w) {
            return section.compare(QLatin1String(w.formKey), Qt::CaseInsensitive) == 0;
        });
        if (!known)
            unknown << section;
    }
    EXPECT_EQ(unknown, QStringList());
}

// The named texts are read by name: each name of the file is one the program has, and reads
// back in English.
TEST_P(FileSections, EveryConstantIsANameOfTheProgramAndReadsInEnglish)
{
    install(QString::fromUtf8(GetParam()));
    const QStringList names = sections[QStringLiteral("Constants")];
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        EXPECT_TRUE(baseConstants().contains(name.toUpper())) << name.toStdString();
        EXPECT_EQ(languages.constant(name), file->constant(name).value_or(QString())) << name.toStdString();
    }
}

// The data controls' own texts are asked for by their Portuguese text: the calendar title a date
// edit shows, its "not a date" message, the messages of a required field and of a value that is
// not what its field takes.
TEST_P(FileSections, TheDataControlsTextsAreTranslated)
{
    install(QString::fromUtf8(GetParam()));
    i18n::ApplicationTranslations translations(languages, basePlatformTexts());
    const QStringList keys = sections[QStringLiteral("ui")];
    // A file of an earlier release has the first three; the shipped one has them all.
    const QStringList all{QStringLiteral("Selecione uma Data"), QString::fromUtf8("'%1' não é uma data válida"),
                          QStringLiteral("O campo \"%1\" precisa ser preenchido."),
                          QString::fromUtf8("\"%1\" não é válido para o campo \"%3\": informe %2."),
                          QString::fromUtf8("um número inteiro"), QString::fromUtf8("um número"), QStringLiteral("uma data")};
    EXPECT_TRUE(keys == all || keys == all.mid(0, 3)) << keys.join(QLatin1Char('|')).toStdString();
    if (!QString::fromUtf8(GetParam()).contains(QLatin1String("1.0"))) {
        EXPECT_EQ(keys, all);
    }
    for (const QString& key : keys)
        EXPECT_EQ(QCoreApplication::translate("ui", key.toUtf8().constData()), file->text(QStringLiteral("ui"), key).value_or(QString()))
            << key.toStdString();
    const auto english = [&](const char* key) { return file->text(QStringLiteral("ui"), QString::fromUtf8(key)).value_or(QString()); };
    ui::DBDateEdit date;
    date.show();
    QTest::mouseClick(date.calendarButton(), Qt::LeftButton);
    ASSERT_NE(date.calendar(), nullptr);
    EXPECT_EQ(date.calendar()->parentWidget()->findChild<QLabel*>(QStringLiteral("calendarTitle"))->text(), english("Selecione uma Data"));
    QTest::keyClick(date.calendar()->parentWidget(), Qt::Key_Escape);
    date.setText(QStringLiteral("31/02/1999"));
    try {
        (void)date.typedDate();
        ADD_FAILURE() << "not a date, yet read";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), english("'%1' não é uma data válida").arg(QStringLiteral("31/02/1999")));
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishFiles, FileSections, ::testing::ValuesIn(kLanguageFiles), [](const auto& info) {
    return QString::fromUtf8(info.param).contains(QLatin1String("1.0")) ? std::string("First") : std::string("Shipped");
});
