/*
 * Builds the program's main window from tables: named actions, menu items bound to actions or to
 * handler names, and tool buttons with pictures. Every entry starts disabled. setWindowOpener()
 * stores a function under an entry name and enables every control bound to that name. A click then
 * reaches runEntry(), either directly or through the action, which runs the stored function inside
 * ui::guarded or does nothing. On the first show the window checks the stored version, rebuilds
 * the language menu and applies the saved language. Closing runs any backup that is due before the
 * base close.
 */
#include "core/MainWindow.h"

#include "core/AboutDialog.h"
#include "core/BackupWindow.h"
#include "core/DataModule.h"
#include "core/ProgramFiles.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include "ui_MainWindow.h"

#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

MainWindow* g_mainWindow = nullptr;

namespace {

// An empty hint or shortcut is written as "", never as null, because createActions() tests the
// first character.
struct ActionRow {
    const char* name;
    const char* caption;
    const char* hint;
    const char* shortcut;
};

// m_actionList: the actions the menu items and tool buttons run.
constexpr ActionRow kActions[] = {
    {"ActCadCandidatos", "Cadastro de Candidatos", "Cadastro de Candidatos", "F2"},
    {"actTipoAnuncio", "actTipoAnuncio", "", ""},
    {"ActCadFuncoes", "Funções", "Cadastro de Funções", "Ctrl+F"},
    {"ActCadPreTeste", "Cadastro de Pré-Teste", "Cadastro de Pré-Teste", "Ctrl+T"},
    {"ActFormasReceb", "Formas de Recebimento", "Cadastro Forma Recebimento", "Ctrl+R"},
    {"ActListaDocumentos", "Lista de Documentos", "Cadastro Lista de Documentos", "Ctrl+D"},
    {"ActRelAP001_001", "Relatório de Função", "", ""},
    {"ActRelAP001_004", "Pré-Teste", "", ""},
    {"ActRelAP001_006", "Formas de Recebimento", "", ""},
    {"ActListaDoc", "Relatório Lista de Documentos", "", ""},
    {"actGraficoFuncoes", "Por Funções", "", "Ctrl+G"},
    {"ActGraficoFormaRecebe", "Grafico CV Forma Recebimento", "", "Ctrl+B"},
    {"ActTesteEntrevista", "Teste/Entrevista de Candidatos", "", "Ctrl+E"},
    {"ActConsultaCV", "Consultar Curriculos", "", "F4"},
    {"actProcSelet", "Processo Seletivo", "", "F5"},
    {"actConsGeral", "Consulta Vagas", "", "F6"},
    {"ActLimpezaCurriculos", "Limpeza de Curriculos", "", ""},
    {"actRecriaTabela", "actRecriaTabela", "", ""},
    {"ActSair", "Fim", "Sair do Programa", ""},
};

// Menu items that run an action of m_actionList.
constexpr std::pair<const char*, const char*> kMenuActions[] = {
    {"CadastrodeCandidatos1", "ActCadCandidatos"}, {"iposdeAnuncios1", "actTipoAnuncio"},
    {"Funes1", "ActCadFuncoes"}, {"CadastrodePrTeste1", "ActCadPreTeste"},
    {"FormasdeRecebimento1", "ActFormasReceb"}, {"ListadeDocumentos1", "ActListaDocumentos"},
    {"RelatriodeFuno1", "ActRelAP001_001"}, {"PrTeste1", "ActRelAP001_004"},
    {"FormasdeRecebimento2", "ActRelAP001_006"}, {"RelatrioListadeDocumentos1", "ActListaDoc"},
    {"PorFunes1", "actGraficoFuncoes"}, {"GraficoCVFormaRecebimento1", "ActGraficoFormaRecebe"},
    {"esteEntrevistadeCandidatos1", "ActTesteEntrevista"}, {"ConsultarCurriculos1", "ActConsultaCV"},
    {"ConsProcessoSeletivo1", "actProcSelet"}, {"ConsultaVagas1", "actConsGeral"},
    {"ListadeDocumentos3", "ActLimpezaCurriculos"}, {"CadastrodeCandidatos2", "actRecriaTabela"},
    {"Fim1", "ActSair"},
};

// Menu items with a click handler of their own.
constexpr std::pair<const char*, const char*> kMenuHandlers[] = {
    {"Empresas1", "Empresas1Click"}, {"Vagas1", "Vagas1Click"},
    {"GruposInfdinamicas1", "GruposInfdinamicas1Click"}, {"CamposAdicionais1", "CamposAdicionais1Click"},
    {"ConsultaSeleoCandidatos1", "ConsultaSeleoCandidatos1Click"}, {"RegistroAlteracoes1", "RegistroAlteracoes1Click"},
    {"PrazoGuarda1", "PrazoGuarda1Click"},
    {"ObtemCVdaweb1", "ObtemCVdaweb1Click"},
    {"AtualizarEstruturaBD1", "AtualizarEstruturaBD1Click"}, {"CopiaSeguranca1", "CopiaSeguranca1Click"},
    {"RestaurarCopia1", "RestaurarCopia1Click"}, {"Sobre1", "Sobre1Click"},
};

// A row with a null runs is a separator, and its name goes to the separator's action. Otherwise
// runs may name either an action of kActions or a handler of kMenuHandlers; a click tries the
// action first.
struct ToolButtonRow {
    const char* name;
    const char* runs;     // action or handler; null for a separator
    const char* text;     // under the picture
    const char* hint;
    const char* picture;  // ours, in the program's resources: :/icons/<picture>.svg
};

// Each picture says what its button opens; the text under it says it in words.
constexpr ToolButtonRow kToolButtons[] = {
    {"ToolButton1", "ActCadFuncoes", "Funções", "Cadastro de Funções\nCtrl+F", "functions"},
    {"ToolButton2", "ActCadPreTeste", "Pré-Testes", "Cadastro de Pré-Teste\nCtrl+T", "pretests"},
    {"ToolButton3", "ActFormasReceb", "Recebimento", "Cadastro Forma Recebimento\nCtrl+R", "receipt-ways"},
    {"ToolButton4", "ActListaDocumentos", "Documentos", "Cadastro Lista de Documentos\nCtrl+D", "document-lists"},
    {"ToolButton8", nullptr, "", "", nullptr},
    {"ToolButton7", "Empresas1Click", "Empresas", "Cadastro das empresas", "company"},
    {"ToolButton6", "Vagas1Click", "Vagas", "Cadastro das vagas", "vacancy"},
    {"ToolButton5", "ActCadCandidatos", "Candidatos", "Cadastro de Candidatos\nF2", "candidate"},
    {"ToolButton9", nullptr, "", "", nullptr},
    {"ToolButton12", "ActConsultaCV", "Currículos", "", "cv-consultation"},
    {"ToolButton13", "ConsultaSeleoCandidatos1Click", "Filtro", "", "candidate-filter"},
    {"ToolButton10", "actProcSelet", "Processos", "Consulta de Processos Seletivos", "selection-process"},
    {"ToolButton11", "actConsGeral", "Consulta Vagas", "Consulta geral das vagas", "vacancy-consultation"},
};

// The table texts are UTF-8 with accented letters, as in "Funções", so they are converted as
// UTF-8.
QString str(const char* s) { return QString::fromUtf8(s); }

} // namespace

