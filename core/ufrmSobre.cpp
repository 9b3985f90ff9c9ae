#include "core/ufrmSobre.h"

#include "core/uConfig.h"
#include "platform/i18n/Translator.h"

#include "ui_ufrmSobre.h"

TfrmSobre::TfrmSobre(AppContext context, QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TfrmSobre>())
{
    m_ui->setupUi(this);
    new i18n::Translator(this, QStringLiteral("TfrmSobre"), context.languages);
    FormShow();  // the version is there before the box appears, also for whoever reads it first
}

TfrmSobre::~TfrmSobre() = default;

QString TfrmSobre::versionText() const { return m_ui->lbVersao->text(); }

void TfrmSobre::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmSobre::FormShow() { m_ui->lbVersao->setText(GetFileVersion()); }
