/*
 * Presents a dataset's buffered rows as a flat table for Qt views and keeps the view's row count
 * in step with the dataset's signals. reset recomputes the count and the column-to-field mapping.
 * Insertions, removals and fetches change the count row by row and fall back to reset when a
 * signal does not fit it. Cells are read by row through the dataset's row accessors, while setData
 * moves the current record to the edited row, begins an edit and sets the field. A failed write is
 * reported through the guard, or held and raised again by writeEditorForPost.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/db/DataSet.h"

#include <algorithm>
#include <utility>

namespace ui {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

db::DataSet* DataSetModel::dataSet() const { return m_dataSet; }

void DataSetModel::setDataSet(db::DataSet* dataSet)
{
    // A dataset that already has a resident limit keeps it; only 0 is replaced.
    if (dataSet && dataSet->residentLimit() == 0)
        dataSet->setResidentLimit(kResidentLimit);
    // Connections to the previous dataset go first, so its signals no longer change this model's
    // count.
    for (const auto& c : m_links)
        disconnect(c);
    m_links.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        // The view's row count follows these signals, whatever order the dataset sends them in:
        // rows read from the server always land after the buffered ones, so any rows the count
        // lacks after a removal or an insertion are appended at the end.
        m_links << connect(dataSet, &db::DataSet::rowsReset, this, [this] { reset(); })
                << connect(dataSet, &db::DataSet::rowsFetched, this, [this] { appendMissingRows(); })
                << connect(dataSet, &db::DataSet::rowInserted, this, [this](int row) {
                       // A row past the end, or a count that already holds the new row, means the
                       // signals are out of step, and the model is rebuilt. Example: with m_rows
                       // 10, recordCount 11 and row 3, row 3 is inserted and m_rows becomes 11.
                       if (row < 0 || row > m_rows || m_rows >= m_dataSet->recordCount())
                           return reset();
                       beginInsertRows({}, row, row);
                       ++m_rows;
                       endInsertRows();
                       // Rows fetched meanwhile are added too: had recordCount been 13 in the case
                       // above, rows 11 and 12 are appended here.
                       appendMissingRows();
                   })
                << connect(dataSet, &db::DataSet::rowRemoved, this, [this](int row) {
                       if (row < 0 || row >= m_rows)
                           return reset();
                       beginRemoveRows({}, row, row);
                       --m_rows;
                       endRemoveRows();
                       appendMissingRows();
                   })
                << connect(dataSet, &db::DataSet::rowChanged, this, [this](int row) {
                       if (row >= 0 && row < m_rows)
                           emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                   })
                << connect(dataSet, &db::DataSet::fieldChanged, this, [this] {
                       // fieldChanged names no row, so the current record is taken as the changed
                       // one.
                       const int row = m_dataSet->recNo();
                       if (row >= 0 && row < m_rows)
                           emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                   });
    }
    reset();
}

void DataSetModel::appendMissingRows()
{
    const int count = (m_dataSet && m_dataSet->isActive()) ? m_dataSet->recordCount() : 0;
    if (count < m_rows)
        return;  // a removal not told yet: its own signal follows
    if (count == m_rows)
        return;
    // With 100 rows in the view and 150 counted, rows 100 to 149 are announced.
    beginInsertRows({}, m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

void DataSetModel::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
    reset();
}

void DataSetModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].title == title)
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetModel::reset()
{
    beginResetModel();
    m_fieldIndexes.clear();
    m_rows = 0;
    if (m_dataSet && m_dataSet->isActive()) {
        m_rows = m_dataSet->recordCount();
        // Without given columns, every visible field becomes a column in field order; with them,
        // each column maps to its named field, or to -1 when the dataset has none.
        if (m_columns.isEmpty()) {
            for (int i = 0; i < m_dataSet->fieldCount(); ++i)
                if (m_dataSet->field(i).isVisible())
                    m_fieldIndexes << i;
        } else {
            for (const Column& c : m_columns) {
                db::Field* f = m_dataSet->findField(c.field);
                m_fieldIndexes << (f ? f->index() : -1);
            }
        }
    }
    endResetModel();
}

// Columns past the mapping also give -1, which data, flags and setData treat as no field.
int DataSetModel::fieldIndex(int column) const { return m_fieldIndexes.value(column, -1); }

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Given columns all count even when their field was not found; such columns show empty cells.
    return m_columns.isEmpty() ? int(m_fieldIndexes.size()) : int(m_columns.size());
}

int DataSetModel::columnWidth(int column) const
{
    const int given = m_columns.value(column).width;
    if (given > 0)
        return given;
    const int fi = fieldIndex(column);
    return (m_dataSet && fi >= 0) ? m_dataSet->field(fi).displayWidth() : 0;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int fi = fieldIndex(index.column());
    if (!m_editable || fi < 0 || m_dataSet->field(fi).isReadOnly())
        return f;
    // A check column gets a check box and any other column an editor; a read-only field or a
    // non-editable model gets neither.
    return f | (isCheck(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool DataSetModel::isCheck(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns[column].kind == ColumnKind::Check;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& given, int role)
{
    const bool check = isCheck(index.column());
    if (!m_editable || role != (check ? Qt::CheckStateRole : Qt::EditRole) || !m_dataSet || !index.isValid())
        return false;
    const int fi = fieldIndex(index.column());
    if (fi < 0)
        return false;
    QVariant value = given;
    // An emptied cell stores null, as an emptied text control does.
    if (!check && value.typeId() == QMetaType::QString && value.toString().isEmpty())
        value = QVariant();
    if (check) {
        const Column& c = m_columns[index.column()];
        // Checked stores the column's checkedValue, and any other state stores its uncheckedValue.
        value = given.toInt() == Qt::Checked ? c.checkedValue : c.uncheckedValue;
    }
    auto write = [&] {
        if (m_dataSet->recNo() != index.row())
            m_dataSet->setRecNo(index.row());
        // If the dataset is still not on the row after setRecNo, the write stops without touching
        // any field.
        if (m_dataSet->recNo() != index.row())
            return;
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        m_dataSet->field(fi).setValue(value);
    };
    if (m_deferErrors) {
        try {
            write();
        } catch (...) {
            m_deferredError = std::current_exception();
            return false;
        }
    } else if (m_guard ? !m_guard(write) : (write(), false)) {
        m_writeFailed = true;
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

bool DataSetModel::writeEditor(const std::function<void()>& write)
{
    // Cleared first, so only a failure that setData reports during this write makes the result
    // false.
    m_writeFailed = false;
    write();
    return !m_writeFailed;
}

void DataSetModel::writeEditorForPost(const std::function<void()>& write)
{
    // While m_deferErrors is set, setData catches what the write throws instead of letting it pass
    // through Qt, keeping the last one caught. It is raised here after write returns, and the slot
    // is cleared.
    m_deferErrors = true;
    m_deferredError = nullptr;
    write();
    m_deferErrors = false;
    if (m_deferredError)
        std::rethrow_exception(std::exchange(m_deferredError, nullptr));
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    const int fi = (m_dataSet && index.isValid()) ? fieldIndex(index.column()) : -1;
    if (fi < 0)
        return {};
    db::Field& f = m_dataSet->field(fi);
    switch (role) {
    case Qt::TextAlignmentRole: {
        const db::FieldAlignment a = f.alignment();
        const Qt::Alignment h = a == db::FieldAlignment::Right ? Qt::AlignRight : a == db::FieldAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(Qt::AlignVCenter | h);
    }
    case Qt::CheckStateRole:
        if (!isCheck(index.column()))
            return {};
        return db::formatValue(m_dataSet->valueAt(index.row(), fi)) == m_columns[index.column()].checkedValue ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (isCheck(index.column()))
            return {};
        // A data field's editor gets its raw value through formatValue, not the display text with
        // the field's format; other fields edit their display text.
        if (role == Qt::EditRole && f.isData())
            return db::formatValue(m_dataSet->valueAt(index.row(), fi));
        QString text = m_dataSet->displayTextAt(index.row(), fi);
        if (f.type() == db::FieldType::Memo || text.contains(QLatin1Char('\n')))
            text = text.simplified();  // a memo's lines on one line
        return text;
    }
    case Qt::ToolTipRole:
        // The tooltip keeps the memo's full text with its line breaks.
        if (f.type() == db::FieldType::Memo)
            return m_dataSet->displayTextAt(index.row(), fi);
        return {};
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString title = m_columns.value(section).title;
    if (!title.isEmpty())
        return title;
    const int fi = fieldIndex(section);
    return (m_dataSet && fi >= 0) ? m_dataSet->field(fi).displayLabel() : QString();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->isActive() && !m_dataSet->isAllFetched();
}

int DataSetModel::fetchBatch() const
{
    // A few screens at first; an operator who keeps going down gets half again what was read
    // each time, so the end of a million rows is some forty batches away, not ten thousand.
    return std::clamp(std::max(4 * m_shown, m_rows / 2), kFetchBatch, kLargestFetchBatch);
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        m_dataSet->fetchMore(fetchBatch());  // rowsFetched tells the view
}

void DataSetModel::setRowsInView(int first, int last)
{
    if (first < 0)
        return;
    // First 20 and last -1 with 50 rows give last 49 and m_shown 30, which fetchBatch multiplies
    // by 4.
    if (last < 0)
        last = m_rows - 1;
    m_shown = last - first + 1;
    if (m_dataSet && m_dataSet->isActive())
        m_dataSet->setRowsInView(first, last);
}

} // namespace ui
