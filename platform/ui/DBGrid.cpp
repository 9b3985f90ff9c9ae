#include "platform/ui/DBGrid.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataSource.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace ui {

/// Every change of the current row the view makes for the operator (a click, a key) passes
/// here first: the dataset moves, and only then does the view.
class DBGrid::RowSelection final : public QItemSelectionModel {
public:
    RowSelection(DBGrid* grid, QAbstractItemModel* model) : QItemSelectionModel(model, grid), m_grid(grid) {}

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (m_grid->m_syncing || !index.isValid() || m_grid->moveDataSetTo(index.row()))
            QItemSelectionModel::setCurrentIndex(index, command);
        else
            m_grid->m_moveRefused = true;
    }

    // A click selects after it moved the current row: once the move was refused, the rest of
    // that click (or key) selects nothing either.
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (m_grid->m_syncing || !m_grid->m_moveRefused)
            QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (m_grid->m_syncing || !m_grid->m_moveRefused)
            QItemSelectionModel::select(selection, command);
    }

private:
    DBGrid* m_grid;
};

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DataSetModel(this))
{
    setModel(m_model);
    QItemSelectionModel* old = selectionModel();
    setSelectionModel(new RowSelection(this, m_model));
    delete old;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableView::activated, this, [this](const QModelIndex& i) { emit rowActivated(i.row()); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int fi = m_model->fieldIndex(column);
        emit titleClicked(column, (m_model->dataSet() && fi >= 0) ? m_model->dataSet()->field(fi).name() : QString());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyWidths);
}

DataSource* DBGrid::dataSource() const { return m_source; }

void DBGrid::setDataSource(DataSource* source)
{
    disconnect(m_link);
    m_source = source;
    m_model->setDataSet(source ? source->dataSet() : nullptr);
    m_model->setGuard([this](const std::function<void()>& step) { return m_source ? m_source->guard(step) : (step(), true); });
    if (source)
        m_link = connect(source, &DataSource::recordChanged, this, [this] { followDataSet(); });
    followDataSet();
}

void DBGrid::setColumns(const QList<DataSetModel::Column>& columns)
{
    m_model->setColumns(columns);
    followDataSet();
}

void DBGrid::applyWidths()
{
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (const int characters = m_model->columnWidth(i); characters > 0)
            setColumnWidth(i, fontMetrics().averageCharWidth() * characters + 12);
}

void DBGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool DBGrid::multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

QList<int> DBGrid::selectedRowNumbers() const
{
    QList<int> rows;
    const auto selected = selectionModel()->selectedRows();
    for (const QModelIndex& i : selected)
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<quint64> DBGrid::selectedBookmarks() const
{
    QList<quint64> bookmarks;
    db::DataSet* ds = m_model->dataSet();
    if (!ds || !ds->isActive())
        return bookmarks;
    const QList<int> rows = selectedRowNumbers();
    for (int row : rows)
        if (const db::DataSet::Bookmark b = ds->bookmarkAt(row))
            bookmarks << b;
    return bookmarks;
}

void DBGrid::setEditable(bool on)
{
    m_model->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void DBGrid::mousePressEvent(QMouseEvent* e)
{
    m_moveRefused = false;
    QTableView::mousePressEvent(e);
}

void DBGrid::keyPressEvent(QKeyEvent* e)
{
    m_moveRefused = false;
    QTableView::keyPressEvent(e);
}

bool DBGrid::commitCellEditor()
{
    QWidget* editor = state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
    if (!editor)
        return true;
    if (!m_model->writeEditor([&] { commitData(editor); }))
        return false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void DBGrid::dropCellEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool DBGrid::moveDataSetTo(int row)
{
    db::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->isActive() || ds->recNo() == row)
        return true;
    const bool moved = m_source->guard([&] {
        m_source->updateRecord();
        ds->setRecNo(row);  // posts the edited row first; the database may refuse it
    });
    if (!moved || ds->recNo() != row) {
        followDataSet();  // the row the dataset stayed on
        return false;
    }
    return true;
}

void DBGrid::followDataSet()
{
    if (!m_source || !m_source->dataSet())
        return;
    const int row = m_source->dataSet()->recNo();
    if (row < 0 || row >= m_model->rowCount() || currentIndex().row() == row)
        return;
    m_syncing = true;
    const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
    if (multiSelect())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);  // the selection stays
    else
        setCurrentIndex(index);
    m_syncing = false;
}

} // namespace ui
