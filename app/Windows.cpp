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
    auto editor = std::make_unique<CodeListEditor>(context);
    editor->setCaption(context.languages.constant(QString::fromLatin1(caption)));
    editor->OpenList(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(extra), QString::fromLatin1(text));
    return editor;
}

template <typename Window>
void registerWindow(MainWindow& mainForm, AppContext& context, const char* entry)
{
    mainForm.setWindowOpener(QString::fromLatin1(entry),
                             [&mainForm, &context] { mainForm.openModal(std::make_unique<Window>(context)); });
}

/// How a consultation opens the candidate window and the merge dialog on its candidates.
CandidateOpeners candidateOpeners(AppContext& context)
{
    CandidateOpeners openers;
    openers.openCandidate = [&context](QWidget* parent, int candidateKey) {
        CandidateWindow window(context, parent);
        window.SetCandidateKey(candidateKey);
        window.OpenCandidate();
        context.services.runModal(window);
    };
    openers.openMerge = [&context](QWidget* parent, ui::DBGrid& grid, db::DataSet& candidates) {
        DocumentMergeDialog dialog(context, parent);
        dialog.dsqConsulta()->setDataSet(&candidates);
        dialog.setDbgConsulta(&grid);
        context.services.runModal(dialog);
    };
    return openers;
}

template <typename Window>
void registerConsultation(MainWindow& mainForm, AppContext& context, const char* entry)
{
    mainForm.setWindowOpener(QString::fromLatin1(entry), [&mainForm, &context] {
        mainForm.openModal(std::make_unique<Window>(context, candidateOpeners(context), &mainForm));
    });
}

template <typename Listing>
void registerListing(MainWindow& mainForm, AppContext& context, const char* entry)
{
    mainForm.setWindowOpener(QString::fromLatin1(entry), [&mainForm, &context] {
        Listing listing(context);
        listing.preview(&mainForm, context.services);
    });
}

} // namespace

void registerWindows(MainWindow& mainForm, AppContext& context)
{
    registerWindow<FunctionsWindow>(mainForm, context, "ActCadFuncoes");
    registerWindow<PreTestsWindow>(mainForm, context, "ActCadPreTeste");
    registerWindow<ReceiptWaysWindow>(mainForm, context, "ActFormasReceb");
    registerWindow<DocumentListsWindow>(mainForm, context, "ActListaDocumentos");
    registerWindow<DocumentListPrintDialog>(mainForm, context, "ActListaDoc");
    registerWindow<RebuildListsDialog>(mainForm, context, "actRecriaTabela");
    registerWindow<CompanyWindow>(mainForm, context, "Empresas1Click");
    registerWindow<VacancyWindow>(mainForm, context, "Vagas1Click");
    registerWindow<CandidatesByFunctionWindow>(mainForm, context, "actGraficoFuncoes");
    registerWindow<CandidatesByReceiptWayWindow>(mainForm, context, "ActGraficoFormaRecebe");
    registerWindow<VacancyConsultationWindow>(mainForm, context, "actConsGeral");
    registerWindow<SelectionProcessConsultationWindow>(mainForm, context, "actProcSelet");
    registerWindow<DynamicInfoFieldsWindow>(mainForm, context, "CamposAdicionais1Click");
    registerListing<FunctionsListingReport>(mainForm, context, "ActRelAP001_001");
    registerListing<PreTestsListingReport>(mainForm, context, "ActRelAP001_004");
    registerListing<ReceiptWaysListingReport>(mainForm, context, "ActRelAP001_006");
    mainForm.setWindowOpener(QStringLiteral("actTipoAnuncio"), [&mainForm, &context] {
        mainForm.openModal(listEditor(context, "TXTLSTTPANU", "TTPANUNCIO", "wTpAnuncio", "", "sTpAnuncio"));
    });
    mainForm.setWindowOpener(QStringLiteral("GruposInfdinamicas1Click"), [&mainForm, &context] {
        mainForm.openModal(listEditor(context, "TXTLSTGIDIN", "TGRUPOINFDIN", "DWGRUPOINFDIN", "sEXIBIR", "SNOMEGRUPO"));
    });
    registerWindow<CandidateWindow>(mainForm, context, "ActCadCandidatos");
    mainForm.setWindowOpener(QStringLiteral("ConsultaSeleoCandidatos1Click"), [&mainForm, &context] {
        mainForm.openModal(std::make_unique<CandidateFilterWindow>(context, candidateOpeners(context), &mainForm));
    });
    registerConsultation<CvConsultationWindow>(mainForm, context, "ActConsultaCV");
    registerConsultation<EvaluationConsultationWindow>(mainForm, context, "ActTesteEntrevista");
    registerConsultation<CvCleanupWindow>(mainForm, context, "ActLimpezaCurriculos");
    mainForm.setWindowOpener(QStringLiteral("ObtemCVdaweb1Click"), [&mainForm, &context] {
        auto window = std::make_unique<MailLinkWindow>(context, QCoreApplication::arguments(), &mainForm);
        window->setVisible(false);  // designed visible; shown modally below
        mainForm.openModal(std::move(window));
    });
}
