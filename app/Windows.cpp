#include "app/Windows.h"

#include "candidate/uAP001_010.h"
#include "catalogs/CatalogReport.h"
#include "catalogs/uAP001_001.h"
#include "catalogs/uAP001_003.h"
#include "catalogs/uAP001_006.h"
#include "catalogs/uAP001_008.h"
#include "catalogs/uFrmAP001_009.h"
#include "consultations/uAP001_012.h"
#include "consultations/uAP001_013.h"
#include "consultations/uAP001_014.h"
#include "consultations/uAP001_016.h"
#include "consultations/uAP001_017.h"
#include "consultations/ufcsGeral.h"
#include "consultations/ufcsProcessoSeletivo.h"
#include "core/AppContext.h"
#include "core/uMainForm.h"
#include "dynamicinfo/ucdInfDin.h"
#include "maillink/uMenu.h"
#include "merge/uDlgMesclaDoc.h"
#include "maintenance/ucdDiversos.h"
#include "maintenance/udlgRecriaTabelas.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Services.h"
#include "search/ufcsCandidatoFiltroSQL.h"
#include "vacancies/ucdEmpresa.h"
#include "vacancies/ucdVaga.h"

#include <QCoreApplication>

namespace {

/// The list editor on one list, with its caption (the calling order every caller follows).
std::unique_ptr<TfcdDiversos> listEditor(AppContext& context, const char* caption, const char* table, const char* key,
                                         const char* extra, const char* text)
{
    auto editor = std::make_unique<TfcdDiversos>(context);
    editor->setCaption(context.languages.constant(QString::fromLatin1(caption)));
    editor->OpenList(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(extra), QString::fromLatin1(text));
    return editor;
}

template <typename Window>
void registerWindow(TMainForm& mainForm, AppContext& context, const char* entry)
{
    mainForm.setWindowOpener(QString::fromLatin1(entry),
                             [&mainForm, &context] { mainForm.openModal(std::make_unique<Window>(context)); });
}

/// How a consultation opens the candidate window and the merge dialog on its candidates.
CandidateOpeners candidateOpeners(AppContext& context)
{
    CandidateOpeners openers;
    openers.openCandidate = [&context](QWidget* parent, int candidateKey) {
        TFrmAP001_010 window(context, parent);
        window.SetCandidateKey(candidateKey);
        window.OpenCandidate();
        context.services.runModal(window);
    };
    openers.openMerge = [&context](QWidget* parent, ui::DBGrid& grid, db::DataSet& candidates) {
        TfDlgMesclaDoc dialog(context, parent);
        dialog.dsqConsulta()->setDataSet(&candidates);
        dialog.setDbgConsulta(&grid);
        context.services.runModal(dialog);
    };
    return openers;
}

template <typename Window>
void registerConsultation(TMainForm& mainForm, AppContext& context, const char* entry)
{
    mainForm.setWindowOpener(QString::fromLatin1(entry), [&mainForm, &context] {
        mainForm.openModal(std::make_unique<Window>(context, candidateOpeners(context), &mainForm));
    });
}

template <typename Listing>
void registerListing(TMainForm& mainForm, AppContext& context, const char* entry)
{
    mainForm.setWindowOpener(QString::fromLatin1(entry), [&mainForm, &context] {
        Listing listing(context);
        listing.preview(&mainForm, context.services);
    });
}

} // namespace

void registerWindows(TMainForm& mainForm, AppContext& context)
{
    registerWindow<TFrmAP001_001>(mainForm, context, "ActCadFuncoes");
    registerWindow<TFrmAP001_003>(mainForm, context, "ActCadPreTeste");
    registerWindow<TFrmAP001_006>(mainForm, context, "ActFormasReceb");
    registerWindow<TFrmAP001_008>(mainForm, context, "ActListaDocumentos");
    registerWindow<TFrmAP001_009>(mainForm, context, "ActListaDoc");
    registerWindow<TfdlgRecriaTabelas>(mainForm, context, "actRecriaTabela");
    registerWindow<TfcdEmpresa>(mainForm, context, "Empresas1Click");
    registerWindow<TfcdVaga>(mainForm, context, "Vagas1Click");
    registerWindow<TFrmAP001_012>(mainForm, context, "actGraficoFuncoes");
    registerWindow<TFrmAP001_013>(mainForm, context, "ActGraficoFormaRecebe");
    registerWindow<TfcsGeral>(mainForm, context, "actConsGeral");
    registerWindow<TfcsProcessoSeletivo>(mainForm, context, "actProcSelet");
    registerWindow<TfcdInfDin>(mainForm, context, "CamposAdicionais1Click");
    registerListing<TQrAP001_001>(mainForm, context, "ActRelAP001_001");
    registerListing<TQrAP001_004>(mainForm, context, "ActRelAP001_004");
    registerListing<TQrAP001_006>(mainForm, context, "ActRelAP001_006");
    mainForm.setWindowOpener(QStringLiteral("actTipoAnuncio"), [&mainForm, &context] {
        mainForm.openModal(listEditor(context, "TXTLSTTPANU", "TTPANUNCIO", "wTpAnuncio", "", "sTpAnuncio"));
    });
    mainForm.setWindowOpener(QStringLiteral("GruposInfdinamicas1Click"), [&mainForm, &context] {
        mainForm.openModal(listEditor(context, "TXTLSTGIDIN", "TGRUPOINFDIN", "DWGRUPOINFDIN", "sEXIBIR", "SNOMEGRUPO"));
    });
    registerWindow<TFrmAP001_010>(mainForm, context, "ActCadCandidatos");
    mainForm.setWindowOpener(QStringLiteral("ConsultaSeleoCandidatos1Click"), [&mainForm, &context] {
        mainForm.openModal(std::make_unique<TfcsCandidatoFiltroSQL>(context, candidateOpeners(context), &mainForm));
    });
    registerConsultation<TFrmAP001_014>(mainForm, context, "ActConsultaCV");
    registerConsultation<TFrmAP001_016>(mainForm, context, "ActTesteEntrevista");
    registerConsultation<TFrmAP001_017>(mainForm, context, "ActLimpezaCurriculos");
    mainForm.setWindowOpener(QStringLiteral("ObtemCVdaweb1Click"), [&mainForm, &context] {
        auto window = std::make_unique<TfMenu>(context, QCoreApplication::arguments(), &mainForm);
        window->setVisible(false);  // designed visible; shown modally below
        mainForm.openModal(std::move(window));
    });
}
