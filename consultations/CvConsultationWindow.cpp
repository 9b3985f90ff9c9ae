/*
 * Queries candidates by the criteria on the form and shows them in a grid. From the grid the
 * operator can open a candidate, link the whole result to a vacancy, print it, or merge selected
 * rows. buildWhere and buildStatement turn the controls into SQL text with literal values.
 * runConsultation opens the listing and, at the same moment, keeps a wider statement for the
 * report, which printResult runs again on its own data set. Changing any date or list closes the
 * listing, and the column check boxes hide grid columns by position.
 */
#include "consultations/CvConsultationWindow.h"

#include "consultations/CvConsultationReport.h"
#include "core/DataModule.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSetModel.h"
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
// Conditions are joined one per line: "x" then "y" gives x, CR, " and ", CR, y.
const QString kAnd = kCR + QStringLiteral(" and ") + kCR;
// addItem stores its data under Qt::UserRole, so the keys that fillListFromTable attaches are read
// back with this role.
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
    // The first condition goes in bare; each later one is preceded by kAnd.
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
    // For example, " Java ; ;SQL" gives the pieces "java" and "sql", which become two like tests
    // joined by or. Text containing only blanks and separators yields an empty result, so no
    // condition is added.
    for (const QString& raw : text.split(QLatin1Char(';'))) {
        const QString piece = raw.trimmed().toLower();
        if (piece.isEmpty())
            continue;
        QString test = QStringLiteral("lower(a.mCompetencia) like ") +
                       sqltext::quoteLiteral(QLatin1Char('%') + sqltext::escapeLikeValue(piece) + QLatin1Char('%'));
        // The escape clause is added only to tests whose piece needsLikeEscape reports, so plain
        // pieces get a bare like.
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
    // A single date, or two blank ones, adds no filter. An Invalid date never reaches this point
    // from runConsultation, because buildStatement rejects it first.
    if (first->state() != ui::DateEdit::State::Valid || last->state() != ui::DateEdit::State::Valid)
        return {};
    return QString::fromLatin1(column) + QStringLiteral(" between ") + sqltext::dateLiteral(first->date()) + QStringLiteral(" and ") +
           sqltext::dateLiteral(last->date());
}

} // namespace

namespace {

/// The listing's columns, the function's last when the listing has it.
QList<ui::DataSetModel::Column> listingColumns(bool withFunction)
{
    // This order must match ResultColumn, because applyColumnCheck hides columns by these
    // positions: Email is at 7, and the function column, when present, is at 8.
    QList<ui::DataSetModel::Column> columns{{QStringLiteral("DWCANDIDATO"), QStringLiteral("Codigo"), 8},
                                            {QStringLiteral("SNOME"), QStringLiteral("Nome"), 30},
                                            {QStringLiteral("SCIDADE"), QStringLiteral("Cidade"), 18},
                                            {QStringLiteral("SUF"), QStringLiteral("UF"), 3},
                                            {QStringLiteral("SAREAPRETEND"), QStringLiteral("Area"), 16},
                                            {QStringLiteral("SDDD1"), QStringLiteral("DDD"), 4},
                                            {QStringLiteral("SFONE1"), QStringLiteral("Fone"), 10},
                                            {QStringLiteral("SEMAIL"), QStringLiteral("Email"), 24}};
    if (withFunction)
        columns.append({QStringLiteral("SDESCRFUNCAO"), QStringLiteral("Funcao"), 24});
    return columns;
}

} // namespace

