#include "platform/ui/DBGrid.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataSource.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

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

/// Cell editors that start editing the row as soon as the operator types, as a bound control
/// does: the row is then posted, with the cell's text, whatever moves the dataset on.
class DBGrid::CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            connect(line, &QLineEdit::textEdited, m_grid, [grid = m_grid, row = index.row()] { grid->beginRowEdit(row); });
        return editor;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape
            || static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return QStyledItemDelegate::eventFilter(object, event);
        // Read before the editor goes: whether the operator typed anything into this cell.
        const auto* line = qobject_cast<QLineEdit*>(object);
        const bool typed = !line || line->isModified();
        const bool handled = QStyledItemDelegate::eventFilter(object, event);  // closes it, text dropped
        m_grid->escapeFromCell(typed);
        return handled;
    }

private:
    DBGrid* m_grid;
};

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DataSetModel(this))
{
    setItemDelegate(new CellDelegate(this));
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
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &DBGrid::applyWidths);
    // The rows are read again as a whole (a refresh, controls enabled again after a long run):
    // the operator's selection is taken back by bookmark.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (multiSelect())
            m_keptSelection = selectedBookmarks();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::restoreSelection);
    // The model keeps the rows near the ones in view and sizes its batches by them.
    const auto tellRowsInView = [this] { m_model->setRowsInView(rowAt(0), rowAt(viewport()->height() - 1)); };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, tellRowsInView);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, tellRowsInView);
}

void DBGrid::restoreSelection()
{
    const QList<quint64> kept = std::exchange(m_keptSelection, {});
    db::DataSet* ds = m_model->dataSet();
    if (kept.isEmpty() || !ds || !ds->isActive())
        return;
    QItemSelection rows;
    for (const quint64 b : kept)
        if (const int row = ds->rowOfBookmark(b); row >= 0 && row < m_model->rowCount())
            rows.select(m_model->index(row, 0), m_model->index(row, std::max(0, m_model->columnCount() - 1)));
    m_syncing = true;
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
    followDataSet();
}

DataSource* DBGrid::dataSource() const { return m_source; }

void DBGrid::setDataSource(DataSource* source)
{
    disconnect(m_link);
    disconnect(m_updateLink);
    m_source = source;
    m_model->setDataSet(source ? source->dataSet() : nullptr);
    m_model->setGuard([this](const std::function<void()>& step) { return m_source ? m_source->guard(step) : (step(), true); });
    if (source) {
        m_link = connect(source, &DataSource::recordChanged, this, [this] { followDataSet(); });
        m_updateLink = connect(source, &DataSource::updatingRecord, this, [this] { writeCellEditorForPost(); });
    }
    followDataSet();
}

void DBGrid::setColumns(const QList<DataSetModel::Column>& columns)
{
    m_model->setColumns(columns);
    followDataSet();
}

void DBGrid::applyWidths()
{
    // Wide enough for the values it asks room for, and never narrower than its title.
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (const int characters = m_model->columnWidth(i); characters > 0)
            setColumnWidth(i, std::max(fontMetrics().averageCharWidth() * characters + 12, horizontalHeader()->sectionSizeHint(i)));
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
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && cancelRowEdit()) {
        e->accept();  // the row's changes are gone; the window itself stays
        return;
    }
    QTableView::keyPressEvent(e);
}

void DBGrid::escapeFromCell(bool typed)
{
    // The first Escape takes back the cell's typing only. When that typing was the row's only
    // change, or nothing had been typed into the cell, the row's edit or insert goes as well:
    // otherwise an untouched row would stay in edit state and be asked about when the window closes.
    db::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (ds && ds->isEditing() && (!typed || !ds->isModified()))
        cancelRowEdit();
}

bool DBGrid::cancelRowEdit()
{
    db::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->isEditing() || state() == QAbstractItemView::EditingState)
        return false;
    m_source->guard([&] { ds->cancel(); });
    return true;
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

void DBGrid::writeCellEditorForPost()
{
    // Only the text of the row being posted: an editor over another row has nothing to do
    // with it.
    db::DataSet* ds = m_model->dataSet();
    if (m_writingForPost || state() != QAbstractItemView::EditingState || !ds || currentIndex().row() != ds->recNo())
        return;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return;
    m_writingForPost = true;
    try {
        m_model->writeEditorForPost([&] { commitData(editor); });
    } catch (...) {
        m_writingForPost = false;
        throw;  // the editor stays open with the refused text
    }
    m_writingForPost = false;
    // Written, so closed: left open, the view would write it again into its row when the
    // dataset moves on, and pull the dataset back.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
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

void DBGrid::beginRowEdit(int row)
{
    db::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (ds && ds->isActive() && ds->recNo() == row && !ds->isEditing())
        m_source->guard([&] { m_source->edit(); });
}

void DBGrid::followDataSet()
{
    if (!m_source || !m_source->dataSet())
        return;
    const int row = m_source->dataSet()->recNo();
    if (row < 0 || row >= m_model->rowCount() || currentIndex().row() == row)
        return;
    // The dataset left the row by itself, its typed text written: an editor still open there
    // would be written again into that row as the view moves, pulling the dataset back.
    if (state() == QAbstractItemView::EditingState)
        if (QWidget* editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    m_syncing = true;
    const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
    if (multiSelect())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);  // the selection stays
    else
        setCurrentIndex(index);
    m_syncing = false;
}

} // namespace ui
