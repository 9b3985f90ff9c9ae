#include "consultations/CvConsultationWindow.h"

#include "consultations/CvConsultationReport.h"
#include "core/DataModule.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"
#include "search/SqlText.h"
#include "search/VacancyLink.h"

#include "ui_CvConsultationWindow.h"

#include <QRadioButton>
#include <QStyle>

#include <set>

namespace {

const QString kCR = QStringLiteral("\r");
const QString kAnd = kCR + QStringLiteral(" and ") + kCR;
constexpr int kKeyRole = Qt::UserRole;

// Result columns in their order; the column check boxes name them by position.
enum ResultColumn { Codigo, Nome, Cidade, Uf, Area, Ddd, Fone, Email, Funcao };

/// The chosen radio of a Todos / Sim / Não group: 0, 1 or 2.
int choiceOf(QGroupBox* group)
{
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return 0;
}

void appendCondition(QString& where, const QString& condition)
{
    if (!where.isEmpty())
        where += kAnd;
    where += condition;
}

/// A text chosen in a list, compared as text: its quotes doubled, so any stored value is data.
QString textEquals(const char* column, const QComboBox* box)
{
    return QString::fromLatin1(column) + QStringLiteral(" = ") + sqltext::quoteLiteral(box->currentText());
}

/// The competence tests, grouped so that they narrow the other criteria instead of escaping
/// them: the pieces between ";" (blanks around them dropped, empty ones left out), each sought
/// anywhere in the competences, in lower case on both sides.
QString competenceCondition(const QString& text)
{
    QStringList tests;
    for (const QString& raw : text.split(QLatin1Char(';'))) {
        const QString piece = raw.trimmed().toLower();
        if (piece.isEmpty())
            continue;
        QString test = QStringLiteral("lower(a.mCompetencia) like ") +
                       sqltext::quoteLiteral(QLatin1Char('%') + sqltext::escapeLikeValue(piece) + QLatin1Char('%'));
        if (sqltext::needsLikeEscape(piece))
            test += sqltext::likeEscapeClause();
        tests << test;
    }
    if (tests.isEmpty())
        return {};
    return QLatin1Char('(') + tests.join(kCR + QStringLiteral(" or ") + kCR) + QLatin1Char(')');
}

/// A period given by both its dates, as a between test; nothing when either date is missing.
QString periodCondition(const char* column, const ui::DateEdit* first, const ui::DateEdit* last)
{
    if (first->state() != ui::DateEdit::State::Valid || last->state() != ui::DateEdit::State::Valid)
        return {};
    return QString::fromLatin1(column) + QStringLiteral(" between ") + sqltext::dateLiteral(first->date()) + QStringLiteral(" and ") +
           sqltext::dateLiteral(last->date());
}

} // namespace

