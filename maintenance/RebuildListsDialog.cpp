/*
 * Refills seven code/description list tables from the distinct texts stored in the candidate and
 * vacancy tables. rebuildLists calls rebuild once per list, which empties the list, inserts each
 * distinct value numbered 1, 2, 3 and so on, and then raises the list's counter in TCONTREG so
 * that numbers in use are not issued again. A failure in any step adds a line to the summary list
 * widget and the work goes on, and summary() returns those lines. The delete and inserts run on
 * the data module's shared transaction, which is not committed here; only the counter update
 * commits its own transaction.
 */
#include "maintenance/RebuildListsDialog.h"
#include "maintenance/ReadOnlyControls.h"

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GuardedApplication.h"

#include "ui_RebuildListsDialog.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// A DbError gives its own message; any other exception gives what() decoded as UTF-8.
QString messageOf(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

} // namespace

RebuildListsDialog::RebuildListsDialog(AppContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::RebuildListsDialog>())
{
    m_ui->setupUi(this);
    m_summary = m_ui->summaryList;
    // Only the rebuild runs inside ui::guarded; the close button simply closes.
    connect(m_ui->rebuildButton, &QPushButton::clicked, this, [this] { ui::guarded(m_context.services, [this] { rebuildLists(); }); });
    connect(m_ui->closeButton, &QPushButton::clicked, this, [this] { closeDialog(); });
    new i18n::Translator(this, m_context.languages);
    // A read-only operator cannot start the rebuild.
    keepWritingOff(m_context, this, {m_ui->rebuildButton});
}

RebuildListsDialog::~RebuildListsDialog() = default;

QStringList RebuildListsDialog::summary() const
{
    QStringList lines;
    for (int i = 0; i < m_summary->count(); ++i)
        lines << m_summary->item(i)->text();
    return lines;
}

void RebuildListsDialog::rebuildLists()
{
    // Each call stands on its own: an error in one list is reported and the next list is still
    // rebuilt.
    rebuild(QStringLiteral("TCANDIDATO"), QStringLiteral("SAREAPRETEND"), QStringLiteral("TAREAPRETEND"));
    rebuild(QStringLiteral("TCANDIDATO"), QStringLiteral("SBAIRRO"), QStringLiteral("TBAIRRO"));
    rebuild(QStringLiteral("TCANDIDATO"), QStringLiteral("SINDICADOPOR"), QStringLiteral("TINDICADOPOR"));
    rebuild(QStringLiteral("TVAGA"), QStringLiteral("SSITUACAO"), QStringLiteral("TSTATUS"));
    rebuild(QStringLiteral("TVAGA"), QStringLiteral("STIPOVAGA"), QStringLiteral("TTPVAGA"));
    rebuild(QStringLiteral("TVAGA"), QStringLiteral("SFORMAANUNCIO"), QStringLiteral("TTPANUNCIO"));
    rebuild(QStringLiteral("TVAGA"), QStringLiteral("SSEGMENTO"), QStringLiteral("TSEGMENTO"));
}

void RebuildListsDialog::rebuild(const QString& source, const QString& column, const QString& list)
{
    db::Query qConsulta(&m_context.dataModule.connection, &m_context.dataModule.transaction);
    db::Query qInsert(&m_context.dataModule.connection, &m_context.dataModule.transaction);
    // A failed delete is reported, and the list is still refilled.
    try {
        qConsulta.setSql(QStringLiteral("Delete from ") + list);
        qConsulta.execSql();
    } catch (const std::exception& e) {
        m_summary->addItem(m_context.languages.constant(QStringLiteral("ERREXCLUREG")) + QStringLiteral(" : ") + list + QStringLiteral(" : ") + messageOf(e));
    }
    // n counts every value read, including those whose insert fails, because it is incremented
    // before the insert: with three values and the second failing, the codes are 1 and 3 and n is
    // 3.
    int n = 0;
    try {
        qConsulta.close();
        qConsulta.setSql(QStringLiteral("Select distinct ") + column + QStringLiteral(" from ") + source + QStringLiteral(" order by ") + column);
        qConsulta.open();
        // When the select returns no row, or its first value is null, nothing is inserted and n
        // stays 0, so the counter is left alone.
        if (!qConsulta.eof() && !qConsulta.field(0).isNull()) {
            qInsert.setSql(QStringLiteral("Insert INTO ") + list + QStringLiteral(" values (:codigo, :descricao)"));
            for (; !qConsulta.eof(); qConsulta.next()) {
                ++n;
                try {
                    qInsert.paramByName(QStringLiteral("codigo")).setAsInteger(n);
                    qInsert.paramByName(QStringLiteral("descricao")).setAsString(qConsulta.field(0).asString());
                    // The statement is prepared again on each pass, after both parameters are set.
                    qInsert.prepare();
                    qInsert.execSql();
                } catch (const std::exception& e) {
                    m_summary->addItem(m_context.languages.constant(QStringLiteral("ERRADICIREG")) + QStringLiteral(" : ") + list + QStringLiteral(" : ") + messageOf(e));
                }
            }
        }
    } catch (const std::exception& e) {
        // Reached when the select itself fails, or when an error arises that the per-row handler
        // does not catch.
        m_summary->addItem(m_context.languages.constant(QStringLiteral("ERRSELECREG")) + QStringLiteral(" : ") + source + QStringLiteral(" : ") + messageOf(e));
    }
    qConsulta.close();
    // The success line is added even after errors, following any error lines for the same list.
    m_summary->addItem(m_context.languages.constant(QStringLiteral("MSGADICSUCE")) + QStringLiteral(" : ") + list);
    keepCounterAbove(list, n);
}

// The update only raises the counter, treating null as 0: with the counter at 3 and highest 7 it
// becomes 7, while a counter already at 10 is left at 10. For TBAIRRO the column is WPROX_TBAIRRO.
// It runs in a transaction of its own and is committed at once.
void RebuildListsDialog::keepCounterAbove(const QString& list, int highest)
{
    // The codes 1..n are in use now: the list's counter must not hand any of them out again.
    if (highest <= 0)
        return;
    try {
        db::Transaction own(&m_context.dataModule.connection);
        db::Query q(&m_context.dataModule.connection, &own);
        q.setSql(QStringLiteral("UPDATE TCONTREG SET WPROX_%1 = :n WHERE COALESCE(WPROX_%1, 0) < :n").arg(list));
        q.paramByName(QStringLiteral("n")).setAsInteger(highest);
        q.execSql();
        own.commit();
    } catch (const std::exception& e) {
        // A counter failure is reported with the list name and the message, without a translated
        // prefix.
        m_summary->addItem(list + QStringLiteral(" : ") + messageOf(e));
    }
}

void RebuildListsDialog::closeDialog() { close(); }
