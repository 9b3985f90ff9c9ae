/*
 * Builds a row of four tool buttons that move a data source's dataset to its first, prior, next or
 * last row. A click goes to act, which asks the before-action callback, then runs updateRecord and
 * the move inside the data source's guard. updateButtons enables each button from the dataset's
 * position. It runs after every act and whenever the source set by setDataSource reports a record
 * or state change.
 */
#include "platform/ui/DBNavigator.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataSource.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace ui {

namespace {

// The parent must already have a layout, as the constructor creates its QHBoxLayout before the
// first call; buttons line up in the order they are made.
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
    // Moves act on clicked (a press and a release on the button), never on pressed: a question
    // shown between the two would take the release, and the move the operator asked for would
    // never come.
    connect(m_first, &QToolButton::clicked, this, [this] { act(Button::First); });
    connect(m_prior, &QToolButton::clicked, this, [this] { act(Button::Prior); });
    connect(m_next, &QToolButton::clicked, this, [this] { act(Button::Next); });
    connect(m_last, &QToolButton::clicked, this, [this] { act(Button::Last); });
    updateButtons();
}

QToolButton* DBNavigator::button(Button b) const
{
    switch (b) {
    case Button::First:
        return m_first;
    case Button::Prior:
        return m_prior;
    case Button::Next:
        return m_next;
    case Button::Last:
        break;
    }
    // Button::Last leaves the switch and returns here.
    return m_last;
}

void DBNavigator::act(Button b)
{
    struct UpdateAfter {
        DBNavigator* navigator;
        // The destructor refreshes the buttons on every way out of act, including the early
        // returns when the callback refuses or there is no active dataset.
        ~UpdateAfter() { navigator->updateButtons(); }
    } update{this};
    if (m_beforeAction && !m_beforeAction(b))
        return;
    db::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->isActive())
        return;
    m_source->guard([&] {
        m_source->updateRecord();
        switch (b) {
        case Button::First:
            ds->first();
            break;
        case Button::Prior:
            ds->prior();
            break;
        case Button::Next:
            ds->next();
            break;
        case Button::Last:
            ds->last();
            break;
        }
    });
}

DataSource* DBNavigator::dataSource() const { return m_source; }

void DBNavigator::setDataSource(DataSource* source)
{
    // Connections to the previous source are dropped first, so its signals no longer refresh this
    // navigator.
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
    // Next and Last stay enabled while rows remain to fetch: with 5 rows read and recNo 4, they
    // are disabled only once the dataset has fetched all its rows. No source, an inactive dataset
    // or an empty one disables all four.
    const bool atLast = !browsing || (ds->isAllFetched() && ds->recNo() >= ds->recordCount() - 1);
    m_first->setEnabled(!atFirst);
    m_prior->setEnabled(!atFirst);
    m_next->setEnabled(!atLast);
    m_last->setEnabled(!atLast);
}

} // namespace ui