CvConsultationWindow::CvConsultationWindow(AppContext context, CandidateOpeners openers, QWidget* parent)
    : QDialog(parent), m_context(context), m_openers(std::move(openers)), m_ui(std::make_unique<Ui::CvConsultationWindow>()),
      m_dsConsulta(new ui::DataSource(&m_cdsConsulta, this))
{
    m_ui->setupUi(this);
    m_ui->Panel1->setFixedHeight(m_ui->Panel1->sizeHint().height());
    m_cdsConsulta.setObjectName(QStringLiteral("CdsConsulta"));
    m_dsConsulta->setObjectName(QStringLiteral("DsConsulta"));
    m_cdsConsulta.setConnection(&m_context.dataModule.connection);
    m_cdsConsulta.setTransaction(&m_context.dataModule.transaction);
    m_cdsConsulta.setParamCheck(false);  // values are written as literals, never as parameters
    m_cdsConsulta.afterScroll = [this](db::DataSet&) { showStatus(); };
    m_cdsConsulta.afterOpen = [this](db::DataSet&) { showStatus(); };
    m_ui->dbgResultado->setDataSource(m_dsConsulta);
    m_ui->dbgResultado->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->dbgResultado->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->dbgResultado->setMultiSelect(true);
    m_ui->DBNavigator1->setDataSource(m_dsConsulta);
    m_ui->DBNavigator1->firstButton()->setToolTip(QStringLiteral("Primeiro registro"));
    m_ui->DBNavigator1->priorButton()->setToolTip(QStringLiteral("Registro anterior"));
    m_ui->DBNavigator1->nextButton()->setToolTip(QString::fromUtf8("Próximo registro"));
    m_ui->DBNavigator1->lastButton()->setToolTip(QStringLiteral("Ultimo registro"));

    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {m_ui->ToolButton1, QStyle::SP_MediaPlay},        {m_ui->ToolButton2, QStyle::SP_FileDialogContentsView},
        {m_ui->ToolButton7, QStyle::SP_DialogApplyButton}, {m_ui->ToolButton3, QStyle::SP_FileDialogDetailedView},
        {m_ui->ToolButton6, QStyle::SP_FileIcon},          {m_ui->ToolButton5, QStyle::SP_DialogCloseButton}};
    for (auto [button, pixmap] : icons)
        button->setIcon(style()->standardIcon(pixmap));
    m_ui->ToolButton2->setEnabled(bool(m_openers.openCandidate));
    m_ui->ToolButton6->setEnabled(bool(m_openers.openMerge));

    auto guard = [this](auto handler) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { handler(); }); };
    };
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, guard([this] { ActExecutarExecute(); }));
    connect(m_ui->ToolButton2, &QToolButton::clicked, this, guard([this] { ActOpenCadastroExecute(); }));
    connect(m_ui->ToolButton7, &QToolButton::clicked, this, guard([this] { actVincvagaExecute(); }));
    connect(m_ui->ToolButton3, &QToolButton::clicked, this, guard([this] { ActImprimirExecute(); }));
    connect(m_ui->ToolButton6, &QToolButton::clicked, this, guard([this] { ToolButton6Click(); }));
    connect(m_ui->ToolButton5, &QToolButton::clicked, this, &QDialog::reject);
    for (ui::DateEdit* e : {m_ui->edDtInicialCad, m_ui->edDtFinalCad, m_ui->edDtInicialNasc, m_ui->edDtFinalNasc})
        connect(e, &QLineEdit::textChanged, this, [this] { edDtInicialCadChange(); });
    for (QCheckBox* box : {m_ui->cbExibCidade, m_ui->cbExibUf, m_ui->cbExibFuncao, m_ui->cbExibArea, m_ui->cbExibFone, m_ui->CbEmail})
        connect(box, &QCheckBox::toggled, this, [this, box] { cbExibCidadeClick(box); });

    ui::guarded(m_context.services, [this] { FormCreate(); });
    // Connected after filling, so that the filling itself closes nothing.
    for (QComboBox* box : findChildren<QComboBox*>())
        connect(box, &QComboBox::currentIndexChanged, this, [this] { edDtInicialCadChange(); });
    new i18n::Translator(this, m_context.languages);
}

CvConsultationWindow::~CvConsultationWindow() { m_cdsConsulta.close(); }

QString CvConsultationWindow::constant(const char* name) const { return m_context.languages.constant(QString::fromLatin1(name)); }

void CvConsultationWindow::FormCreate()
{
    m_ui->CbSexo->setCurrentIndex(0);
    m_ui->CbEscolaridade->clear();
    m_ui->CbEscolaridade->addItem(constant("TXTTODAS___"));
    for (const char* grade : {"TXTEDPRIGRA", "TXTEDSEGGRA", "TXTEDCURTEC", "TXTEDGRADUA", "TXTEDPSGRAD", "TXTEDCERTIF", "TXTEDCURSOS"})
        m_ui->CbEscolaridade->addItem(constant(grade));
    m_ui->CbEscolaridade->setCurrentIndex(0);
    m_ui->CbEstadoCivil->clear();
    m_ui->CbEstadoCivil->addItem(constant("TXTTODAS___"));
    for (const char* status : {"TXTESCVSOLT", "TXTESCVCASA", "TXTESCVIUVO", "TXTESCSEPAR", "TXTESCVDIVC", "TXTESCVCOMP"})
        m_ui->CbEstadoCivil->addItem(constant(status));
    m_ui->CbEstadoCivil->setCurrentIndex(0);

    FillListFromTable(QStringLiteral("SCIDADE"), QStringLiteral("TCANDIDATO"), m_ui->CbCidade);
    FillListFromTable(QStringLiteral("SCARGO"), QStringLiteral("TCANDIDATOEMPREGO"), m_ui->cblFuncaoExp);
    FillListFromTable(QStringLiteral("SDESCRFUNCAO"), QStringLiteral("TFUNCAO"), m_ui->CbFuncao);
    FillListFromTable(QStringLiteral("SINDICADOPOR"), QStringLiteral("TINDICADOPOR"), m_ui->cbIndicadoPor);
    FillListFromTable(QStringLiteral("SAREAPRETEND"), QStringLiteral("TAREAPRETEND"), m_ui->cbAreaPretend);
    const ini::IniFile ini(ini::IniFile::resolveCase(m_context.appDir + QStringLiteral("AP001.INI")));
    const bool fromTable = ini.readString(QStringLiteral("CampoBairro"), QStringLiteral("ForcarTabela"), QStringLiteral("N")) == QStringLiteral("S");
    FillListFromTable(QStringLiteral("SBAIRRO"), fromTable ? QStringLiteral("TBAIRRO") : QStringLiteral("TCANDIDATO"), m_ui->cbBairro);
    FillListFromTable(QStringLiteral("SNOMECURSO, DWCURSOS"), QStringLiteral("TCURSOS"), m_ui->cbCurso);
    FillListFromTable(QStringLiteral("SCOR, WCOR"), QStringLiteral("TCOR"), m_ui->cbCor);
    m_ui->cbSituacaoCurso->setCurrentIndex(0);
}

