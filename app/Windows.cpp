/*
 * Links each named entry of the main window to a routine that opens one window, dialog or listing
 * when that entry is triggered. registerWindows makes one setWindowOpener call per entry. The
 * helper templates decide how each kind of window is built. Plain windows get only the context.
 * Consultations also get the candidate openers and the main window as parent. Listings are built
 * on the stack and previewed. Every routine captures the main window and the context by reference,
 * so both must outlive all the routines stored in the main window.
 */
#include "app/Windows.h"

#include "candidate/CandidateWindow.h"
#include "catalogs/CatalogReport.h"
#include "catalogs/DocumentListPrintDialog.h"
#include "catalogs/DocumentListsWindow.h"
#include "catalogs/FunctionsWindow.h"
#include "catalogs/PreTestsWindow.h"
#include "catalogs/ReceiptWaysWindow.h"
#include "consultations/CandidatesByFunctionWindow.h"
#include "consultations/CandidatesByReceiptWayWindow.h"
#include "consultations/ChangeLogWindow.h"
#include "consultations/CvCleanupWindow.h"
#include "consultations/CvConsultationWindow.h"
#include "consultations/EvaluationConsultationWindow.h"
#include "consultations/SelectionProcessConsultationWindow.h"
#include "consultations/VacancyConsultationWindow.h"
#include "core/AppContext.h"
#include "core/MainWindow.h"
#include "dynamicinfo/DynamicInfoFieldsWindow.h"
#include "maillink/MailLinkWindow.h"
#include "maintenance/CodeListEditor.h"
#include "maintenance/RebuildListsDialog.h"
#include "merge/DocumentMergeDialog.h"
#include "persondata/RetentionWindow.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Services.h"
#include "search/CandidateFilterWindow.h"
#include "vacancies/CompanyWindow.h"
#include "vacancies/VacancyWindow.h"

#include <QCoreApplication>

namespace {

/// The list editor on one list, with its caption (the calling order every caller follows).
std::unique_ptr<CodeListEditor> listEditor(AppContext& context, const char* caption, const char* table, const char* key,
                                         const char* extra, const char* text)
{
    // The caption is set before OpenList and looked up through the language manager when the entry
    // is triggered, so it is in the language current at that moment.
    auto editor = std::make_unique<CodeListEditor>(context);
    editor->setCaption(context.languages.constant(QString::fromLatin1(caption)));
    // The four names are the list's table and its fields; the advertising-type list passes an
    // empty string for the third.
    editor->OpenList(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(extra), QString::fromLatin1(text));
    return editor;
}

// Nothing is built at registration; each trigger builds a new window and hands its ownership to
// openModal.
template <typename Window>
void registerWindow(MainWindow& mainWindow, AppContext& context, const char* entry)
{
    mainWindow.setWindowOpener(QString::fromLatin1(entry),
                             [&mainWindow, &context] { mainWindow.openModal(std::make_unique<Window>(context)); });
}

/// How a consultation opens the candidate window and the merge dialog on its candidates.
CandidateOpeners candidateOpeners(AppContext& context)
{
    // Both openers build their window on the stack and run it modally through the services, so
    // each call returns only when the window closes.
    CandidateOpeners openers;
    openers.openCandidate = [&context](QWidget* parent, int candidateKey) {
        CandidateWindow window(context, parent);
        // The key must be set before OpenCandidate, which opens the window on that candidate.
        window.SetCandidateKey(candidateKey);
        window.OpenCandidate();
        context.services.runModal(window);
    };
    openers.openMerge = [&context](QWidget* parent, ui::DBGrid& grid, db::DataSet& candidates) {
        DocumentMergeDialog dialog(context, parent);
        // The dialog reads the consultation's own data set and grid through pointers; these stay
        // valid because runModal blocks until the dialog closes.
        dialog.candidatesSource()->setDataSet(&candidates);
        dialog.setCandidateGrid(&grid);
        context.services.runModal(dialog);
    };
    return openers;
}

// Each trigger builds a fresh set of openers, with the main window as the window's parent.
template <typename Window>
void registerConsultation(MainWindow& mainWindow, AppContext& context, const char* entry)
{
    mainWindow.setWindowOpener(QString::fromLatin1(entry), [&mainWindow, &context] {
        mainWindow.openModal(std::make_unique<Window>(context, candidateOpeners(context), &mainWindow));
    });
}

// The listing exists only during this routine and is destroyed once preview returns.
template <typename Listing>
void registerListing(MainWindow& mainWindow, AppContext& context, const char* entry)
{
    mainWindow.setWindowOpener(QString::fromLatin1(entry), [&mainWindow, &context] {
        // The listing is built from the context alone, with no parent.
        Listing listing(context);
        listing.preview(&mainWindow, context.services);
    });
}

} // namespace

