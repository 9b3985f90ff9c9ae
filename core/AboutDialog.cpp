#include "core/AboutDialog.h"

#include "core/ProgramFiles.h"
#include "platform/i18n/Translator.h"

#include "ui_AboutDialog.h"

AboutDialog::AboutDialog(AppContext context, QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::AboutDialog>())
{
    m_ui->setupUi(this);
    new i18n::Translator(this, context.languages);
    showVersion();  // the version is there before the box appears, also for whoever reads it first
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::versionText() const { return m_ui->lbVersao->text(); }

void AboutDialog::showEvent(QShowEvent* event)
{
    showVersion();
    QDialog::showEvent(event);
}

void AboutDialog::showVersion() { m_ui->lbVersao->setText(GetFileVersion()); }