MainWindow::MainWindow(AppContext context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_ui(std::make_unique<Ui::MainWindow>()), m_actionList(new QObject(this))
{
    // The UI must exist first: linkMenuItems() finds menu items by object name and createToolBar()
    // fills ToolBar1.
    m_ui->setupUi(this);
    m_actionList->setObjectName(QStringLiteral("ActionList1"));
    // createActions() must run before linkMenuItems(), which connects menu items to the actions it
    // looks up by name.
    createActions();
    linkMenuItems();
    createToolBar();
    auto* status = new QLabel(QStringLiteral("Korvane - registro de currículos, vagas e processos seletivos"), this);
    status->setObjectName(QStringLiteral("StatusBar1Text"));
    m_ui->StatusBar1->addWidget(status, 1);

    // These five entries get openers here, and each call also enables the entry's controls.
    setWindowOpener(QStringLiteral("ActSair"), [this] { quitProgram(); });
    setWindowOpener(QStringLiteral("Sobre1Click"), [this] { showAbout(); });
    setWindowOpener(QStringLiteral("AtualizarEstruturaBD1Click"), [this] { updateDatabaseStructure(); });
    setWindowOpener(QStringLiteral("CopiaSeguranca1Click"), [this] { openModal(std::make_unique<BackupWindow>(m_context)); });
    // Restoring uses the same backup window, switched into restore mode before it is shown.
    setWindowOpener(QStringLiteral("RestaurarCopia1Click"), [this] {
        auto window = std::make_unique<BackupWindow>(m_context);
        window->showForRestoring();
        openModal(std::move(window));
    });

    m_translator = new i18n::Translator(this, m_context.languages);
    m_translator->setExcluded({QStringLiteral("*.Font.Name")});
    // Sized to the screen first: without a window manager (a bare X server) nothing maximises.
    if (QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    // Maximising comes after the geometry, so the window fills the screen either way.
    setWindowState(windowState() | Qt::WindowMaximized);
}

MainWindow::~MainWindow() = default;

// Each action calls runEntry() with its own object name, so triggering it runs whatever opener is
// registered under that name.
void MainWindow::createActions()
{
    for (const ActionRow& row : kActions) {
        auto* a = new QAction(str(row.caption), m_actionList);
        a->setObjectName(str(row.name));
        if (*row.hint)
            a->setToolTip(str(row.hint));
        // The shortcut is listed with the action; the menu item that shows it carries it, so that
        // one key never belongs to two actions in the window.
        if (*row.shortcut)
            a->setShortcut(QKeySequence(str(row.shortcut)));
        // Disabled until setWindowOpener() registers its name.
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, name = a->objectName()] { runEntry(name); });
        m_actions.insert(a->objectName(), a);
    }
}

