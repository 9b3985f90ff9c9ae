/*
 * Same dialog as the progress window, but its translator is keyed by the name TFGauge and the
 * global cleared on destruction is FGauge.
 */
#include "core/uGauge.h"

#include "platform/i18n/Translator.h"

#include "ui_uGauge.h"

#include <QScreen>

TFGauge* FGauge = nullptr;

TFGauge::TFGauge(i18n::LanguageManager& languages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint), m_ui(std::make_unique<Ui::TFGauge>())
{
    m_ui->setupUi(this);
    new i18n::Translator(this, QStringLiteral("TFGauge"), languages);
}

TFGauge::~TFGauge()
{
    // Only a match is cleared, so another instance held by FGauge is left alone.
    if (FGauge == this)
        FGauge = nullptr;
}

QProgressBar* TFGauge::Bar() const { return m_ui->Bar; }

void TFGauge::showEvent(QShowEvent* event)
{
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
