/*
 * Builds the shared progress dialog from its form with a translator attached, centres it on its
 * screen at each show, and on destruction clears g_progressWindow only while it still points at
 * this dialog.
 */
#include "core/ProgressWindow.h"

#include "platform/i18n/Translator.h"

#include "ui_ProgressWindow.h"

#include <QScreen>

ProgressWindow* g_progressWindow = nullptr;

ProgressWindow::ProgressWindow(i18n::LanguageManager& languages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint), m_ui(std::make_unique<Ui::ProgressWindow>())
{
    m_ui->setupUi(this);
    new i18n::Translator(this, languages);
}

ProgressWindow::~ProgressWindow()
{
    if (g_progressWindow == this)
        g_progressWindow = nullptr;
}

QProgressBar* ProgressWindow::Bar() const { return m_ui->Bar; }

void ProgressWindow::showEvent(QShowEvent* event)
{
    // With no screen the dialog keeps its position.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
