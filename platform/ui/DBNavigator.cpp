#include "platform/ui/DBNavigator.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataSource.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace ui {

namespace {

QToolButton* makeButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    parent->layout()->addWidget(b);
    return b;
}

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_first = makeButton(this, "nbFirst", QStyle::SP_MediaSkipBackward, QStringLiteral("Primeiro registro"));
    m_prior = makeButton(this, "nbPrior", QStyle::SP_MediaSeekBackward, QStringLiteral("Registro anterior"));
    m_next = makeButton(this, "nbNext", QStyle::SP_MediaSeekForward, QStringLiteral("Próximo registro"));
    m_last = makeButton(this, "nbLast", QStyle::SP_MediaSkipForward, QStringLiteral("Último registro"));
    auto act = [this](void (db::DataSet::*move)()) {
        return [this, move] {
            if (m_source && m_source->dataSet() && m_source->dataSet()->isActive())
                (m_source->dataSet()->*move)();
            updateButtons();
        };
    };
    connect(m_first, &QToolButton::clicked, this, act(&db::DataSet::first));
    connect(m_prior, &QToolButton::clicked, this, act(&db::DataSet::prior));
    connect(m_next, &QToolButton::clicked, this, act(&db::DataSet::next));
    connect(m_last, &QToolButton::clicked, this, act(&db::DataSet::last));
    updateButtons();
}

void DBNavigator::setDataSource(DataSource* source)
{
    for (const auto& c : m_links)
        disconnect(c);
    m_links.clear();
    m_source = source;
    if (source)
        m_links << connect(source, &DataSource::recordChanged, this, [this] { updateButtons(); })
                << connect(source, &DataSource::stateChanged, this, [this] { updateButtons(); });
    updateButtons();
}

void DBNavigator::updateButtons()
{
    db::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const bool browsing = ds && ds->isActive() && !ds->isEmpty();
    const bool atFirst = !browsing || ds->recNo() <= 0;
    const bool atLast = !browsing || (ds->isAllFetched() && ds->recNo() >= ds->recordCount() - 1);
    m_first->setEnabled(!atFirst);
    m_prior->setEnabled(!atFirst);
    m_next->setEnabled(!atLast);
    m_last->setEnabled(!atLast);
}

} // namespace ui
