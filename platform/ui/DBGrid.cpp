#include "platform/ui/DBGrid.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataSource.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace ui {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DataSetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (m_syncing || !m_source || !m_source->dataSet() || !current.isValid())
            return;
        db::DataSet* ds = m_source->dataSet();
        if (ds->isActive() && ds->recNo() != current.row())
            ds->setRecNo(current.row());
    });
    connect(this, &QTableView::activated, this, [this](const QModelIndex& i) { emit rowActivated(i.row()); });
}

DataSource* DBGrid::dataSource() const { return m_source; }

void DBGrid::setDataSource(DataSource* source)
{
    disconnect(m_link);
    m_source = source;
    m_model->setDataSet(source ? source->dataSet() : nullptr);
    if (source)
        m_link = connect(source, &DataSource::recordChanged, this, [this] { followDataSet(); });
    followDataSet();
}

void DBGrid::setColumns(const QList<DataSetModel::Column>& columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            setColumnWidth(i, fontMetrics().averageCharWidth() * columns[i].width + 12);
}

void DBGrid::setEditable(bool on)
{
    m_model->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void DBGrid::followDataSet()
{
    if (!m_source || !m_source->dataSet())
        return;
    const int row = m_source->dataSet()->recNo();
    if (row < 0 || row >= m_model->rowCount() || currentIndex().row() == row)
        return;
    m_syncing = true;
    setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())));
    m_syncing = false;
}

} // namespace ui