void registerWindows(MainWindow& mainWindow, AppContext& context)
{
    registerWindow<FunctionsWindow>(mainWindow, context, "ActCadFuncoes");
    registerWindow<PreTestsWindow>(mainWindow, context, "ActCadPreTeste");
    registerWindow<ReceiptWaysWindow>(mainWindow, context, "ActFormasReceb");
    registerWindow<DocumentListsWindow>(mainWindow, context, "ActListaDocumentos");
    registerWindow<DocumentListPrintDialog>(mainWindow, context, "ActListaDoc");
    registerWindow<RebuildListsDialog>(mainWindow, context, "actRecriaTabela");
    registerWindow<CompanyWindow>(mainWindow, context, "Empresas1Click");
    registerWindow<VacancyWindow>(mainWindow, context, "Vagas1Click");
    registerWindow<CandidatesByFunctionWindow>(mainWindow, context, "actGraficoFuncoes");
    registerWindow<CandidatesByReceiptWayWindow>(mainWindow, context, "ActGraficoFormaRecebe");
    registerWindow<VacancyConsultationWindow>(mainWindow, context, "actConsGeral");
    registerWindow<SelectionProcessConsultationWindow>(mainWindow, context, "actProcSelet");
    registerWindow<DynamicInfoFieldsWindow>(mainWindow, context, "CamposAdicionais1Click");
    registerListing<FunctionsListingReport>(mainWindow, context, "ActRelAP001_001");
    registerListing<PreTestsListingReport>(mainWindow, context, "ActRelAP001_004");
    registerListing<ReceiptWaysListingReport>(mainWindow, context, "ActRelAP001_006");
    // These two lists have no window class of their own and open the generic list editor, each
    // with its own table and field names.
    mainWindow.setWindowOpener(QStringLiteral("actTipoAnuncio"), [&mainWindow, &context] {
        mainWindow.openModal(listEditor(context, "TXTLSTTPANU", "TTPANUNCIO", "wTpAnuncio", "", "sTpAnuncio"));
    });
    mainWindow.setWindowOpener(QStringLiteral("GruposInfdinamicas1Click"), [&mainWindow, &context] {
        mainWindow.openModal(listEditor(context, "TXTLSTGIDIN", "TGRUPOINFDIN", "DWGRUPOINFDIN", "sEXIBIR", "SNOMEGRUPO"));
    });
    registerWindow<CandidateWindow>(mainWindow, context, "ActCadCandidatos");
    // This window is built the way a consultation is: the candidate openers plus the main window
    // as parent.
    mainWindow.setWindowOpener(QStringLiteral("ConsultaSeleoCandidatos1Click"), [&mainWindow, &context] {
        mainWindow.openModal(std::make_unique<CandidateFilterWindow>(context, candidateOpeners(context), &mainWindow));
    });
    registerConsultation<CvConsultationWindow>(mainWindow, context, "ActConsultaCV");
    registerConsultation<EvaluationConsultationWindow>(mainWindow, context, "ActTesteEntrevista");
    registerConsultation<CvCleanupWindow>(mainWindow, context, "ActLimpezaCurriculos");
    registerConsultation<ChangeLogWindow>(mainWindow, context, "RegistroAlteracoes1Click");
    // The retention window gets the main window as parent but no candidate openers.
    mainWindow.setWindowOpener(QStringLiteral("PrazoGuarda1Click"),
                               [&mainWindow, &context] { mainWindow.openModal(std::make_unique<RetentionWindow>(context, &mainWindow)); });
    mainWindow.setWindowOpener(QStringLiteral("ObtemCVdaweb1Click"), [&mainWindow, &context] {
        // The command-line arguments are read when the entry is triggered, not at registration.
        auto window = std::make_unique<MailLinkWindow>(context, QCoreApplication::arguments(), &mainWindow);
        window->setVisible(false);  // designed visible; shown modally below
        mainWindow.openModal(std::move(window));
    });
}
