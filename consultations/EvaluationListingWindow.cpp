#include "consultations/EvaluationListingWindow.h"

#include "core/DataModule.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"
#include "search/SqlText.h"

#include "ui_EvaluationListingWindow.h"

#include <QStyle>

namespace {

const QString kCR = QStringLiteral("\r");

} // namespace

EvaluationListingWindow::EvaluationListingWindow(AppContext context, CandidateOpeners openers, const QString& formKey, QWidget* parent)
    : QDialog(parent), m_context(context), m_openers(std::move(openers)), m_ui(std::make_unique<Ui::EvaluationListingWindow>()),
      m_dsConsulta(new ui::DataSource(&m_cdsConsulta, this))
{
    m_ui->setupUi(this);
    setObjectName(formKey);
    m_ui->Panel1->setFixedHeight(m_ui->Panel1->sizeHint().height());
    m_cdsConsulta.setObjectName(QStringLiteral("CdsConsulta"));
    m_dsConsulta->setObjectName(QStringLiteral("DsConsulta"));
    m_cdsConsulta.setConnection(&m_context.dataModule.connection);
    m_cdsConsulta.setTransaction(&m_context.dataModule.transaction);
    m_cdsConsulta.setParamCheck(false);  // values are written as literals, never as parameters
    // The type and result shown by their labels (the evaluation type and result code tables).
    m_cdsConsulta.addLookupField(QStringLiteral("DescrTipoAvaliacao"), QStringLiteral("BYTIPO"),
                                 {{1, QStringLiteral("Entrevista")}, {2, QStringLiteral("Teste")}}, 15);
    m_cdsConsulta.addLookupField(QStringLiteral("DescrResultadoAvaliacao"), QStringLiteral("BYRESULTADO"),
                                 {{1, QStringLiteral("Aprovado")}, {2, QStringLiteral("Reprovado")}, {3, QStringLiteral("Reanalisar")}}, 15);
    m_cdsConsulta.afterScroll = [this](db::DataSet&) { showStatus(); };
    m_ui->DBGrid1->setDataSource(m_dsConsulta);
    m_ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui->DBNavigator1->setDataSource(m_dsConsulta);
    m_ui->DBNavigator1->firstButton()->setToolTip(QStringLiteral("Primeiro registro"));
    m_ui->DBNavigator1->priorButton()->setToolTip(QStringLiteral("Registro anterior"));
    m_ui->DBNavigator1->nextButton()->setToolTip(QString::fromUtf8("Próximo registro"));
    m_ui->DBNavigator1->lastButton()->setToolTip(QStringLiteral("Ultimo registro"));
    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {m_ui->ToolButton1, QStyle::SP_MediaPlay},  {m_ui->ToolButton2, QStyle::SP_FileDialogContentsView},
        {m_ui->ToolButton3, QStyle::SP_FileDialogDetailedView}, {m_ui->ToolButton4, QStyle::SP_TrashIcon},
        {m_ui->ToolButton6, QStyle::SP_DialogCloseButton}};
    for (auto [button, pixmap] : icons)
        button->setIcon(style()->standardIcon(pixmap));
    m_ui->ToolButton2->setEnabled(bool(m_openers.openCandidate));
}

void EvaluationListingWindow::finishSetup()
{
    auto guard = [this](auto handler) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { handler(); }); };
    };
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, guard([this] { ActExecutarExecute(); }));
    connect(m_ui->ToolButton2, &QToolButton::clicked, this, guard([this] { ActOpenCadastroExecute(); }));
    connect(m_ui->ToolButton3, &QToolButton::clicked, this, guard([this] { ActImprimirExecute(); }));
    connect(m_ui->ToolButton6, &QToolButton::clicked, this, &QDialog::reject);
    for (ui::DateEdit* e : {m_ui->edDtInicial, m_ui->edDtFinal})
        connect(e, &QLineEdit::textChanged, this, [this] { edDtInicialChange(); });
    for (QComboBox* box : {m_ui->CbTipoAvaliacao, m_ui->CbResultadoAvaliacao, m_ui->CbOrdenado})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { edDtInicialChange(); });
    new i18n::Translator(this, m_context.languages);
}

EvaluationListingWindow::~EvaluationListingWindow() { m_cdsConsulta.close(); }

QString EvaluationListingWindow::constant(const char* name) const { return m_context.languages.constant(QString::fromLatin1(name)); }

std::optional<QString> EvaluationListingWindow::BuildWhere() const
{
    const ui::DateEdit* first = m_ui->edDtInicial;
    const ui::DateEdit* last = m_ui->edDtFinal;
    if (first->state() == ui::DateEdit::State::Invalid || last->state() == ui::DateEdit::State::Invalid)
        return std::nullopt;
    QStringList conditions;
    if (first->state() == ui::DateEdit::State::Valid && last->state() == ui::DateEdit::State::Valid)
        conditions << QStringLiteral("b.DtAvaliacao between ") + sqltext::dateLiteral(first->date()) + QStringLiteral(" and ") +
                          sqltext::dateLiteral(last->date());
    if (const int type = m_ui->CbTipoAvaliacao->currentIndex(); type > 0)
        conditions << QStringLiteral("b.bytipo = ") + QString::number(type);
    if (const int result = m_ui->CbResultadoAvaliacao->currentIndex(); result > 0)
        conditions << QStringLiteral("b.byresultado = ") + QString::number(result);
    return conditions.join(kCR + QStringLiteral(" and ") + kCR);
}

std::optional<QString> EvaluationListingWindow::BuildStatement() const
{
    const std::optional<QString> where = BuildWhere();
    if (!where)
        return std::nullopt;
    QString sql = baseStatement();
    if (!where->isEmpty())
        sql += kCR + QStringLiteral("WHERE") + kCR + *where;
    sql += m_ui->CbOrdenado->currentIndex() == 0 ? kCR + QStringLiteral("ORDER BY a.sNome") : kCR + QStringLiteral("ORDER BY b.DtAvaliacao");
    return sql;
}

void EvaluationListingWindow::ActExecutarExecute()
{
    m_ui->StatusBar1->clearMessage();
    m_cdsConsulta.close();
    m_cdsConsulta.setSelectSql(QStringList{});
    const std::optional<QString> sql = BuildStatement();
    if (!sql) {
        m_context.services.showError(constant("ERRDTINVALI"));
        return;
    }
    m_cdsConsulta.setSelectSql(*sql);
    m_cdsConsulta.open();
    m_cdsConsulta.fetchAll();
    m_ui->DBGrid1->setColumns(gridColumns());
    showStatus();
}

void EvaluationListingWindow::showStatus()
{
    if (!m_cdsConsulta.isActive())
        return;
    m_ui->StatusBar1->showMessage(QString::number(m_cdsConsulta.recNo() + 1) + QStringLiteral(" / ") +
                                  QString::number(m_cdsConsulta.recordCount()));
}

QString EvaluationListingWindow::statusText() const { return m_ui->StatusBar1->currentMessage(); }

void EvaluationListingWindow::edDtInicialChange()
{
    m_ui->StatusBar1->clearMessage();
    m_cdsConsulta.close();
}

void EvaluationListingWindow::ActOpenCadastroExecute()
{
    if (!m_cdsConsulta.isActive() || m_cdsConsulta.isEmpty() || !m_openers.openCandidate)
        return;
    m_openers.openCandidate(this, m_cdsConsulta.fieldByName(QStringLiteral("DWCandidato")).asInteger());
}
