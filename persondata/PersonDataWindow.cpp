/*
 * Shows everything held about one candidate in a dialog and lets the operator record or clear his
 * consent date, export a copy of it all to a ZIP file, or erase it. The constructor builds the
 * widgets, then reload reads a fresh persondata::PersonData through persondata::collect and
 * fillTree redraws the heading, the tree and which controls are enabled. Export and erasure call
 * reload first so they act on what is in the database at that moment; saving a consent writes,
 * then reloads. m_consentEdited keeps an unsaved consent edit from being overwritten by a reload,
 * and m_erased and m_consentSaved tell the caller what this window changed.
 */
#include "persondata/PersonDataWindow.h"

#include "core/DataModule.h"
#include "persondata/PersonErasure.h"
#include "persondata/PersonExport.h"
#include "platform/db/Query.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Translates in the "persondata" context; n is passed on for texts with %n plural forms, and -1
// means the text has none.
QString tx(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("persondata", text, disambiguation, n);
}

// Null values show as an empty string and dates as day/month/year; any other value becomes its
// string with line breaks turned into spaces, so a record stays on one tree line.
QString shown(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return v.toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

/// A value in the program's language: the words that stand for codes are translated, the
/// person's own texts never.
QString shownValue(const persondata::Value& v) { return v.word ? tx(v.value.toString().toUtf8().constData()) : shown(v.value); }

// Joins the row's non-null values as "label: value" separated by "; ", so a row with a name and a
// null phone gives only the name part; a row of nulls gives an empty string.
QString rowText(const persondata::Row& row)
{
    QStringList parts;
    for (const persondata::Value& v : row)
        if (!v.value.isNull())
            parts.append(tx(v.label.toUtf8().constData()) + QStringLiteral(": ") + shownValue(v));
    return parts.join(QStringLiteral("; "));
}

// An invalid date, such as a contact or consent never recorded, shows as "-".
QString dateOrDash(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-"); }

} // namespace

// m_places is derived from the program directory here, before buildForm and reload need it.
PersonDataWindow::PersonDataWindow(AppContext context, int candidate, QWidget* parent)
    : QDialog(parent), m_context(context), m_candidate(candidate), m_places(persondata::Places::ofProgram(context.appDir))
{
    setObjectName(QStringLiteral("PersonDataWindow"));
    setWindowTitle(tx("Dados do titular"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildForm();
    resize(820, 560);
    // Runs after buildForm because fillTree writes into the widgets it creates.
    ui::guarded(m_context.services, [this] { reload(); });
}

PersonDataWindow::~PersonDataWindow() = default;

void PersonDataWindow::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_heading);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("places"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tx("Onde"), tx("O que")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setAlternatingRowColors(true);
    layout->addWidget(m_tree, 1);

    auto* consent = new QHBoxLayout;
    m_consentGiven = new QCheckBox(tx("&Consentimento dado em:"), this);
    m_consentGiven->setObjectName(QStringLiteral("consentGiven"));
    // Starts at today; fillTree replaces this with the saved consent date unless the operator has
    // edited it.
    m_consent = new QDateEdit(QDate::currentDate(), this);
    m_consent->setObjectName(QStringLiteral("consentDate"));
    m_consent->setCalendarPopup(true);
    m_consent->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_saveConsent = new QPushButton(tx("&Gravar consentimento"), this);
    m_saveConsent->setObjectName(QStringLiteral("saveConsent"));
    // Not auto-default, so pressing Enter while typing a date does not save the consent.
    m_saveConsent->setAutoDefault(false);
    consent->addWidget(m_consentGiven);
    consent->addWidget(m_consent);
    consent->addWidget(m_saveConsent);
    consent->addStretch(1);
    layout->addLayout(consent);
    // Any date change counts as an edit, including one made by code, which is why fillTree blocks
    // these signals while it sets the box and the date.
    connect(m_consent, &QDateEdit::dateChanged, this, [this] { m_consentEdited = true; });
    // The date can be edited only while the box is ticked; unticking also counts as an edit.
    connect(m_consentGiven, &QCheckBox::toggled, this, [this](bool given) {
        m_consentEdited = true;
        m_consent->setEnabled(given);
        // Ticked, the date is typed at once: its day is selected as a Tab would select it.
        if (given && m_consentGiven->hasFocus())
            m_consent->setFocus(Qt::TabFocusReason);
    });

    auto* buttons = new QDialogButtonBox(this);
    m_export = buttons->addButton(tx("&Exportar..."), QDialogButtonBox::ActionRole);
    m_export->setObjectName(QStringLiteral("export"));
    m_export->setToolTip(tx("Grava um arquivo ZIP com os dados (JSON e PDF) e cópias dos arquivos do titular"));
    m_erase = buttons->addButton(tx("E&xcluir dados..."), QDialogButtonBox::DestructiveRole);
    m_erase->setObjectName(QStringLiteral("erase"));
    m_erase->setToolTip(tx("Exclui todos os dados e arquivos do titular, depois de confirmar"));
    // Close rejects the dialog; only a completed erasure path calls accept.
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(tx("&Fechar"));
    for (QPushButton* b : {m_export, m_erase, close})
        b->setAutoDefault(false);
    layout->addWidget(buttons);

    // Each action runs through ui::guarded with the context's services, as the constructor's first
    // reload does.
    connect(m_export, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { exportData(); }); });
    connect(m_erase, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { eraseData(); }); });
    connect(m_saveConsent, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { saveConsent(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool PersonDataWindow::reload()
{
    // A new file index is built from m_places on every reload, so files added or removed on disk
    // since the last read are seen.
    persondata::FileIndex files(m_places);
    // m_person is empty when the candidate is no longer in the database; fillTree handles both
    // cases.
    m_person = persondata::collect(m_context.dataModule.connection, m_candidate, files);
    fillTree();
    return m_person.has_value();
}

void PersonDataWindow::fillTree()
{
    // Read again (after an export, a consent, a question answered No), the parts the operator
    // opened stay open.
    QStringList expanded;
    // Expanded sections are remembered by the key stored under Qt::UserRole, not by position, so
    // the choice survives sections being rebuilt.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->isExpanded())
            expanded << m_tree->topLevelItem(i)->data(0, Qt::UserRole).toString();
    // On the first fill the default expansion (personal data and files) is kept; on later fills
    // only the sections the operator had open are reopened.
    const bool firstFill = m_tree->topLevelItemCount() == 0;
    m_tree->clear();
    const bool readOnly = m_context.dataModule.isReadOnly();
    // The candidate is gone: the tree stays empty and every action and consent control is
    // disabled.
    if (!m_person) {
        m_heading->setText(tx("O candidato %1 não está mais no banco de dados.").arg(m_candidate));
        for (QWidget* w : {static_cast<QWidget*>(m_export), static_cast<QWidget*>(m_erase), static_cast<QWidget*>(m_saveConsent),
                           static_cast<QWidget*>(m_consentGiven), static_cast<QWidget*>(m_consent)})
            w->setEnabled(false);
        return;
    }
    const persondata::PersonData& p = *m_person;
    setWindowTitle(tx("Dados do titular") + QStringLiteral(" - ") + p.name);
    // The name is HTML-escaped because the heading holds markup; a name containing "<" would
    // otherwise be read as a tag.
    QString heading = tx("<b>%1</b> (candidato %2). Último contato: %3. Consentimento: %4.")
                          .arg(p.name.toHtmlEscaped())
                          .arg(p.candidate)
                          .arg(dateOrDash(p.lastContact), dateOrDash(p.consent));
    // No consent recorded by the operator but a web receipt date exists: a note explains that the
    // consent date shown is the day the CV came by web.
    if (!p.consentGiven.isValid() && p.webReceipt.isValid())
        heading += QLatin1Char(' ') + tx("(o dia em que o CV veio pela web, até o operador registrar outro)");
    if (p.anonymised)
        heading += QStringLiteral("<br>") + tx("Dados já excluídos: o registro fica só pelos processos seletivos, sem nada que o identifique.");
    m_heading->setText(heading);

    for (const persondata::Section& s : p.sections) {
        // The second column counts the section's rows through the %n plural form.
        auto* top = new QTreeWidgetItem(m_tree, {tx(s.title.toUtf8().constData()), tx("%n registro(s)", nullptr, int(s.rows.size()))});
        top->setData(0, Qt::UserRole, s.key);
        // The personal-data section shows only its first row, one child per non-null field, and
        // opens expanded; every other section gets one child per row.
        if (s.key == QLatin1String("dados_pessoais") && !s.rows.isEmpty()) {
            for (const persondata::Value& v : s.rows.first())
                if (!v.value.isNull())
                    new QTreeWidgetItem(top, {tx(v.label.toUtf8().constData()), shownValue(v)});
            top->setExpanded(true);
            continue;
        }
        for (const persondata::Row& r : s.rows) {
            auto* item = new QTreeWidgetItem(top, {QString(), rowText(r)});
            item->setToolTip(1, item->text(1));  // a long record is read whole here
        }
    }
    auto* files = new QTreeWidgetItem(m_tree, {tx("Arquivos"), tx("%n arquivo(s)", nullptr, int(p.files.size()))});
    files->setData(0, Qt::UserRole, QStringLiteral("arquivos"));
    for (const persondata::PersonFile& f : p.files) {
        // The notes add up, so a missing file that is kept and shared with two others shows all
        // three notes after its path.
        QString state = f.exists ? QString() : tx(" (não encontrado)");
        if (!f.keptBecause.isEmpty())
            state += tx(" (fica: %1)").arg(f.keptBecause);
        if (f.otherCandidates > 0)
            state += tx(" (com mais %n candidato(s))", nullptr, f.otherCandidates);
        auto* item = new QTreeWidgetItem(files, {tx(persondata::fileKindName(f.kind).toUtf8().constData()), QDir::toNativeSeparators(f.path) + state});
        item->setToolTip(1, item->text(1));
    }
    files->setExpanded(true);
    auto* logs = new QTreeWidgetItem(m_tree, {tx("Registros de importação"), tx("%n registro(s)", nullptr, int(p.importLogBlocks.size()))});
    logs->setData(0, Qt::UserRole, QStringLiteral("importacao"));
    for (const persondata::LogBlock& b : p.importLogBlocks) {
        // Each log block shows its file's name and its first line (empty for a block with no
        // lines); the tooltip holds the whole block.
        auto* item = new QTreeWidgetItem(logs, {QFileInfo(b.file).fileName(), b.lines.value(0)});
        item->setToolTip(1, b.lines.join(QLatin1Char('\n')));
    }
    // Sections the operator had closed, including the ones expanded by default above, are closed
    // again here.
    if (!firstFill)
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            m_tree->topLevelItem(i)->setExpanded(expanded.contains(m_tree->topLevelItem(i)->data(0, Qt::UserRole).toString()));

    // The box is the operator's own record of a consent; the web receipt only stands in for it.
    // A date typed and not yet saved stays as typed when the data is read again.
    if (!m_consentEdited) {
        // The blockers keep these programmatic changes from reaching the lambdas in buildForm and
        // setting m_consentEdited.
        const QSignalBlocker quietBox(m_consentGiven);
        const QSignalBlocker quietDate(m_consent);
        m_consentGiven->setChecked(p.consentGiven.isValid());
        // With no saved consent the box is unticked and the disabled date shows today, ready for
        // when it is ticked.
        m_consent->setDate(p.consentGiven.isValid() ? p.consentGiven : QDate::currentDate());
        m_consent->setEnabled(p.consentGiven.isValid());
    }
    // Export stays available even in read-only mode or for an anonymised record; erasure and
    // consent need write access and data not yet erased.
    m_export->setEnabled(true);
    m_erase->setEnabled(!readOnly && !p.anonymised);
    for (QWidget* w : {static_cast<QWidget*>(m_saveConsent), static_cast<QWidget*>(m_consentGiven)})
        w->setEnabled(!readOnly && !p.anonymised);
}

void PersonDataWindow::exportData()
{
    if (!m_person)
        return;
    // The suggested file is titular-<candidate>.zip in the home directory.
    const QString suggested = QDir::home().filePath(QStringLiteral("titular-%1.zip").arg(m_person->candidate));
    QString path = m_context.services.chooseSaveFile(this, tx("Exportar dados do titular"), suggested, tx("Arquivo ZIP (*.zip)"));
    if (path.isEmpty())
        return;
    // The extension test ignores case: "dados.ZIP" is kept as it is and "dados" becomes
    // "dados.zip".
    if (!path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        path += QStringLiteral(".zip");
    reload();  // what is exported is what is there now
    // The candidate may have been removed since the window opened; fillTree has then already
    // disabled the controls and nothing is written.
    if (!m_person)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const persondata::ExportResult result = persondata::exportPerson(*m_person, path, m_context.services.now());
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        m_context.services.showError(tx("Os dados não foram exportados: %1").arg(result.error));
        return;
    }
    QString text = tx("Dados do titular gravados em %1.").arg(QDir::toNativeSeparators(path));
    // Files the record names but that were not found are listed one per line after the success
    // message.
    if (!result.missingFiles.isEmpty())
        text += QStringLiteral("\n\n") + tx("Arquivos indicados no cadastro, mas não encontrados:") + QStringLiteral("\n") +
                result.missingFiles.join(QLatin1Char('\n'));
    m_context.services.showMessage(text);
}

// Static and reads only the given PersonData, so the confirmation text can be built without a
// window.
QString PersonDataWindow::erasureSummary(const persondata::PersonData& p)
{
    QStringList lines;
    // With any selection-process entries the record is anonymised under
    // persondata::anonymousName() rather than deleted, matching the choice
    // PersonErasure::eraseBatch makes from selectionEntries.
    if (p.selectionEntries > 0)
        lines << tx("O candidato está em %n processo(s) seletivo(s): esses registros ficam, e o cadastro dele também, com o nome "
                    "trocado por \"%1\" e só o código, a data de cadastro e a forma de recebimento; todos os outros dados pessoais "
                    "são apagados.", nullptr, p.selectionEntries)
                     .arg(persondata::anonymousName());
    else
        lines << tx("O cadastro do candidato será excluído.");
    QStringList records;
    // Counts only the records that are actually deleted, so personal data, selection entries, the
    // change log and empty sections are left out; each appears as "title: count".
    for (const persondata::Section& s : p.sections)
        if (s.key != QLatin1String("dados_pessoais") && s.key != QLatin1String("processo_seletivo") &&
            s.key != QLatin1String("registro_alteracoes") && !s.rows.isEmpty())
            records << QStringLiteral("%1: %2").arg(tx(s.title.toUtf8().constData())).arg(s.rows.size());
    if (!records.isEmpty())
        lines << tx("Registros excluídos: %1.").arg(records.join(QStringLiteral(", ")));
    QStringList removed, kept;
    // Files with a keptBecause reason go to the kept list with " - reason" appended; all others go
    // to the removed list.
    for (const persondata::PersonFile& f : p.files) {
        QString line = persondata::fileKindName(f.kind) + QStringLiteral(": ") + QDir::toNativeSeparators(f.path);
        if (f.otherCandidates > 0)
            line += tx(" (também de mais %n candidato(s))", nullptr, f.otherCandidates);
        (f.keptBecause.isEmpty() ? removed : kept) << (f.keptBecause.isEmpty() ? line : line + QStringLiteral(" - ") + f.keptBecause);
    }
    if (!removed.isEmpty())
        lines << tx("Arquivos apagados:") + QStringLiteral("\n  ") + removed.join(QStringLiteral("\n  "));
    if (!kept.isEmpty())
        lines << tx("Arquivos que ficam:") + QStringLiteral("\n  ") + kept.join(QStringLiteral("\n  "));
    if (!p.importLogBlocks.isEmpty())
        lines << tx("Trechos dos registros de importação que o citam: %1.").arg(p.importLogBlocks.size());
    // This closing warning is always added, whatever else the summary holds.
    lines << tx("Fica só um registro da exclusão (data, operador e código do candidato). Isto não pode ser desfeito.");
    return lines.join(QStringLiteral("\n\n"));
}

void PersonDataWindow::eraseData()
{
    // Reloads first so the question and the erasure use current data; stops if he is gone or
    // already anonymised.
    if (!reload() || m_person->anonymised)
        return;
    const QString question = tx("Excluir todos os dados de %1?").arg(m_person->name) + QStringLiteral("\n\n") + erasureSummary(*m_person);
    // Only an explicit Yes goes on; No is the default answer.
    if (m_context.services.ask(question, ui::Buttons::YesNoNoDefault) != ui::Answer::Yes)
        return;
    persondata::PersonErasure erasure(m_context.dataModule.connection, m_places);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<persondata::ErasureOutcome> outcomes;
    // The catch only restores the cursor; the exception still goes on to the caller.
    try {
        outcomes = erasure.erase({m_candidate}, persondata::ErasureReason::Request);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // erase returns no outcome when it cannot lock the candidate's row or finds him gone or
    // already anonymised, so m_erased stays false then.
    m_erased = !outcomes.empty();
    QString text = outcomes.empty() ? tx("Nada foi excluído: o candidato não está mais no banco de dados.")
                   : outcomes.front().anonymised ? tx("Os dados do titular foram excluídos; os processos seletivos ficam anonimizados.")
                                                 : tx("Os dados do titular foram excluídos.");
    if (!outcomes.empty() && !outcomes.front().filesLeft.isEmpty())
        text += QStringLiteral("\n\n") + tx("Estes arquivos não puderam ser apagados; apague-os à mão:") + QStringLiteral("\n") +
                outcomes.front().filesLeft.join(QLatin1Char('\n'));
    // Files that could not be deleted turn the report into a warning that lists them.
    if (!outcomes.empty() && !outcomes.front().filesLeft.isEmpty())
        m_context.services.showWarning(text);
    else
        m_context.services.showMessage(text);
    // The dialog is accepted even when nothing was erased.
    accept();
}

void PersonDataWindow::saveConsent()
{
    if (!m_person)
        return;
    db::Connection& connection = m_context.dataModule.connection;
    // The statement runs inside the transaction that inOwnTransaction hands to the lambda.
    persondata::inOwnTransaction(connection, [&](db::Transaction& writing) {
        db::Query q(&connection, &writing);
        // "update or insert ... matching" keeps one consent row per candidate; an unticked box
        // stores a null date instead of deleting the row.
        q.setSql(QStringLiteral("update or insert into TCONSENTIMENTO (DWCANDIDATO, DTCONSENTIMENTO) values (:k, :d) matching (DWCANDIDATO)"));
        q.paramByName(QStringLiteral("k")).setAsInteger(m_candidate);
        if (m_consentGiven->isChecked())
            q.paramByName(QStringLiteral("d")).setAsDate(m_consent->date());
        else
            q.paramByName(QStringLiteral("d")).setValue(QVariant());
        q.execSql();
    });
    // Marks the window as changed and clears the edit flag, so the reload below sets the box and
    // date from what was just saved.
    m_consentSaved = true;
    m_consentEdited = false;
    reload();
}