CvConsultationWindow::CvConsultationWindow(AppContext context, CandidateOpeners openers, QWidget* parent)
    : QDialog(parent), m_context(context), m_openers(std::move(openers)), m_ui(std::make_unique<Ui::CvConsultationWindow>()),
      m_resultSource(new ui::DataSource(&m_result, this))
{
    m_ui->setupUi(this);
    m_ui->criteriaPanel->setFixedHeight(m_ui->criteriaPanel->sizeHint().height());
    m_result.setObjectName(QStringLiteral("CdsConsulta"));
    m_resultSource->setObjectName(QStringLiteral("DsConsulta"));
    // The listing, the list fillers and the report data set all use the data module's single
    // connection and transaction.
    m_result.setConnection(&m_context.dataModule.connection);
    m_result.setTransaction(&m_context.dataModule.transaction);
    m_result.setParamCheck(false);  // values are written as literals, never as parameters
    // Both hooks refresh the "n / N" status whenever the current row moves or the listing opens.
    m_result.afterScroll = [this](db::DataSet&) { showStatus(); };
    m_result.afterOpen = [this](db::DataSet&) { showStatus(); };
    m_ui->resultGrid->setDataSource(m_resultSource);
    m_ui->resultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->resultGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected; the merge handler receives the grid together with the data
    // set.
    m_ui->resultGrid->setMultiSelect(true);
    m_ui->navigator->setDataSource(m_resultSource);
    m_ui->navigator->firstButton()->setToolTip(QStringLiteral("Primeiro registro"));
    m_ui->navigator->priorButton()->setToolTip(QStringLiteral("Registro anterior"));
    m_ui->navigator->nextButton()->setToolTip(QString::fromUtf8("Próximo registro"));
    m_ui->navigator->lastButton()->setToolTip(QStringLiteral("Ultimo registro"));

    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {m_ui->runButton, QStyle::SP_MediaPlay},        {m_ui->openCandidateButton, QStyle::SP_FileDialogContentsView},
        {m_ui->linkVacancyButton, QStyle::SP_DialogApplyButton}, {m_ui->printButton, QStyle::SP_FileDialogDetailedView},
        {m_ui->mergeButton, QStyle::SP_FileIcon},          {m_ui->closeButton, QStyle::SP_DialogCloseButton}};
    for (auto [button, pixmap] : icons)
        button->setIcon(style()->standardIcon(pixmap));
    // Buttons whose opener is empty start disabled, and their handlers check the opener again
    // before calling it.
    m_ui->openCandidateButton->setEnabled(bool(m_openers.openCandidate));
    m_ui->mergeButton->setEnabled(bool(m_openers.openMerge));

    // Wraps a handler so that each click runs it through ui::guarded with the window's services.
    // Close is connected directly to reject, outside any guard.
    auto guard = [this](auto handler) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { handler(); }); };
    };
    connect(m_ui->runButton, &QToolButton::clicked, this, guard([this] { runConsultation(); }));
    connect(m_ui->openCandidateButton, &QToolButton::clicked, this, guard([this] { openSelectedCandidate(); }));
    connect(m_ui->linkVacancyButton, &QToolButton::clicked, this, guard([this] { linkResultToVacancy(); }));
    connect(m_ui->printButton, &QToolButton::clicked, this, guard([this] { printResult(); }));
    connect(m_ui->mergeButton, &QToolButton::clicked, this, guard([this] { mergeSelectedCandidates(); }));
    connect(m_ui->closeButton, &QToolButton::clicked, this, &QDialog::reject);
    // Any edit of a period date closes the listing and clears the status.
    for (ui::DateEdit* e : {m_ui->registrationFirstEdit, m_ui->registrationLastEdit, m_ui->birthFirstEdit, m_ui->birthLastEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { discardResult(); });
    // Toggling a column box hides or shows its columns at once, without a new query.
    for (QCheckBox* box : {m_ui->showCityCheck, m_ui->showStateCheck, m_ui->showFunctionCheck, m_ui->showAreaCheck, m_ui->showPhoneCheck, m_ui->showEmailCheck})
        connect(box, &QCheckBox::toggled, this, [this, box] { applyColumnCheck(box); });

    ui::guarded(m_context.services, [this] { fillLists(); });
    // Connected after filling, so that the filling itself closes nothing.
    for (QComboBox* box : findChildren<QComboBox*>())
        connect(box, &QComboBox::currentIndexChanged, this, [this] { discardResult(); });
    // The empty listing shows its column titles before the first run, in the window's language.
    m_ui->resultGrid->setColumns(listingColumns(true));
    new i18n::Translator(this, m_context.languages);
}

CvConsultationWindow::~CvConsultationWindow() { m_result.close(); }

QString CvConsultationWindow::constant(const char* name) const { return m_context.languages.constant(QString::fromLatin1(name)); }

