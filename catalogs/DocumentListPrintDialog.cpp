/*
 * Lets the user pick one document list and preview its report. On first show the lists are loaded
 * into m_pairs as (code, description) pairs. The combo shows the descriptions in the same order,
 * so a combo index is also an index into m_pairs. Printing turns the chosen code into the report's
 * list key. Button actions run their handlers through ui::guarded.
 */
#include "catalogs/DocumentListPrintDialog.h"

#include "catalogs/CatalogReport.h"
#include "core/DataModule.h"
#include "platform/db/Query.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

DocumentListPrintDialog::DocumentListPrintDialog(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), m_context(context)
{
    setObjectName(QStringLiteral("TFrmAP001_009"));
    setWindowTitle(QStringLiteral("Relatório Lista de Documentos"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Lista de Documentos"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_listCombo = new QComboBox(this);
    m_listCombo->setObjectName(QStringLiteral("CbListaDoc"));
    m_listCombo->setProperty(i18n::kItemsAreDataProperty, true);  // the agency's document lists
    layout->addWidget(label);
    layout->addWidget(m_listCombo);
    layout->addStretch(1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    auto add = [&](const char* name, const QString& caption, std::function<void()> handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { ui::guarded(m_context.services, handler); });
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    };
    add("ActImprimir", QStringLiteral("Imprimir"), [this] { printListing(); });
    add("actSair", QStringLiteral("&Sair"), [this] { closeDialog(); });
    layout->addLayout(bar);
    resize(380, 140);
    // The translator is created last, after every named child widget and action already exists.
    new i18n::Translator(this, m_context.languages);
}

void DocumentListPrintDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_shown limits the load to the first show. m_pairs is only ever appended to, so a second
    // load would duplicate every list.
    if (!m_shown) {
        m_shown = true;
        ui::guarded(m_context.services, [this] { loadDocumentLists(); });
    }
}

void DocumentListPrintDialog::loadDocumentLists()
{
    auto q = m_context.dataModule.newQuery();
    q->setSql(QStringLiteral("select * from TLISTADOC"));
    // Codes are kept as text here and converted to a number only in chosenKey.
    for (q->open(); !q->eof(); q->next())
        m_pairs << qMakePair(q->fieldByName(QStringLiteral("WLISTADOC")).asString(), q->fieldByName(QStringLiteral("SDESCRLISTADOC")).asString());
    q->close();
    m_listCombo->clear();
    for (const auto& p : std::as_const(m_pairs))
        m_listCombo->addItem(p.second);
    // With no lists, index -1 makes chosenKey return nullopt.
    m_listCombo->setCurrentIndex(m_pairs.isEmpty() ? -1 : 0);
}

std::optional<qint16> DocumentListPrintDialog::chosenKey() const
{
    const int i = m_listCombo->currentIndex();
    // This rejects no selection as well as an index past the pairs; with 2 pairs, index 2 gives
    // nullopt.
    if (i < 0 || i >= m_pairs.size())
        return std::nullopt;
    return qint16(m_pairs[i].first.toInt());
}

void DocumentListPrintDialog::printListing()
{
    const auto key = chosenKey();
    if (!key)
        return;  // no document list exists: nothing to print
    // The report lives on the stack, so preview must finish using it before this method returns.
    DocumentListReport report(m_context);
    report.setListKey(*key);
    report.preview(this, m_context.services);
}
