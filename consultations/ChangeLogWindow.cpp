/*
 * Lists TLOGALTERACAO rows in a grid over a data set the window owns, newest first, filtered by
 * period, operator and candidate. runConsultation rebuilds the WHERE clause from the criteria on
 * every run and reopens the data set. Each move of the current row calls showStatus, which keeps
 * the count label and the open-candidate button in step with that row. Opening a candidate goes
 * through the CandidateOpeners callback, and each handler runs inside ui::guarded.
 */
#include "consultations/ChangeLogWindow.h"

#include "core/ChangeLog.h"
#include "core/DataModule.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every caption here is translated in the "operators" context, not in this class's own.
QString logText(const char* text) { return QCoreApplication::translate("operators", text); }

/// The logged tables as the operator knows them, in his language.
QList<QPair<QVariant, QString>> tableNames()
{
    // Pairs each logged table name with its translated record name; these pairs feed the REGISTRO
    // lookup that stands for STABELA in the grid.
    QList<QPair<QVariant, QString>> names;
    for (const QString& table : changelog::loggedTables())
        names.append({table, logText(changelog::recordName(table).toUtf8().constData())});
    return names;
}

// The SOPERACAO codes that the OPERACAO lookup field translates.
QList<QPair<QVariant, QString>> operationNames()
{
    return {{QStringLiteral("I"), logText("Inclusão")},
            {QStringLiteral("U"), logText("Alteração")},
            {QStringLiteral("D"), logText("Exclusão")}};
}

} // namespace

