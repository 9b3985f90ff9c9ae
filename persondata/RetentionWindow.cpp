/*
 * A dialog that lists the candidates past a chosen retention period and erases them all on
 * request. runConsultation turns the months in the spin box into a limit date, fills the
 * candidates dataset with pastRetentionSql and refreshes the status line. Moving through the rows
 * restarts a short timer whose timeout fills the preview with what erasure would remove. eraseAll
 * reads the codes again for the last consultation's limit, asks for confirmation, runs
 * PersonErasure batch by batch under a cancellable progress dialog, and then consults again.
 */
#include "persondata/RetentionWindow.h"

#include "core/DataModule.h"
#include "persondata/PersonData.h"
#include "persondata/PersonDataWindow.h"
#include "persondata/PersonErasure.h"
#include "persondata/Retention.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Translates in the persondata context; n selects a plural form where the text has one.
QString tx(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("persondata", text, disambiguation, n);
}

} // namespace

RetentionWindow::RetentionWindow(AppContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_source(new ui::DataSource(&m_candidates, this))
{
    setObjectName(QStringLiteral("RetentionWindow"));
    setWindowTitle(tx("CVs além do prazo de guarda"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_candidates.setObjectName(QStringLiteral("candidates"));
    m_candidates.setConnection(&m_context.dataModule.connection);
    m_candidates.setTransaction(&m_context.dataModule.transaction);
    // Each row change updates the buttons and status and restarts the preview timer, so quick
    // scrolling reads the person's data only once, 150 ms after the last move. The timer is
    // created in buildForm, which runs before the dataset is first opened.
    m_candidates.afterScroll = [this](db::DataSet&) {
        showStatus();
        m_previewTimer->start();
    };
    buildForm();
    resize(980, 600);
}

// The dataset is closed explicitly as the window goes.
RetentionWindow::~RetentionWindow() { m_candidates.close(); }

void RetentionWindow::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* criteria = new QHBoxLayout;
    auto* monthsLabel = new QLabel(tx("&Prazo de guarda, em meses após o último contato:"), this);
    m_months = new QSpinBox(this);
    m_months->setObjectName(QStringLiteral("months"));
    // The range is 1 to 600 months. The starting value is the saved setting, which retentionMonths
    // keeps at 1 or more.
    m_months->setRange(1, 600);
    m_months->setValue(persondata::retentionMonths(m_context.appDir));
    monthsLabel->setBuddy(m_months);
    m_limitLabel = new QLabel(this);
    m_limitLabel->setObjectName(QStringLiteral("limit"));
    m_saveMonths = new QPushButton(tx("Gravar como pa&drão"), this);
    m_saveMonths->setObjectName(QStringLiteral("saveMonths"));
    m_saveMonths->setToolTip(tx("Torna este prazo o da agência (AP001.INI), o que korvane-person retention também usa"));
    m_saveMonths->setAutoDefault(false);
    m_saveMonths->setEnabled(false);
    m_run = new QPushButton(tx("Co&nsultar"), this);
    m_run->setObjectName(QStringLiteral("run"));
    m_run->setDefault(true);
    criteria->addWidget(monthsLabel);
    criteria->addWidget(m_months);
    criteria->addWidget(m_saveMonths);
    criteria->addWidget(m_limitLabel, 1);
    criteria->addWidget(m_run);
    // Another period is looked at, not kept: the setting changes only by its button.
    connect(m_months, &QSpinBox::valueChanged, this,
            [this](int months) {
                // The INI is read again on each change, so the button is enabled only while the
                // value differs from what is saved now, and never on a read-only connection.
                m_saveMonths->setEnabled(!m_context.dataModule.isReadOnly() && months != persondata::retentionMonths(m_context.appDir));
            });
    layout->addLayout(criteria);

    auto* split = new QSplitter(Qt::Horizontal, this);
    m_grid = new ui::DBGrid(split);
    m_grid->setObjectName(QStringLiteral("candidatesGrid"));
    m_grid->setDataSource(m_source);
    // Rows are read-only and picked one at a time; the current row is the candidate that the
    // preview and Dados do titular use.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(false);
    m_preview = new QLabel(split);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setWordWrap(true);
    m_preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setMargin(6);
    split->addWidget(m_grid);
    split->addWidget(m_preview);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({580, 360});
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    bottom->addWidget(m_status, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_personData = buttons->addButton(tx("Dados do &titular..."), QDialogButtonBox::ActionRole);
    m_personData->setObjectName(QStringLiteral("personData"));
    m_eraseAll = buttons->addButton(tx("E&xcluir todos..."), QDialogButtonBox::DestructiveRole);
    m_eraseAll->setObjectName(QStringLiteral("eraseAll"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(tx("&Fechar"));
    for (QPushButton* b : {m_personData, m_eraseAll, close})
        b->setAutoDefault(false);
    // Both buttons stay off until a consultation returns rows; after that, showStatus decides.
    m_personData->setEnabled(false);
    m_eraseAll->setEnabled(false);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // The preview reads the person's data: once the operator stops on a row.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    // Fires 150 ms after the last row change, since each change restarts it.
    m_previewTimer->setInterval(150);
    connect(m_previewTimer, &QTimer::timeout, this, [this] { ui::guarded(m_context.services, [this] { showPreview(); }); });
    connect(m_run, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { runConsultation(); }); });
    connect(m_saveMonths, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { saveMonthsAsSetting(); }); });
    connect(m_personData, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { openPersonData(); }); });
    connect(m_grid, &ui::DBGrid::rowActivated, this, [this](int) { ui::guarded(m_context.services, [this] { openPersonData(); }); });
    connect(m_eraseAll, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { eraseAll(); }); });
    // Close rejects the dialog and erases nothing.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void RetentionWindow::saveMonthsAsSetting()
{
    // The value is written only on this click. On an exception the error is shown and the button
    // stays enabled for another try.
    try {
        ini::IniFile ini(m_context.appDir + QStringLiteral("AP001.INI"));
        ini.writeInteger(QStringLiteral("Privacidade"), QStringLiteral("RetencaoMeses"), m_months->value());
    } catch (const std::exception& e) {
        m_context.services.showError(tx("O prazo não foi gravado: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    m_saveMonths->setEnabled(false);
    m_context.services.showMessage(tx("O prazo de guarda da agência agora é de %1 meses.").arg(m_months->value()));
}

void RetentionWindow::runConsultation()
{
    // The limit is today minus the months. QDate::addMonths keeps the day of the month when the
    // target month has it and otherwise takes that month's last day, so six months back from a
    // 31st that lands in a 30-day month gives the 30th.
    m_limit = persondata::retentionLimit(m_context.services.now().date(), m_months->value());
    m_limitLabel->setText(tx("sem contato desde antes de %1").arg(m_limit.toString(QStringLiteral("dd/MM/yyyy"))));
    // The dataset is closed before its SQL changes, so the new limit is bound when it opens again.
    m_candidates.close();
    m_candidates.setSelectSql(persondata::pastRetentionSql());
    m_candidates.paramByName(QStringLiteral("limite")).setValue(m_limit);
    m_candidates.open();
    // Fetching every row makes recordCount the full count shown in the status line.
    m_candidates.fetchAll();
    // The columns are set only on the first open, since the field list is the same for every
    // consultation.
    if (!m_columnsSet) {
        m_columnsSet = true;
        m_grid->setColumns({{QStringLiteral("DWCANDIDATO"), tx("Código"), 8},
                            {QStringLiteral("SNOME"), tx("Nome"), 32},
                            {QStringLiteral("DTDATACADASTRO"), tx("Cadastro"), 11},
                            {QStringLiteral("DTCONSENTIMENTO"), tx("Consentimento"), 11},
                            {QStringLiteral("DTULTIMOCONTATO"), tx("Último contato"), 11},
                            {QStringLiteral("NPROCESSOS"), tx("Processos seletivos"), 8}});
    }
    showStatus();
    m_previewTimer->start();
    m_grid->setFocus();
}

void RetentionWindow::showStatus()
{
    // Erasing needs rows and a writable connection; viewing a person's data needs only rows.
    const bool rows = m_candidates.isActive() && !m_candidates.isEmpty();
    m_personData->setEnabled(rows);
    m_eraseAll->setEnabled(rows && !m_context.dataModule.isReadOnly());
    if (!m_candidates.isActive()) {
        m_status->clear();
        return;
    }
    const int count = m_candidates.recordCount();
    // Exactly one row gets the singular text; any other count, 0 included, gets the plural.
    m_status->setText(count == 1 ? tx("1 CV além do prazo") : tx("%1 CVs além do prazo").arg(count));
}

void RetentionWindow::showPreview()
{
    // Before any consultation the preview is blank; after one with no rows it says there are none.
    if (!m_candidates.isActive() || m_candidates.isEmpty()) {
        m_preview->setText(m_candidates.isActive() ? tx("Nenhum CV além do prazo de guarda.") : QString());
        return;
    }
    const int candidate = m_candidates.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
    // A file index is built from the program's places on every preview. When collect gives no
    // data, the preview is left blank.
    persondata::FileIndex files(persondata::Places::ofProgram(m_context.appDir));
    const std::optional<persondata::PersonData> person = persondata::collect(m_context.dataModule.connection, candidate, files);
    m_preview->setText(person ? tx("Se excluído, %1 (candidato %2):").arg(person->name).arg(candidate) + QStringLiteral("\n\n") +
                                    PersonDataWindow::erasureSummary(*person)
                              : QString());
}

void RetentionWindow::openPersonData()
{
    if (!m_candidates.isActive() || m_candidates.isEmpty())
        return;
    // Opens the current row's candidate; the dialog runs modally through the services.
    PersonDataWindow window(m_context, m_candidates.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), this);
    m_context.services.runModal(window);
    // The consultation is run again only when that window reports a change, so the list reflects
    // what was done there.
    if (window.changed())
        runConsultation();
}

void RetentionWindow::eraseAll()
{
    DataModule& dm = m_context.dataModule;
    std::vector<int> keys;
    int anonymised = 0;
    // The codes are read again, in a transaction of their own, for the limit of the last
    // consultation rather than taken from the grid. anonymised receives how many of them have
    // selection entries.
    persondata::inOwnTransaction(dm.connection, [&](db::Transaction& reading) {
        keys = persondata::candidatesPastRetention(dm.connection, reading, m_limit, &anonymised);
    });
    // When nothing is past the limit any more, the list is refreshed instead of asking.
    if (keys.empty()) {
        runConsultation();
        return;
    }
    const int total = int(keys.size());
    const QString question =
        tx("Excluir os dados de %1 candidato(s) sem contato desde antes de %2?").arg(total).arg(m_limit.toString(QStringLiteral("dd/MM/yyyy"))) +
        QStringLiteral("\n\n") +
        tx("%1 cadastro(s) serão excluídos com sua escolaridade, experiência, funções, avaliações, informações adicionais e "
           "arquivos; %2 ficam anonimizados, por estarem em processos seletivos.")
            .arg(total - anonymised)
            .arg(anonymised) +
        QStringLiteral("\n\n") + tx("Fica só um registro de cada exclusão (data, operador e código). Isto não pode ser desfeito.");
    // The question defaults to No, and any answer other than Yes leaves everything as it was.
    if (m_context.services.ask(question, ui::Buttons::YesNoNoDefault) != ui::Answer::Yes)
        return;

    // The grid's dataset is closed before any row is erased.
    m_candidates.close();
    QProgressDialog progress(tx("Excluindo os dados dos titulares..."), tx("&Parar"), 0, total, this);
    progress.setObjectName(QStringLiteral("erasureProgress"));
    progress.setWindowModality(Qt::WindowModal);
    // A minimum duration of 0 shows the dialog at once.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    persondata::PersonErasure erasure(dm.connection, persondata::Places::ofProgram(m_context.appDir));
    erasure.setRetentionLimit(m_limit);
    std::vector<persondata::ErasureOutcome> outcomes;
    m_lastErased = 0;
    try {
        // Called after each committed batch. processEvents lets a click on Parar register, and
        // returning false makes erase stop before the next batch.
        outcomes = erasure.erase(keys, persondata::ErasureReason::Retention, [&progress, this](int done, int) {
            m_lastErased = done;
            progress.setValue(done);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (...) {
        progress.close();
        runConsultation();
        throw;
    }
    const bool stopped = progress.wasCanceled();
    progress.close();
    // The count reported is the number of outcomes erase returned.
    m_lastErased = int(outcomes.size());
    QStringList left;
    for (const persondata::ErasureOutcome& o : outcomes)
        left += o.filesLeft;
    // A file listed for several candidates is named only once, and at most 30 files are shown.
    left.removeDuplicates();
    QString text = stopped ? tx("Parado: %1 de %2 candidato(s) excluídos; os demais ficam como estavam.").arg(m_lastErased).arg(total)
                                        : tx("%1 candidato(s) excluídos.").arg(m_lastErased);
    if (!left.isEmpty())
        text += QStringLiteral("\n\n") + tx("Estes arquivos não puderam ser apagados; apague-os à mão:") + QStringLiteral("\n") +
                left.mid(0, 30).join(QLatin1Char('\n'));
    // The list is refreshed before the message, so it already shows the database after the
    // erasure.
    runConsultation();
    // A plain message when every file was removed, a warning when some must be removed by hand.
    if (left.isEmpty())
        m_context.services.showMessage(text);
    else
        m_context.services.showWarning(text);
}

// The status line's current text, such as "3 CVs além do prazo", or empty before any consultation.
QString RetentionWindow::statusText() const { return m_status->text(); }
