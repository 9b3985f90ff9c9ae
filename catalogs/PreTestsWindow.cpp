/*
 * The catalog window of TPRETESTE has no memos but adds an Arquivo row below Descrição, since the
 * row is added after the base constructor builds the form. The row holds an edit bound to
 * SPATHARQUIVO and a button whose action opens a file chooser. A chosen path is written into the
 * record's field, and the bound edit then shows it.
 */
#include "catalogs/PreTestsWindow.h"

#include "core/Localization.h"
#include "maintenance/CatalogSearchDialogs.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Services.h"

#include <QAction>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace {
CatalogDefinition definition()
{
    return {"TFrmAP001_003", "Cadastro de Pré-Testes", "TPRETESTE", "WPRETESTE", "Código", "SDESCRPRETESE",
        {},
        "CadastroDePreteste",
        [](AppContext c) -> std::unique_ptr<SearchDialog> { return std::make_unique<PreTestSearchDialog>(c); }};
}
} // namespace

PreTestsWindow::PreTestsWindow(AppContext context, QWidget* parent) : CatalogWindow(context, definition(), parent)
{
    // A form row takes one control, so the edit and its button share a container widget.
    auto* row = new QWidget(contentArea());
    row->setObjectName(QStringLiteral("pnlArquivo"));
    auto* layout = new QHBoxLayout(row);
    // With zero margins the nested row lines up with the other fields of the form.
    layout->setContentsMargins(0, 0, 0, 0);
    fileEdit = new ui::DBEdit(row);
    fileEdit->setObjectName(QStringLiteral("EdtArquivo"));
    fileEdit->setDataSource(m_recordSource);
    fileEdit->setDataField(QStringLiteral("SPATHARQUIVO"));
    layout->addWidget(fileEdit, 1);
    auto* act = new QAction(QStringLiteral("..."), this);
    act->setObjectName(QStringLiteral("ActLocalizarArq"));
    act->setToolTip(QStringLiteral("Localizar arquivo"));
    // The file chooser runs through the window's guarded wrapper.
    connect(act, &QAction::triggered, this, [this] { guarded([this] { chooseDocumentFile(); }); });
    act->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    auto* button = new QToolButton(row);
    button->setObjectName(QStringLiteral("btnArquivo"));
    button->setDefaultAction(act);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);  // an icon and "...": never a blank square
    layout->addWidget(button);
    addRow(QStringLiteral("Arquivo"), row);
}

void PreTestsWindow::chooseDocumentFile()
{
    // The chooser starts in no given folder and offers the document filter.
    const QString file = m_context.services.chooseOpenFile(
        this, chooseFileTitle(), QString(), documentFilter());
    // A cancelled chooser returns an empty name and leaves the record untouched.
    if (file.isEmpty())
        return;
    m_record.edit();  // an empty table starts a new record instead
    // The path goes into the field rather than the edit, so the dataset holds the change for
    // Confirmar.
    m_record.fieldByName(QStringLiteral("SPATHARQUIVO")).setAsString(file);
}