void CvConsultationWindow::fillLists()
{
    // The sex items come from the form; only the first position is restored here. buildWhere
    // writes the chosen index as bysexo.
    m_ui->sexCombo->setCurrentIndex(0);
    m_ui->schoolingCombo->clear();
    m_ui->schoolingCombo->addItem(constant("TXTTODAS___"));
    // buildWhere writes the chosen index as the stored code, so this order is the coding: the
    // first grade is 1 and the seventh is 7.
    for (const char* grade : {"TXTEDPRIGRA", "TXTEDSEGGRA", "TXTEDCURTEC", "TXTEDGRADUA", "TXTEDPSGRAD", "TXTEDCERTIF", "TXTEDCURSOS"})
        m_ui->schoolingCombo->addItem(constant(grade));
    m_ui->schoolingCombo->setCurrentIndex(0);
    m_ui->maritalStatusCombo->clear();
    m_ui->maritalStatusCombo->addItem(constant("TXTTODAS___"));
    // The marital statuses are coded the same way, 1 to 6 in this order.
    for (const char* status : {"TXTESCVSOLT", "TXTESCVCASA", "TXTESCVIUVO", "TXTESCSEPAR", "TXTESCVDIVC", "TXTESCVCOMP"})
        m_ui->maritalStatusCombo->addItem(constant(status));
    m_ui->maritalStatusCombo->setCurrentIndex(0);

    fillListFromTable(QStringLiteral("SCIDADE"), QStringLiteral("TCANDIDATO"), m_ui->cityCombo);
    fillListFromTable(QStringLiteral("SCARGO"), QStringLiteral("TCANDIDATOEMPREGO"), m_ui->experienceCombo);
    fillListFromTable(QStringLiteral("SDESCRFUNCAO"), QStringLiteral("TFUNCAO"), m_ui->functionCombo);
    fillListFromTable(QStringLiteral("SINDICADOPOR"), QStringLiteral("TINDICADOPOR"), m_ui->referrerCombo);
    fillListFromTable(QStringLiteral("SAREAPRETEND"), QStringLiteral("TAREAPRETEND"), m_ui->areaCombo);
    const ini::IniFile ini(ini::IniFile::resolveCase(m_context.appDir + QStringLiteral("AP001.INI")));
    // District choices come from TBAIRRO only when the CampoBairro / ForcarTabela setting reads
    // "S". Otherwise, including when the setting is absent (default "N"), they come from the
    // districts stored on candidates.
    const bool fromTable = ini.readString(QStringLiteral("CampoBairro"), QStringLiteral("ForcarTabela"), QStringLiteral("N")) == QStringLiteral("S");
    fillListFromTable(QStringLiteral("SBAIRRO"), fromTable ? QStringLiteral("TBAIRRO") : QStringLiteral("TCANDIDATO"), m_ui->districtCombo);
    // With two columns, the name is shown and the key is kept as item data; buildWhere uses that
    // key for the course.
    fillListFromTable(QStringLiteral("SNOMECURSO, DWCURSOS"), QStringLiteral("TCURSOS"), m_ui->courseCombo);
    fillListFromTable(QStringLiteral("SCOR, WCOR"), QStringLiteral("TCOR"), m_ui->colourCombo);
    // The course status list also comes from the form, and its index is matched as BySituacao.
    m_ui->courseStatusCombo->setCurrentIndex(0);
}

