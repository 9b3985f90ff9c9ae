/*
 * Builds a detail page of one layout: a header row with the master's bold code and name, a
 * navigator and three action buttons, then a read-only row grid, then a hidden footer. setMaster
 * binds the header texts to the master source. setDetail binds the navigator and grid to the
 * detail source. setActions attaches actions to the buttons and shows only those that got one.
 * setNames renames parts to match the window's design.
 */
#include "platform/ui/DetailPage.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSource.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QToolButton* flatButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Hidden from construction on; setActions shows a button only when it receives an action.
    b->setVisible(false);  // until it has an action
    return b;
}

} // namespace

DetailPage::DetailPage(QWidget* parent)
    : QWidget(parent), m_code(new DBText(this)), m_name(new DBText(this)), m_navigator(new DBNavigator(this)),
      m_add(flatButton(this)), m_edit(flatButton(this)), m_delete(flatButton(this)), m_grid(new DBGrid(this)),
      m_footer(new QWidget(this))
{
    QFont bold = m_code->font();
    bold.setBold(true);
    m_code->setFont(bold);
    m_code->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Space for about eight average characters, so codes of different lengths do not shift the
    // name.
    m_code->setMinimumWidth(fontMetrics().averageCharWidth() * 8);
    m_name->setFont(bold);
    auto* header = new QWidget(this);
    // A fixed object name for the header, which the Names struct cannot rename.
    header->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_code);
    h->addWidget(m_name, 1);
    h->addWidget(m_navigator);
    h->addWidget(m_add);
    h->addWidget(m_edit);
    h->addWidget(m_delete);

    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditable(false);
    m_grid->setShowGrid(true);
    // Shown here, so the page always displays row headers, whatever the grid's defaults are.
    m_grid->verticalHeader()->show();  // the row indicator
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        // Three conditions must hold: double-click editing is on, an edit action is set, and that
        // action is enabled. A disabled edit action makes the double click do nothing.
        if (m_editOnDoubleClick && m_edit->defaultAction() && m_edit->defaultAction()->isEnabled())
            m_edit->defaultAction()->trigger();
    });

    auto* v = new QVBoxLayout(this);
    v->addWidget(header);
    v->addWidget(m_grid, 1);
    auto* footerLayout = new QVBoxLayout(m_footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    // Hidden until a page puts content in it and shows it.
    m_footer->hide();
    v->addWidget(m_footer);
}

void DetailPage::setMaster(DataSource* master, const QString& codeField, const QString& nameField)
{
    // The code and name texts share the master source, so they move together with the master row.
    m_code->setDataSource(master);
    m_code->setDataField(codeField);
    m_name->setDataSource(master);
    m_name->setDataField(nameField);
}

void DetailPage::setDetail(DataSource* detail)
{
    m_navigator->setDataSource(detail);
    m_grid->setDataSource(detail);
}

void DetailPage::setActions(QAction* add, QAction* edit, QAction* remove)
{
    const std::pair<QToolButton*, QAction*> pairs[] = {{m_add, add}, {m_edit, edit}, {m_delete, remove}};
    for (const auto& [button, action] : pairs) {
        button->setDefaultAction(action);
        // A null action clears the button's action and hides it. A later call with an action shows
        // it again.
        button->setVisible(action != nullptr);
    }
}

void DetailPage::setNames(const Names& names)
{
    const std::pair<QWidget*, QString> pairs[] = {{m_code, names.code},       {m_name, names.name},
                                                  {m_navigator, names.navigator}, {m_add, names.addButton},
                                                  {m_edit, names.editButton}, {m_delete, names.deleteButton},
                                                  {m_grid, names.grid}};
    // An empty name keeps the part's current object name.
    for (const auto& [widget, name] : pairs)
        if (!name.isEmpty())
            widget->setObjectName(name);
}

} // namespace ui