void MainWindow::linkMenuItems()
{
    // Every entry starts disabled; setWindowOpener() makes it live.
    for (const auto& [item, action] : kMenuActions) {
        // Each listed item must exist in the generated UI, since the result is used without a
        // check.
        QAction* menuItem = findChild<QAction*>(str(item));
        menuItem->setEnabled(false);
        QAction* target = m_actions.value(str(action));
        // A menu item does not run an opener itself; it triggers the action, which calls
        // runEntry().
        connect(menuItem, &QAction::triggered, target, &QAction::trigger);
        // Every control bound to one entry name is collected here, so setWindowOpener() can enable
        // them together.
        m_entryControls[str(action)] << menuItem;
    }
    for (const auto& [item, handler] : kMenuHandlers) {
        QAction* menuItem = findChild<QAction*>(str(item));
        menuItem->setEnabled(false);
        connect(menuItem, &QAction::triggered, this, [this, name = str(handler)] { runEntry(name); });
        m_entryControls[str(handler)] << menuItem;
    }
    m_ui->ObtemCVdaweb1->setVisible(false);  // shown while the language is 1046
}

// The pictures are compiled into this library: a static library's resources are registered by hand.
static void initIconResources() { Q_INIT_RESOURCE(icons); }

void MainWindow::createToolBar()
{
    // Registers the pictures before any QIcon below loads them.
    initIconResources();
    // The texts under the pictures, unless the agency turned them off.
    bool texts = true;
    // A missing key gives 1, so the texts show, and only 0 turns them off. Any exception while
    // reading keeps the texts on.
    try {
        texts = ini::IniFile(m_context.appDir + QStringLiteral("AP001.INI"))
                    .readInteger(QStringLiteral("BarraFerramentas"), QStringLiteral("Textos"), 1) != 0;
    } catch (...) {
    }
    for (const ToolButtonRow& row : kToolButtons) {
        if (!row.runs) {
            QAction* sep = m_ui->ToolBar1->addSeparator();
            sep->setObjectName(str(row.name));
            continue;
        }
        auto* b = new QToolButton(m_ui->ToolBar1);
        b->setObjectName(str(row.name));
        b->setAutoRaise(true);
        // The picture "functions", for example, loads ":/icons/functions.svg".
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(row.picture))));
        b->setText(str(row.text));
        b->setToolTip(str(row.hint));
        b->setToolButtonStyle(texts ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        b->setEnabled(false);
        m_ui->ToolBar1->addWidget(b);
        const QString runs = str(row.runs);
        // "ActCadFuncoes" is in m_actions, so its button triggers the action, while
        // "Empresas1Click" is not and goes straight to runEntry().
        connect(b, &QToolButton::clicked, this, [this, runs] {
            if (QAction* a = m_actions.value(runs))
                a->trigger();
            else
                runEntry(runs);
        });
        m_toolButtons.insert(b->objectName(), b);
        m_entryControls[runs] << b;
    }
}

// Looks among the window's own actions first, then among all QAction children, which include the
// menu items of the generated UI.
QAction* MainWindow::findAction(const QString& name) const
{
    if (QAction* a = m_actions.value(name))
        return a;
    return findChild<QAction*>(name);
}

QToolButton* MainWindow::toolButton(const QString& name) const { return m_toolButtons.value(name); }

void MainWindow::setWindowOpener(const QString& name, std::function<void()> open)
{
    m_openers.insert(name, std::move(open));
    // A name with no action and no bound controls only stores the opener.
    if (QAction* a = m_actions.value(name))
        a->setEnabled(true);
    for (QObject* control : m_entryControls.value(name)) {
        if (auto* a = qobject_cast<QAction*>(control))
            a->setEnabled(true);
        else if (auto* w = qobject_cast<QWidget*>(control))
            w->setEnabled(true);
    }
}

void MainWindow::runEntry(const QString& name)
{
    // A name never registered gives an empty function.
    const auto opener = m_openers.value(name);
    if (!opener)
        return;  // a window still to come: its entry stays disabled
    // The opener runs inside ui::guarded with the program's services.
    ui::guarded(m_context.services, opener);
}

