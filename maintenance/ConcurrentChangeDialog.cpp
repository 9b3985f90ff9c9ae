/*
 * Builds a warning dialog from a message, an optional table of field values and a set of buttons
 * that depends on whether the record was deleted. Each button calls choose, which stores the
 * operator's Choice and accepts or rejects the dialog. The caller reads choice() once the dialog
 * has closed; Esc or the title bar rejects it without calling choose, which leaves the default
 * KeepEditing.
 */
#include "maintenance/ConcurrentChangeDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Every text in the dialog is translated under the "operators" context.
QString operatorsText(const char* text) { return QCoreApplication::translate("operators", text); }
} // namespace

ConcurrentChangeDialog::ConcurrentChangeDialog(const QString& message, const QList<Row>& rows, bool deleted, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ConcurrentChangeDialog"));
    setWindowTitle(operatorsText("Registro alterado por outro operador"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    m_message = new QLabel(message, this);
    m_message->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("message"));
    top->addWidget(m_message, 1);
    layout->addLayout(top);

    // Without rows no table is built and valuesTable() returns null.
    if (!rows.isEmpty()) {
        m_values = new QTableWidget(int(rows.size()), 3, this);
        m_values->setObjectName(QStringLiteral("values"));
        m_values->setHorizontalHeaderLabels(
            {operatorsText("Campo"), operatorsText("Gravado agora"), operatorsText("Na sua tela")});
        m_values->verticalHeader()->hide();
        m_values->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_values->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_values->setWordWrap(false);
        for (int r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            int column = 0;
            for (const QString& cell : {row.caption, row.saved, row.mine}) {
                // Each cell shows its text on one line, with a newline turned into a space ("a\nb"
                // shows "a b"), while the tool tip keeps the original text.
                auto* item = new QTableWidgetItem(QString(cell).replace(QLatin1Char('\n'), QLatin1Char(' ')));
                item->setToolTip(cell);
                m_values->setItem(r, column++, item);
            }
        }
        m_values->resizeColumnsToContents();
        m_values->horizontalHeader()->setStretchLastSection(true);
        m_values->setMinimumWidth(520);
        layout->addWidget(m_values, 1);
    }

    auto* buttons = new QDialogButtonBox(this);
    // With the record still present, KeepMine (accept role) and TakeSaved (reset role) are both
    // offered; with it deleted only TakeSaved is offered, under a discard caption, and m_keepMine
    // stays null.
    if (!deleted) {
        m_keepMine = buttons->addButton(operatorsText("&Gravar os meus dados"), QDialogButtonBox::AcceptRole);
        m_takeSaved = buttons->addButton(operatorsText("&Usar os dados gravados"), QDialogButtonBox::ResetRole);
        connect(m_keepMine, &QPushButton::clicked, this, [this] { choose(Choice::KeepMine); });
    } else {
        m_takeSaved = buttons->addButton(operatorsText("&Descartar as minhas alterações"), QDialogButtonBox::ResetRole);
    }
    connect(m_takeSaved, &QPushButton::clicked, this, [this] { choose(Choice::TakeSaved); });
    // KeepEditing is offered in both cases and has the reject role.
    m_keepEditing = buttons->addButton(operatorsText("&Continuar editando"), QDialogButtonBox::RejectRole);
    connect(m_keepEditing, &QPushButton::clicked, this, [this] { choose(Choice::KeepEditing); });
    // Enter must not write over another operator's work by accident: it goes on editing.
    for (QPushButton* b : buttons->findChildren<QPushButton*>())
        b->setAutoDefault(false);
    m_keepEditing->setDefault(true);
    layout->addWidget(buttons);
}

// Only KeepEditing rejects, so exec returns Rejected both for that button and for Esc, and
// Accepted for either choice that saves or takes the saved data.
void ConcurrentChangeDialog::choose(Choice choice)
{
    m_choice = choice;
    if (choice == Choice::KeepEditing)
        reject();
    else
        accept();
}