void CvConsultationWindow::FillListFromTable(const QString& columns, const QString& table, QComboBox* box)
{
    box->clear();
    box->addItem(constant("TXTTODAS___"));
    db::DataSet temp;
    temp.setConnection(&m_context.dataModule.connection);
    temp.setTransaction(&m_context.dataModule.transaction);
    temp.setSelectSql(QStringLiteral("select distinct ") + columns + QStringLiteral(" from ") + table + QStringLiteral(" order by ") + columns);
    temp.open();
    const bool carriesKey = columns.contains(QLatin1Char(','));
    temp.fetchAll();
    for (int row = 0; row < temp.recordCount(); ++row) {
        const QString text = temp.valueAt(row, 0).toString();
        if (carriesKey)
            box->addItem(text, temp.valueAt(row, 1).toInt());
        else
            box->addItem(text);
    }
    temp.close();
    box->setCurrentIndex(0);
}

QString CvConsultationWindow::BuildWhere() const
{
    const Ui::CvConsultationWindow& f = *m_ui;
    QString w;
    if (QString c = periodCondition("a.DtDataCadastro", f.edDtInicialCad, f.edDtFinalCad); !c.isEmpty())
        appendCondition(w, c);
    if (QString c = periodCondition("a.DtDataNasc", f.edDtInicialNasc, f.edDtFinalNasc); !c.isEmpty())
        appendCondition(w, c);
    if (f.CbSexo->currentIndex() > 0)
        appendCondition(w, QStringLiteral("a.bysexo = ") + QString::number(f.CbSexo->currentIndex()));
    if (f.cbAreaPretend->currentIndex() > 0)
        appendCondition(w, textEquals("a.sAreaPretend", f.cbAreaPretend));
    if (f.CbFuncao->currentIndex() > 0)
        appendCondition(w, textEquals("c.sDescrFuncao", f.CbFuncao));
    if (f.CbCidade->currentIndex() > 0)
        appendCondition(w, textEquals("a.sCidade", f.CbCidade));
    if (f.CbEscolaridade->currentIndex() > 0)
        appendCondition(w, QStringLiteral("d.bygrauinstrucao = ") + QString::number(f.CbEscolaridade->currentIndex()));
    if (f.cbCurso->currentIndex() > 0)
        appendCondition(w, QStringLiteral("d.dwCurso = ") + QString::number(f.cbCurso->currentData(kKeyRole).toInt()));
    if (f.cbSituacaoCurso->currentIndex() > 0)
        appendCondition(w, QStringLiteral("d.BySituacao = ") + QString::number(f.cbSituacaoCurso->currentIndex()));
    if (f.CbEstadoCivil->currentIndex() > 0)
        appendCondition(w, QStringLiteral("a.byestcivil = ") + QString::number(f.CbEstadoCivil->currentIndex()));
    if (f.cbIndicadoPor->currentIndex() > 0)
        appendCondition(w, textEquals("a.sIndicadoPor", f.cbIndicadoPor));
    if (f.cblFuncaoExp->currentIndex() > 0)
        appendCondition(w, textEquals("f.sCargo", f.cblFuncaoExp));
    if (f.cbBairro->currentIndex() > 0)
        appendCondition(w, textEquals("a.sBairro", f.cbBairro));
    if (f.cbCor->currentIndex() > 0)
        appendCondition(w, textEquals("a.sCorPele", f.cbCor));
    const std::pair<QGroupBox*, const char*> flags[] = {
        {f.rgFumante, "a.sFumante"}, {f.rgGostaCrianca, "a.sGostaCrianca"}, {f.rgGostaAnimal, "a.sGostaAnimais"}};
    for (auto [group, column] : flags)
        if (const int choice = choiceOf(group); choice > 0)
            appendCondition(w, QString::fromLatin1(column) + (choice == 1 ? QStringLiteral(" = 'S'") : QStringLiteral(" = 'N'")));
    if (QString c = competenceCondition(f.edCompet1->text()); !c.isEmpty())
        appendCondition(w, c);
    return w;
}