void MainWindow::openModal(std::unique_ptr<QDialog> window)
{
    // Passing the flags together with Qt::Dialog keeps the window a separate dialog while it is
    // parented; setParent() with no flags would make it a child widget. The window is destroyed
    // when this function returns.
    window->setParent(this, window->windowFlags() | Qt::Dialog);
    m_context.services.runModal(*window);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events recur, for example after restoring from minimised, so the check runs only once.
    if (m_shown)
        return;
    m_shown = true;
    ui::guarded(m_context.services, [this] { checkVersionAndLanguage(); });
}

void MainWindow::checkVersionAndLanguage()
{
    const QString iniPath = m_context.appDir + QStringLiteral("AP001.ini");
    int savedLanguage = 0;
    // If the file cannot be opened, savedLanguage stays 0 and the first language is kept unless an
    // item is named "iMenu0".
    if (auto ini = OpenIniFile(iniPath, true, &m_context.services)) {
        const QString stored = ini->readString(QStringLiteral("Novidade"), QStringLiteral("Versao"), QStringLiteral("0"));
        const QString version = GetFileVersion();
        // A new program version sets cbExibMsg and stores the new version string.
        if (stored != version) {
            ini->writeBool(QStringLiteral("Novidade"), QStringLiteral("cbExibMsg"), true);
            ini->writeString(QStringLiteral("Novidade"), QStringLiteral("Versao"), version);
        }
        savedLanguage = ini->readInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), 1046);
    }
    rebuildLanguageMenu();
    const QList<QAction*> items = m_ui->miIdioma->actions();
    // The first language is chosen first, so one is always set even when the saved one is absent.
    // A saved 1046 then picks the item "iMenu1046".
    if (!items.isEmpty())
        chooseLanguage(items.first());
    if (!items.isEmpty())
        for (QAction* item : items)
            if (item->objectName() == QStringLiteral("iMenu") + QString::number(savedLanguage))
                chooseLanguage(item);
}

void MainWindow::rebuildLanguageMenu()
{
    i18n::LanguageManager& languages = m_context.languages;
    // The menu is rebuilt from the languages the manager finds in the program folder with these
    // two file names.
    languages.setDefaultLanguage(1046);
    languages.registerFolder(m_context.appDir, {QStringLiteral("KorvaneBD_PTB.lng"), QStringLiteral("KorvaneBD_EN.lng")});
    const QList<QAction*> old = m_ui->miIdioma->actions();
    m_ui->miIdioma->clear();
    // Old items are taken out of the menu at once and deleted later from the event loop.
    for (QAction* a : old)
        a->deleteLater();  // the design item and the items of an earlier build of the menu
    for (int i = 0; i < languages.count(); ++i) {
        auto* item = new QAction(languages.languageName(i), m_ui->MainMenu1);
        // The object name "iMenu<id>" links the item to its language id for the lookups in
        // checkVersionAndLanguage() and chooseLanguage().
        item->setObjectName(QStringLiteral("iMenu") + QString::number(languages.languageId(i)));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { ui::guarded(m_context.services, [&] { chooseLanguage(item); }); });
        m_ui->miIdioma->addAction(item);
    }
}

void MainWindow::chooseLanguage(QAction* item)
{
    const QList<QAction*> items = m_ui->miIdioma->actions();
    // An item not in the menu gives -1, clamped to 0, which is the first language. An index past
    // the manager's count falls back to the default language.
    const int index = std::max<int>(0, int(items.indexOf(item)));
    i18n::LanguageManager& languages = m_context.languages;
    languages.setCurrentLanguage(index < languages.count() ? languages.languageId(index) : languages.defaultLanguage());
    // The checkmarks, the data module script and the INI file all use the language the manager
    // reports after the change.
    const int current = languages.currentLanguage();
    for (QAction* a : items)
        a->setChecked(a->objectName() == QStringLiteral("iMenu") + QString::number(current));
    // The item that fetches CVs from the web appears only while the language is 1046.
    m_ui->ObtemCVdaweb1->setVisible(current == 1046);
    m_context.dataModule.runLanguageScript(current);
    // The choice is saved, so the next start reopens in the same language.
    if (auto ini = OpenIniFile(m_context.appDir + QStringLiteral("AP001.ini"), true, &m_context.services))
        ini->writeInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), current);
}

void MainWindow::showAbout() { openModal(std::make_unique<AboutDialog>(m_context)); }

void MainWindow::updateDatabaseStructure() { m_context.dataModule.runUpdateScripts(); }

// close() goes through closeEvent(), so leaving through ActSair also runs any due backup.
void MainWindow::quitProgram() { close(); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The automatic backup, when one is due, before the database is let go.
    BackupWindow::backUpIfDue(m_context, this);
    QMainWindow::closeEvent(event);
}
