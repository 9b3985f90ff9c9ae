/*
 * Searches the candidate table for possible duplicates of one person and shows them in a grid.
 * Each ticked check box adds its comparison to the WHERE clause, joined by AND, and the matching
 * edit's text is bound as its parameter. The statement runs through m_result on the data module's
 * connection and transaction and reaches the grid through m_resultSource. Clicking a column title
 * searches again ordered by that column, while the search button orders by name. The person-data
 * button opens the selected candidate's data and, when he is erased, searches again.
 */
#include "duplicates/DuplicateSearchWindow.h"

#include "ui_DuplicateSearchWindow.h"

#include "core/DataModule.h"
#include "persondata/PersonDataWindow.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldType.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

/// A typed text goes to the server as a parameter as wide as an edit allows, so a text longer
/// than the column it is compared with simply matches nothing instead of failing to bind.
QString typedText(const char* name) { return QStringLiteral("CAST(:%1 AS VARCHAR(8191))").arg(QLatin1String(name)); }

// A birth-date text without any digit, such as blanks and slashes, counts as no date: nothing is
// parsed and the date parameter stays cleared.
bool hasDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

DuplicateSearchWindow::DuplicateSearchWindow(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      m_context(context), m_ui(std::make_unique<Ui::DuplicateSearchWindow>()), m_resultSource(new ui::DataSource(this))
{
    m_ui->setupUi(this);
    nameEdit = m_ui->nameEdit;
    addressEdit = m_ui->addressEdit;
    cityEdit = m_ui->cityEdit;
    postalCodeEdit = m_ui->postalCodeEdit;
    cpfEdit = m_ui->cpfEdit;
    identityCardEdit = m_ui->identityCardEdit;
    birthDateEdit = m_ui->birthDateEdit;
    nameCheck = m_ui->nameCheck;
    addressCheck = m_ui->addressCheck;
    cityCheck = m_ui->cityCheck;
    postalCodeCheck = m_ui->postalCodeCheck;
    cpfCheck = m_ui->cpfCheck;
    identityCardCheck = m_ui->identityCardCheck;
    birthDateCheck = m_ui->birthDateCheck;
    searchButton = m_ui->searchButton;
    returnButton = m_ui->returnButton;
    resultGrid = m_ui->resultGrid;

    m_result.setObjectName(QStringLiteral("qConsulta"));
    // The result query shares the data module's connection and default transaction rather than
    // owning its own.
    m_result.setConnection(&m_context.dataModule.connection);
    m_result.setTransaction(&m_context.dataModule.transaction);
    m_resultSource->setObjectName(QStringLiteral("dsqConsulta"));
    m_resultSource->setDataSet(&m_result);
    ui::bindForm(this, {m_resultSource}, &m_context.services);

    searchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    returnButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(searchButton, &QToolButton::clicked, this, [this] { searchOrderedByName(); });
    connect(returnButton, &QToolButton::clicked, this, [this] { closeWindow(); });
    // One of two duplicates may ask for his data or its erasure: the other stays whole.
    personDataButton = new QToolButton(searchButton->parentWidget());
    personDataButton->setObjectName(QStringLiteral("personDataButton"));
    personDataButton->setText(QStringLiteral("Dados do titular..."));
    personDataButton->setToolTip(QStringLiteral("Dados do titular do candidato selecionado: ver, exportar, excluir"));
    personDataButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    personDataButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    personDataButton->setMinimumSize(returnButton->minimumSize());
    // The person-data button goes just before the return button; when the row is not a box layout
    // it is only parented there, not laid out.
    if (auto* row = qobject_cast<QBoxLayout*>(searchButton->parentWidget()->layout()))
        row->insertWidget(row->indexOf(returnButton), personDataButton);
    connect(personDataButton, &QToolButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { showPersonData(); }); });
    // The grid's column index is zero-based; search adds one for ORDER BY.
    connect(resultGrid, &ui::DBGrid::titleClicked, this, [this](int column, const QString&) { sortByColumn(column); });
}

DuplicateSearchWindow::~DuplicateSearchWindow()
{
    // close may throw, and an exception leaving a destructor would end the program, so it is
    // swallowed.
    try {
        m_result.close();
    } catch (...) {
    }
}

void DuplicateSearchWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The translator is attached once, at the first show; without the flag each later show would
    // add another translator to the dialog.
    if (m_translated)
        return;
    m_translated = true;
    new i18n::Translator(this, m_context.languages);
}

void DuplicateSearchWindow::showPersonData()
{
    if (!m_result.isActive() || m_result.isEmpty())
        return;
    // Nothing happens without a current row that carries a DWCANDIDATO value.
    const db::Field* key = m_result.findField(QStringLiteral("DWCANDIDATO"));
    if (!key || key->isNull())
        return;
    const int candidate = key->asInteger();
    PersonDataWindow window(m_context, candidate, this);
    m_context.services.runModal(window);
    if (!window.erased())
        return;
    // The erased id is remembered in m_erased, and the grid is reloaded by a new search ordered by
    // name with the same criteria.
    m_erased.append(candidate);
    searchOrderedByName();
    // With no one left to compare, the criteria (his name, CPF, address) go from the screen too.
    if (m_result.isActive() && m_result.isEmpty())
        for (QLineEdit* e : {nameEdit, addressEdit, cityEdit, postalCodeEdit, cpfEdit, identityCardEdit, birthDateEdit})
            e->clear();
}