std::optional<QString> CvConsultationWindow::BuildStatement(bool forReport) const
{
    const Ui::CvConsultationWindow& f = *m_ui;
    for (const ui::DateEdit* e : {f.edDtInicialCad, f.edDtFinalCad, f.edDtInicialNasc, f.edDtFinalNasc})
        if (e->state() == ui::DateEdit::State::Invalid)
            return std::nullopt;
    QString sql = QStringLiteral("select distinct a.dwCandidato, a.snome, a.scidade, a.suf, a.sareapretend, a.sddd1, a.sfone1, a.semail");
    if (f.cbExibFuncao->isChecked())
        sql += QStringLiteral(", c.sdescrfuncao");
    // The report prints these as well: selected for it, so that they are not always empty.
    if (forReport)
        sql += QStringLiteral(", a.sendereco, a.scep, a.sddd2, a.sfone2, a.spessoarecado, a.sindicadopor, a.dtdatacadastro");
    sql += QStringLiteral(" from tcandidato a ");
    if (f.CbFuncao->currentIndex() > 0)
        sql += QStringLiteral(" inner join tcandidatofuncao b on b.dwcandidato=a.dwcandidato ") +
               QStringLiteral(" inner join tfuncao c on c.wfuncao=b.wfuncao ");
    else
        sql += QStringLiteral(" left OUTER join tcandidatofuncao b on b.dwcandidato=a.dwcandidato ") +
               QStringLiteral(" left OUTER join tfuncao c on c.wfuncao=b.wfuncao ");
    if (f.CbEscolaridade->currentIndex() > 0 || f.cbCurso->currentIndex() > 0 || f.cbSituacaoCurso->currentIndex() > 0)
        sql += QStringLiteral(" inner join tcandidatocurso d on d.dwcandidato=a.dwcandidato ");
    else
        sql += QStringLiteral(" left OUTER join tcandidatocurso d on d.dwcandidato=a.dwcandidato ");
    if (f.cblFuncaoExp->currentIndex() > 0)
        sql += QStringLiteral(" inner join tcandidatoemprego f on f.dwcandidato=a.dwcandidato ");
    if (const QString w = BuildWhere(); !w.isEmpty())
        sql += kCR + QStringLiteral("WHERE") + kCR + w;
    return sql;
}

void CvConsultationWindow::ActExecutarExecute()
{
    m_ui->StatusBar1->clearMessage();
    m_cdsConsulta.close();
    m_cdsConsulta.setSelectSql(QStringList{});
    const std::optional<QString> sql = BuildStatement();
    if (!sql) {
        m_context.services.showError(constant("ERRDTINVALI"));
        return;
    }
    m_reportSql = *BuildStatement(true);
    m_cdsConsulta.setSelectSql(*sql);
    m_cdsConsulta.open();
    m_cdsConsulta.fetchAll();
    showColumns();
    showStatus();
}

void CvConsultationWindow::showColumns()
{
    QList<ui::DataSetModel::Column> columns{{QStringLiteral("DWCANDIDATO"), QStringLiteral("Codigo"), 8},
                                            {QStringLiteral("SNOME"), QStringLiteral("Nome"), 30},
                                            {QStringLiteral("SCIDADE"), QStringLiteral("Cidade"), 18},
                                            {QStringLiteral("SUF"), QStringLiteral("UF"), 3},
                                            {QStringLiteral("SAREAPRETEND"), QStringLiteral("Area"), 16},
                                            {QStringLiteral("SDDD1"), QStringLiteral("DDD"), 4},
                                            {QStringLiteral("SFONE1"), QStringLiteral("Fone"), 10},
                                            {QStringLiteral("SEMAIL"), QStringLiteral("Email"), 24}};
    if (m_cdsConsulta.findField(QStringLiteral("SDESCRFUNCAO")))
        columns.append({QStringLiteral("SDESCRFUNCAO"), QStringLiteral("Funcao"), 24});
    m_ui->dbgResultado->setColumns(columns);
    for (QCheckBox* box : {m_ui->cbExibCidade, m_ui->cbExibUf, m_ui->cbExibFuncao, m_ui->cbExibArea, m_ui->cbExibFone, m_ui->CbEmail})
        cbExibCidadeClick(box);
}