void CvConsultationWindow::fillListFromTable(const QString& columns, const QString& table, QComboBox* box)
{
    box->clear();
    box->addItem(constant("TXTTODAS___"));
    db::DataSet temp;
    temp.setConnection(&m_context.dataModule.connection);
    temp.setTransaction(&m_context.dataModule.transaction);
    // For example, "SCOR, WCOR" from TCOR gives "select distinct SCOR, WCOR from TCOR order by
    // SCOR, WCOR". Distinct applies to the pair, so one name with two keys is listed twice.
    temp.setSelectSql(QStringLiteral("select distinct ") + columns + QStringLiteral(" from ") + table + QStringLiteral(" order by ") + columns);
    temp.open();
    // A comma in the column list means the second column is a key to keep with each item.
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

QString CvConsultationWindow::buildWhere() const
{
    // Each control adds its condition only when it is off its first (all) position. The aliases
    // are those of buildStatement: a is the candidate, c the function, d the course and f the job.
    // f is joined only when a job is chosen, which is also the only time its condition is added.
    const Ui::CvConsultationWindow& f = *m_ui;
    QString w;
    if (QString c = periodCondition("a.DtDataCadastro", f.registrationFirstEdit, f.registrationLastEdit); !c.isEmpty())
        appendCondition(w, c);
    if (QString c = periodCondition("a.DtDataNasc", f.birthFirstEdit, f.birthLastEdit); !c.isEmpty())
        appendCondition(w, c);
    if (f.sexCombo->currentIndex() > 0)
        appendCondition(w, QStringLiteral("a.bysexo = ") + QString::number(f.sexCombo->currentIndex()));
    if (f.areaCombo->currentIndex() > 0)
        appendCondition(w, textEquals("a.sAreaPretend", f.areaCombo));
    if (f.functionCombo->currentIndex() > 0)
        appendCondition(w, textEquals("c.sDescrFuncao", f.functionCombo));
    if (f.cityCombo->currentIndex() > 0)
        appendCondition(w, textEquals("a.sCidade", f.cityCombo));
    if (f.schoolingCombo->currentIndex() > 0)
        appendCondition(w, QStringLiteral("d.bygrauinstrucao = ") + QString::number(f.schoolingCombo->currentIndex()));
    if (f.courseCombo->currentIndex() > 0)
        appendCondition(w, QStringLiteral("d.dwCurso = ") + QString::number(f.courseCombo->currentData(kKeyRole).toInt()));
    if (f.courseStatusCombo->currentIndex() > 0)
        appendCondition(w, QStringLiteral("d.BySituacao = ") + QString::number(f.courseStatusCombo->currentIndex()));
    if (f.maritalStatusCombo->currentIndex() > 0)
        appendCondition(w, QStringLiteral("a.byestcivil = ") + QString::number(f.maritalStatusCombo->currentIndex()));
    if (f.referrerCombo->currentIndex() > 0)
        appendCondition(w, textEquals("a.sIndicadoPor", f.referrerCombo));
    if (f.experienceCombo->currentIndex() > 0)
        appendCondition(w, textEquals("f.sCargo", f.experienceCombo));
    if (f.districtCombo->currentIndex() > 0)
        appendCondition(w, textEquals("a.sBairro", f.districtCombo));
    if (f.colourCombo->currentIndex() > 0)
        appendCondition(w, textEquals("a.sCorPele", f.colourCombo));
    const std::pair<QGroupBox*, const char*> flags[] = {
        {f.smokerGroup, "a.sFumante"}, {f.likesChildrenGroup, "a.sGostaCrianca"}, {f.likesAnimalsGroup, "a.sGostaAnimais"}};
    for (auto [group, column] : flags)
        if (const int choice = choiceOf(group); choice > 0)
            appendCondition(w, QString::fromLatin1(column) + (choice == 1 ? QStringLiteral(" = 'S'") : QStringLiteral(" = 'N'")));
    if (QString c = competenceCondition(f.competenceEdit->text()); !c.isEmpty())
        appendCondition(w, c);
    return w;
}

std::optional<QString> CvConsultationWindow::buildStatement(bool forReport) const
{
    const Ui::CvConsultationWindow& f = *m_ui;
    // Only an Invalid date stops the statement. Blank or single dates pass and simply add no
    // period.
    for (const ui::DateEdit* e : {f.registrationFirstEdit, f.registrationLastEdit, f.birthFirstEdit, f.birthLastEdit})
        if (e->state() == ui::DateEdit::State::Invalid)
            return std::nullopt;
    QString sql = QStringLiteral("select distinct a.dwCandidato, a.snome, a.scidade, a.suf, a.sareapretend, a.sddd1, a.sfone1, a.semail");
    // The function column is selected only while its box is checked; showColumns later adds the
    // matching grid column by finding this field.
    if (f.showFunctionCheck->isChecked())
        sql += QStringLiteral(", c.sdescrfuncao");
    // The report prints these as well: selected for it, so that they are not always empty.
    if (forReport)
        sql += QStringLiteral(", a.sendereco, a.scep, a.sddd2, a.sfone2, a.spessoarecado, a.sindicadopor, a.dtdatacadastro");
    sql += QStringLiteral(" from tcandidato a ");
    // A chosen function needs inner joins, so that only candidates with that function remain;
    // otherwise outer joins keep candidates with no function. With the function column selected, a
    // candidate with several functions gives one row per function, which is why
    // linkResultToVacancy removes repeated keys. Without that column, distinct folds those rows
    // into one.
    if (f.functionCombo->currentIndex() > 0)
        sql += QStringLiteral(" inner join tcandidatofuncao b on b.dwcandidato=a.dwcandidato ") +
               QStringLiteral(" inner join tfuncao c on c.wfuncao=b.wfuncao ");
    else
        sql += QStringLiteral(" left OUTER join tcandidatofuncao b on b.dwcandidato=a.dwcandidato ") +
               QStringLiteral(" left OUTER join tfuncao c on c.wfuncao=b.wfuncao ");
    // Any schooling, course or course-status choice requires a course row. Otherwise the outer
    // join still provides d without dropping any candidate.
    if (f.schoolingCombo->currentIndex() > 0 || f.courseCombo->currentIndex() > 0 || f.courseStatusCombo->currentIndex() > 0)
        sql += QStringLiteral(" inner join tcandidatocurso d on d.dwcandidato=a.dwcandidato ");
    else
        sql += QStringLiteral(" left OUTER join tcandidatocurso d on d.dwcandidato=a.dwcandidato ");
    if (f.experienceCombo->currentIndex() > 0)
        sql += QStringLiteral(" inner join tcandidatoemprego f on f.dwcandidato=a.dwcandidato ");
    if (const QString w = buildWhere(); !w.isEmpty())
        sql += kCR + QStringLiteral("WHERE") + kCR + w;
    return sql;
}

void CvConsultationWindow::runConsultation()
{
    m_ui->statusBar->clearMessage();
    // The old listing and its statement are cleared first, so a rejected date leaves the grid
    // closed instead of showing stale rows.
    m_result.close();
    m_result.setSelectSql(QStringList{});
    const std::optional<QString> sql = buildStatement();
    if (!sql) {
        m_context.services.showError(constant("ERRDTINVALI"));
        return;
    }
    // This call follows the first call's date check on the same controls, so it always holds a
    // value. printResult later runs the statement exactly as it is kept here.
    m_reportSql = *buildStatement(true);
    m_result.setSelectSql(*sql);
    m_result.open();
    // Every row is loaded, so the status count is the full total.
    m_result.fetchAll();
    // Columns are set after opening, because which columns appear depends on the fields the result
    // has.
    showColumns();
    showStatus();
}

void CvConsultationWindow::showColumns()
{
    // Whether the function column shows depends on the result having SDESCRFUNCAO, not on the
    // box's current state.
    const QList<ui::DataSetModel::Column> columns = listingColumns(m_result.findField(QStringLiteral("SDESCRFUNCAO")) != nullptr);
    m_ui->resultGrid->setColumns(columns);
    // The titles in the interface's language: the grid was given its columns again.
    i18n::Translator::retranslateWindow(this);
    // Each box's state is applied again to the new set of columns.
    for (QCheckBox* box : {m_ui->showCityCheck, m_ui->showStateCheck, m_ui->showFunctionCheck, m_ui->showAreaCheck, m_ui->showPhoneCheck, m_ui->showEmailCheck})
        applyColumnCheck(box);
}

void CvConsultationWindow::applyColumnCheck(QCheckBox* box)
{
    QList<int> positions;
    if (box == m_ui->showCityCheck)
        positions = {Cidade};
    else if (box == m_ui->showStateCheck)
        positions = {Uf};
    else if (box == m_ui->showFunctionCheck)
        positions = {Funcao};
    else if (box == m_ui->showAreaCheck)
        positions = {Area};
    else if (box == m_ui->showPhoneCheck)
        positions = {Ddd, Fone};
    else if (box == m_ui->showEmailCheck)
        positions = {Email};
    // Positions past the model's last column are skipped, because Funcao (8) exists only when the
    // result selected the function.
    for (int p : positions)
        if (p < m_ui->resultGrid->model()->columnCount())
            m_ui->resultGrid->setColumnHidden(p, !box->isChecked());
}

void CvConsultationWindow::showStatus()
{
    if (!m_result.isActive())
        return;
    // recNo counts from zero, so the third of twelve rows shows "3 / 12".
    m_ui->statusBar->showMessage(QString::number(m_result.recNo() + 1) + QStringLiteral(" / ") +
                                  QString::number(m_result.recordCount()));
}

QString CvConsultationWindow::statusText() const { return m_ui->statusBar->currentMessage(); }

void CvConsultationWindow::discardResult()
{
    m_ui->statusBar->clearMessage();
    m_result.close();
}

void CvConsultationWindow::openSelectedCandidate()
{
    // Does nothing without an open, non-empty result or without an opener. The candidate opened is
    // the one in the current row.
    if (!hasResult() || m_result.isEmpty() || !m_openers.openCandidate)
        return;
    m_openers.openCandidate(this, m_result.fieldByName(QStringLiteral("DWCandidato")).asInteger());
}

void CvConsultationWindow::linkResultToVacancy()
{
    if (!hasResult())
        return;
    VacancySearchDialog dialog(m_context, this);
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int vacancy = dialog.selectedKey();
    // A key that is not positive is taken as no choice.
    if (vacancy <= 0)
        return;
    // Every candidate of the result, once even when the function column repeats him.
    m_result.fetchAll();
    const int keyColumn = m_result.fieldByName(QStringLiteral("DWCandidato")).index();
    std::vector<int> candidates;
    std::set<int> seen;
    for (int row = 0; row < m_result.recordCount(); ++row) {
        const int key = m_result.valueAt(row, keyColumn).toInt();
        // insert reports true only the first time a key is seen, so keys keep their first-seen
        // order: rows 5, 5, 9 give 5 and 9.
        if (seen.insert(key).second)
            candidates.push_back(key);
    }
    m_result.last();
    const VacancyLinkResult result =
        linkCandidatesToVacancy(m_context.dataModule.connection, vacancy, candidates, m_context.services.now().date());
    // On error the error text is shown and no count. A count of zero shows nothing.
    if (result.error) {
        m_context.services.showError(*result.error);
        return;
    }
    if (result.linked > 0)
        m_context.services.showMessage(QString::number(result.linked) + constant("MSGVINCSUCE"));
}

void CvConsultationWindow::printResult()
{
    if (!hasResult())
        return;
    // The report runs on its own data set built from m_reportSql, so the grid's listing and
    // position are left alone. Like the listing, its SQL carries literal values, so parameter
    // checking is off.
    db::DataSet query;
    query.setObjectName(QStringLiteral("QryConsulta"));
    query.setConnection(&m_context.dataModule.connection);
    query.setTransaction(&m_context.dataModule.transaction);
    query.setParamCheck(false);
    query.setSelectSql(m_reportSql);
    // Each period prints as its two date texts with " a " between them, even when they are blank.
    const auto joined = [](const ui::DateEdit* a, const ui::DateEdit* b) { return a->text() + report::reportText(" a ") + b->text(); };
    CvConsultationReport::Criteria criteria;
    criteria.cadastro = joined(m_ui->registrationFirstEdit, m_ui->registrationLastEdit);
    criteria.nasc = joined(m_ui->birthFirstEdit, m_ui->birthLastEdit);
    criteria.sexo = m_ui->sexCombo->currentText();
    criteria.funcao = m_ui->functionCombo->currentText();
    criteria.cidade = m_ui->cityCombo->currentText();
    criteria.escolaridade = m_ui->schoolingCombo->currentText();
    criteria.estCivil = m_ui->maritalStatusCombo->currentText();
    criteria.area = m_ui->areaCombo->currentText();
    CvConsultationReport report(&query, criteria, m_context.services.now());
    report.preview(this, m_context.services);
    query.close();
}

void CvConsultationWindow::mergeSelectedCandidates()
{
    if (!hasResult() || !m_openers.openMerge)
        return;
    m_openers.openMerge(this, *m_ui->resultGrid, m_result);
}