void DuplicateSearchWindow::setCriteria(const Criteria& criteria)
{
    // Only the edits are filled; which comparisons run depends on the check boxes, which
    // checkComparison sets apart.
    nameEdit->setText(criteria.nome);
    addressEdit->setText(criteria.endereco);
    cityEdit->setText(criteria.cidade);
    postalCodeEdit->setText(criteria.cep);
    cpfEdit->setText(criteria.cpf);
    identityCardEdit->setText(criteria.rg);
    birthDateEdit->setText(criteria.dataNasc);
}

// Ticks the CPF box for Comparison::Cpf and the name box for any other value; no box is ever
// unticked here.
void DuplicateSearchWindow::checkComparison(Comparison comparison)
{
    (comparison == Comparison::Cpf ? cpfCheck : nameCheck)->setChecked(true);
}

bool DuplicateSearchWindow::runSearch(int sortColumn)
{
    // Passes search, including its DbError for an unreadable date, through ui::guarded and returns
    // what that gives.
    return ui::guarded(m_context.services, [&] { search(sortColumn); });
}

void DuplicateSearchWindow::search(int sortColumn)
{
    // One comparison: box enables it, condition is its SQL text, param names the value bound from
    // edit, and a null param means the value is bound separately.
    struct Criterion {
        QCheckBox* box;
        QString condition;
        const char* param;
        QLineEdit* edit;
    };
    // The fixed order of the conditions; the birth date is bound as a date below.
    const Criterion criteria[] = {
        {nameCheck, QStringLiteral("POSITION(%1 IN sNOME) > 0").arg(typedText("pNome")), "pNome", nameEdit},
        {addressCheck, QStringLiteral("sEndereco = ") + typedText("pEndereco"), "pEndereco", addressEdit},
        {cpfCheck, QStringLiteral("SCPF = ") + typedText("pCPF"), "pCPF", cpfEdit},
        {identityCardCheck, QStringLiteral("sRG = ") + typedText("pRG"), "pRG", identityCardEdit},
        {birthDateCheck, QStringLiteral("DTDATANASC = :pDataNasc"), nullptr, birthDateEdit},
        {cityCheck, QStringLiteral("sCidade = ") + typedText("pCidade"), "pCidade", cityEdit},
        {postalCodeCheck, QStringLiteral("sCep = ") + typedText("pCep"), "pCep", postalCodeEdit},
    };

    // Read the date before anything changes: an impossible date leaves the previous result.
    std::optional<QDate> birthDate;
    if (birthDateCheck->isChecked() && hasDigit(birthDateEdit->text())) {
        // Blanks around the date are trimmed before parsing, but the error message quotes the text
        // as typed.
        birthDate = db::parseDayMonthYear(birthDateEdit->text().trimmed());
        if (!birthDate)
            throw db::DbError(QCoreApplication::translate("ui", "'%1' não é uma data válida").arg(birthDateEdit->text()));
    }

    m_result.close();
    QStringList lines{QStringLiteral("Select "), QStringLiteral("SCPF, SNOME, SENDERECO, SCIDADE, SUF, SCEP, DTDATANASC, SRG, DWCANDIDATO"),
                      QStringLiteral("FROM TCandidato"), QStringLiteral("WHERE ")};
    // Counts the ticked boxes; with name and CPF ticked the clause reads WHERE POSITION(...) > 0
    // AND SCPF = CAST(...), in the table's fixed order, whatever the order of ticking.
    int conditions = 0;
    for (const Criterion& c : criteria) {
        if (!c.box->isChecked())
            continue;
        if (conditions++ > 0)
            lines << QStringLiteral("AND");
        lines << c.condition;
    }
    // ORDER BY positions count from 1, so grid column 1, asked for by the search button, becomes
    // ORDER BY 2, the SNOME column.
    lines << QStringLiteral("ORDER BY ") + QString::number(sortColumn + 1);
    m_result.setSelectSql(lines);
    m_result.params().clearValues();  // an empty birth date must not match the one of the last search
    // Without any comparison there is nothing to look for: no statement, an empty grid.
    if (conditions == 0)
        return;
    // Only ticked comparisons with a parameter name are bound; the text of an unticked edit is
    // never sent.
    for (const Criterion& c : criteria)
        if (c.box->isChecked() && c.param)
            m_result.paramByName(QLatin1String(c.param)).setAsString(c.edit->text());
    if (birthDate)
        m_result.paramByName(QStringLiteral("pDataNasc")).setAsDate(*birthDate);
    m_result.open();
    resultGrid->resizeColumnsToContents();  // a CPF or a date shown whole
}

// The search button's fixed order: grid column 1, the name.
void DuplicateSearchWindow::searchOrderedByName() { runSearch(1); }

void DuplicateSearchWindow::closeWindow() { close(); }

void DuplicateSearchWindow::sortByColumn(int column) { runSearch(column); }