void CvConsultationWindow::cbExibCidadeClick(QCheckBox* box)
{
    QList<int> positions;
    if (box == m_ui->cbExibCidade)
        positions = {Cidade};
    else if (box == m_ui->cbExibUf)
        positions = {Uf};
    else if (box == m_ui->cbExibFuncao)
        positions = {Funcao};
    else if (box == m_ui->cbExibArea)
        positions = {Area};
    else if (box == m_ui->cbExibFone)
        positions = {Ddd, Fone};
    else if (box == m_ui->CbEmail)
        positions = {Email};
    for (int p : positions)
        if (p < m_ui->dbgResultado->model()->columnCount())
            m_ui->dbgResultado->setColumnHidden(p, !box->isChecked());
}

void CvConsultationWindow::showStatus()
{
    if (!m_cdsConsulta.isActive())
        return;
    m_ui->StatusBar1->showMessage(QString::number(m_cdsConsulta.recNo() + 1) + QStringLiteral(" / ") +
                                  QString::number(m_cdsConsulta.recordCount()));
}

QString CvConsultationWindow::statusText() const { return m_ui->StatusBar1->currentMessage(); }

void CvConsultationWindow::edDtInicialCadChange()
{
    m_ui->StatusBar1->clearMessage();
    m_cdsConsulta.close();
}

void CvConsultationWindow::ActOpenCadastroExecute()
{
    if (!hasResult() || m_cdsConsulta.isEmpty() || !m_openers.openCandidate)
        return;
    m_openers.openCandidate(this, m_cdsConsulta.fieldByName(QStringLiteral("DWCandidato")).asInteger());
}

void CvConsultationWindow::actVincvagaExecute()
{
    if (!hasResult())
        return;
    VacancySearchDialog dialog(m_context, this);
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int vacancy = dialog.selectedKey();
    if (vacancy <= 0)
        return;
    // Every candidate of the result, once even when the function column repeats him.
    m_cdsConsulta.fetchAll();
    const int keyColumn = m_cdsConsulta.fieldByName(QStringLiteral("DWCandidato")).index();
    std::vector<int> candidates;
    std::set<int> seen;
    for (int row = 0; row < m_cdsConsulta.recordCount(); ++row) {
        const int key = m_cdsConsulta.valueAt(row, keyColumn).toInt();
        if (seen.insert(key).second)
            candidates.push_back(key);
    }
    m_cdsConsulta.last();
    const VacancyLinkResult result =
        linkCandidatesToVacancy(m_context.dataModule.connection, vacancy, candidates, m_context.services.now().date());
    if (result.error) {
        m_context.services.showError(*result.error);
        return;
    }
    if (result.linked > 0)
        m_context.services.showMessage(QString::number(result.linked) + constant("MSGVINCSUCE"));
}

void CvConsultationWindow::ActImprimirExecute()
{
    if (!hasResult())
        return;
    db::DataSet query;
    query.setObjectName(QStringLiteral("QryConsulta"));
    query.setConnection(&m_context.dataModule.connection);
    query.setTransaction(&m_context.dataModule.transaction);
    query.setParamCheck(false);
    query.setSelectSql(m_reportSql);
    const auto joined = [](const ui::DateEdit* a, const ui::DateEdit* b) { return a->text() + QStringLiteral(" a ") + b->text(); };
    CvConsultationReport::Criteria criteria;
    criteria.cadastro = joined(m_ui->edDtInicialCad, m_ui->edDtFinalCad);
    criteria.nasc = joined(m_ui->edDtInicialNasc, m_ui->edDtFinalNasc);
    criteria.sexo = m_ui->CbSexo->currentText();
    criteria.funcao = m_ui->CbFuncao->currentText();
    criteria.cidade = m_ui->CbCidade->currentText();
    criteria.escolaridade = m_ui->CbEscolaridade->currentText();
    criteria.estCivil = m_ui->CbEstadoCivil->currentText();
    criteria.area = m_ui->cbAreaPretend->currentText();
    CvConsultationReport report(&query, criteria, m_context.services.now());
    report.preview(this, m_context.services);
    query.close();
}

void CvConsultationWindow::ToolButton6Click()
{
    if (!hasResult() || !m_openers.openMerge)
        return;
    m_openers.openMerge(this, *m_ui->dbgResultado, m_cdsConsulta);
}