// m_entries is declared before m_source, so it already exists when the DataSource is built over
// it.
ChangeLogWindow::ChangeLogWindow(AppContext context, CandidateOpeners openers, QWidget* parent)
    : QDialog(parent), m_context(context), m_openers(std::move(openers)), m_source(new ui::DataSource(&m_entries, this))
{
    setObjectName(QStringLiteral("ChangeLogWindow"));
    setWindowTitle(logText("Registro de Alterações"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_entries.setObjectName(QStringLiteral("entries"));
    m_entries.setConnection(&m_context.dataModule.connection);
    m_entries.setTransaction(&m_context.dataModule.transaction);
    // REGISTRO and OPERACAO show translated names for STABELA and SOPERACAO; the grid lists these
    // in place of the raw columns.
    m_entries.addLookupField(QStringLiteral("REGISTRO"), QStringLiteral("STABELA"), tableNames(), 20);
    m_entries.addLookupField(QStringLiteral("OPERACAO"), QStringLiteral("SOPERACAO"), operationNames(), 10);
    // The log keeps no personal data: a deleted candidate's rows keep his code only.
    m_entries.addCalculatedField(QStringLiteral("CANDIDATO"), db::FieldType::String, [](const db::DataSet& rows, int row) {
        // A name, or a row with no candidate code at all, passes through as it is. Only a code
        // with no joined name shows "(excluído)": for example, code 57 whose TCANDIDATO row is
        // gone.
        const QVariant name = rows.valueAt(row, rows.fieldByName(QStringLiteral("SNOME")).index());
        if (!name.isNull() || rows.valueAt(row, rows.fieldByName(QStringLiteral("DWCANDIDATO")).index()).isNull())
            return name;
        return QVariant(logText("(excluído)"));
    }, 50);
    // Every move of the current row refreshes the status label and the open button.
    m_entries.afterScroll = [this](db::DataSet&) { showStatus(); };
    buildForm();
    resize(960, 520);
    // Filling the operators runs a query, so it runs inside ui::guarded like the handlers.
    ui::guarded(m_context.services, [this] { fillOperators(); });
}

ChangeLogWindow::~ChangeLogWindow() { m_entries.close(); }

// Columns 1 and 3 stretch so the two controls of each criteria row share the width, and the run
// button spans both rows in column 4.
void ChangeLogWindow::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* criteria = new QGridLayout;
    const auto labelled = [this, criteria](const char* caption, QWidget* control, int row, int column) {
        auto* label = new QLabel(logText(caption), this);
        label->setBuddy(control);
        criteria->addWidget(label, row, column);
        criteria->addWidget(control, row, column + 1);
    };
    m_candidate = new QLineEdit(this);
    m_candidate->setObjectName(QStringLiteral("candidate"));
    m_candidate->setPlaceholderText(logText("código ou parte do nome"));
    m_candidate->setClearButtonEnabled(true);
    labelled("&Candidato:", m_candidate, 0, 0);
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("operatorName"));
    m_operator->setEditable(true);
    // The operator may type a name that is not listed. NoInsert keeps the typed text out of the
    // items, and runConsultation reads currentText.
    m_operator->setInsertPolicy(QComboBox::NoInsert);
    labelled("&Operador:", m_operator, 0, 2);
    m_from = new QDateEdit(QDate::currentDate().addDays(-30), this);
    m_from->setObjectName(QStringLiteral("from"));
    m_to = new QDateEdit(QDate::currentDate(), this);
    m_to->setObjectName(QStringLiteral("to"));
    for (QDateEdit* date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    labelled("&De:", m_from, 1, 0);
    labelled("&Até:", m_to, 1, 2);
    m_run = new QPushButton(logText("Co&nsultar"), this);
    m_run->setObjectName(QStringLiteral("run"));
    // Run is the default button, so Enter in the criteria starts a consultation. The other buttons
    // lose autoDefault below so that focusing them does not take Enter away.
    m_run->setDefault(true);
    criteria->addWidget(m_run, 0, 4, 2, 1);
    criteria->setColumnStretch(1, 1);
    criteria->setColumnStretch(3, 1);
    layout->addLayout(criteria);

    m_grid = new ui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("entriesGrid"));
    m_grid->setDataSource(m_source);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(false);  // Tab goes on to the buttons
    layout->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    bottom->addWidget(m_status, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_openCandidate = buttons->addButton(logText("A&brir candidato"), QDialogButtonBox::ActionRole);
    m_openCandidate->setObjectName(QStringLiteral("openCandidate"));
    m_openCandidate->setEnabled(false);  // until a row of a candidate is shown
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(logText("&Fechar"));
    for (QPushButton* b : {m_openCandidate, close})
        b->setAutoDefault(false);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    connect(m_run, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { runConsultation(); }); });
    connect(m_openCandidate, &QPushButton::clicked, this,
            [this] { ui::guarded(m_context.services, [this] { openSelectedCandidate(); }); });
    connect(m_grid, &ui::DBGrid::rowActivated, this,
            [this](int) { ui::guarded(m_context.services, [this] { openSelectedCandidate(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ChangeLogWindow::fillOperators()
{
    m_operator->addItem(logText("(todos)"), QString());
    std::unique_ptr<db::Query> names = m_context.dataModule.newQuery();
    // The list comes from the log itself, so only operators with logged changes appear; each name
    // is trimmed before it is used as both text and data.
    names->setSql(QStringLiteral("SELECT DISTINCT SOPERADOR FROM TLOGALTERACAO ORDER BY 1"));
    names->open();
    for (; !names->eof(); names->next()) {
        const QString name = names->field(0).asString().trimmed();
        m_operator->addItem(name, name);
    }
    names->close();
}

void ChangeLogWindow::runConsultation()
{
    // A reversed period is refused before the old result is closed, so the grid keeps what it
    // showed.
    if (m_from->date() > m_to->date()) {
        m_context.services.showMessage(logText("A data inicial é posterior à final."));
        m_from->setFocus();
        return;
    }
    m_entries.close();
    // The range is half-open: DE is midnight of the first day and ATE is midnight after the last.
    // For example, 01/03 to 31/03 gives >= 01/03 00:00 and < 01/04 00:00, so the whole last day
    // counts.
    QStringList where{QStringLiteral("L.DTMOMENTO >= :DE"), QStringLiteral("L.DTMOMENTO < :ATE")};
    const QString typedOperator = m_operator->currentText().trimmed();
    const bool anyOperator = m_operator->currentIndex() == 0 && typedOperator == m_operator->itemText(0);
    if (!anyOperator && !typedOperator.isEmpty())
        where << QStringLiteral("L.SOPERADOR = :OPERADOR");
    const QString candidate = m_candidate->text().trimmed();
    bool isCode = false;
    // Whole numbers such as "57" are taken as a candidate code. Any other non-empty text is
    // matched as part of the name, case- and accent-insensitively through the UNICODE_CI_AI
    // collation.
    const int code = candidate.toInt(&isCode);
    if (isCode)
        where << QStringLiteral("L.DWCANDIDATO = :CANDIDATO");
    else if (!candidate.isEmpty())
        where << QStringLiteral("L.DWCANDIDATO IN (SELECT DWCANDIDATO FROM TCANDIDATO WHERE SNOME COLLATE UNICODE_CI_AI CONTAINING :NOME)");
    // The LEFT JOIN keeps rows of deleted candidates with a null SNOME, which the CANDIDATO field
    // and openSelectedCandidate use to recognise them. DWLOG DESC puts the newest first.
    m_entries.setSelectSql(QStringLiteral("SELECT L.DTMOMENTO, L.SOPERADOR, L.SOPERACAO, L.STABELA, L.DWCANDIDATO, C.SNOME, L.SCHAVE\n"
                                          "FROM TLOGALTERACAO L LEFT JOIN TCANDIDATO C ON C.DWCANDIDATO = L.DWCANDIDATO\n"
                                          "WHERE ") + where.join(QStringLiteral(" AND "))
                           + QStringLiteral("\nORDER BY L.DWLOG DESC"));
    m_entries.paramByName(QStringLiteral("DE")).setValue(QDateTime(m_from->date(), QTime(0, 0)));
    m_entries.paramByName(QStringLiteral("ATE")).setValue(QDateTime(m_to->date().addDays(1), QTime(0, 0)));
    // Each parameter is set only when its condition was added above.
    if (where.contains(QStringLiteral("L.SOPERADOR = :OPERADOR")))
        m_entries.paramByName(QStringLiteral("OPERADOR")).setValue(typedOperator.toUpper());
    if (isCode)
        m_entries.paramByName(QStringLiteral("CANDIDATO")).setValue(code);
    else if (!candidate.isEmpty())
        m_entries.paramByName(QStringLiteral("NOME")).setValue(candidate);
    m_entries.open();
    // Fetches every row so that the status below counts all of them.
    m_entries.fetchAll();
    m_entries.fieldByName(QStringLiteral("DTMOMENTO")).setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!m_columnsSet) {
        // Once: widths the operator sets stay for the next consultations.
        m_columnsSet = true;
        m_grid->setColumns({{QStringLiteral("DTMOMENTO"), logText("Data e hora"), 21},
                            {QStringLiteral("SOPERADOR"), logText("Operador"), 12},
                            {QStringLiteral("OPERACAO"), logText("Operação"), 10},
                            {QStringLiteral("REGISTRO"), logText("Registro"), 22},
                            {QStringLiteral("DWCANDIDATO"), logText("Código"), 7},
                            {QStringLiteral("CANDIDATO"), logText("Candidato"), 30},
                            {QStringLiteral("SCHAVE"), logText("Chave"), 24}});
    }
    showStatus();
    m_grid->setFocus();
}

void ChangeLogWindow::openSelectedCandidate()
{
    // Nothing happens without an open result, a current row and an opener callback. Rows without a
    // candidate code are ignored silently.
    if (!m_entries.isActive() || m_entries.isEmpty() || !m_openers.openCandidate)
        return;
    const db::Field& candidate = m_entries.fieldByName(QStringLiteral("DWCANDIDATO"));
    if (candidate.isNull())
        return;
    // A code with a null SNOME means the join found no candidate, so the operator is told he was
    // deleted.
    if (m_entries.fieldByName(QStringLiteral("SNOME")).isNull()) {
        m_context.services.showMessage(logText("Este candidato foi excluído."));
        return;
    }
    m_openers.openCandidate(this, candidate.asInteger());
}

QString ChangeLogWindow::statusText() const { return m_status->text(); }

void ChangeLogWindow::showStatus()
{
    if (!m_entries.isActive()) {
        m_status->clear();
        m_openCandidate->setEnabled(false);
        return;
    }
    const int count = m_entries.recordCount();
    // The singular form is used only for one row: 1 gives "1 alteração" and 3 gives "3
    // alterações". The button needs an opener and a code on the current row; a deleted candidate's
    // row still enables it, and openSelectedCandidate then shows the message.
    m_status->setText(count == 1 ? logText("1 alteração") : logText("%1 alterações").arg(count));
    m_openCandidate->setEnabled(m_openers.openCandidate && !m_entries.isEmpty()
                                && !m_entries.fieldByName(QStringLiteral("DWCANDIDATO")).isNull());
}
