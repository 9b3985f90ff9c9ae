#include "platform/ui/DataSetModel.h"

#include "platform/db/DataSet.h"

namespace ui {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

db::DataSet* DataSetModel::dataSet() const { return m_dataSet; }

void DataSetModel::setDataSet(db::DataSet* dataSet)
{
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
                       if (row < 0 || row > m_rows || m_rows >= m_dataSet->recordCount())
                           return reset();
                       beginInsertRows({}, row, row);
                       ++m_rows;
                       endInsertRows();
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
    beginInsertRows({}, m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

void DataSetModel::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
    reset();
}

void DataSetModel::reset()
{
    beginResetModel();
    m_fieldIndexes.clear();
    m_rows = 0;
    if (m_dataSet && m_dataSet->isActive()) {
        m_rows = m_dataSet->recordCount();
        if (m_columns.isEmpty()) {
            for (int i = 0; i < m_dataSet->fieldCount(); ++i)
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

int DataSetModel::fieldIndex(int column) const { return m_fieldIndexes.value(column, -1); }

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_columns.isEmpty() ? int(m_fieldIndexes.size()) : int(m_columns.size());
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && fieldIndex(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_editable || role != Qt::EditRole || !m_dataSet || !index.isValid())
        return false;
    const int fi = fieldIndex(index.column());
    if (fi < 0)
        return false;
    auto write = [&] {
        if (m_dataSet->recNo() != index.row())
            m_dataSet->setRecNo(index.row());
        if (m_dataSet->recNo() != index.row())
            return;
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        m_dataSet->field(fi).setValue(value);
    };
    if (m_guard ? !m_guard(write) : (write(), false)) {
        m_writeFailed = true;
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

bool DataSetModel::writeEditor(const std::function<void()>& write)
{
    m_writeFailed = false;
    write();
    return !m_writeFailed;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataSet || !index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole && role != Qt::EditRole))
        return {};
    const int fi = fieldIndex(index.column());
    if (fi < 0)
        return {};
    db::Field& f = m_dataSet->field(fi);
    if (role == Qt::TextAlignmentRole) {
        const bool number = f.type() == db::FieldType::Integer || f.type() == db::FieldType::SmallInt ||
                            f.type() == db::FieldType::BigInt || f.type() == db::FieldType::Float ||
                            f.type() == db::FieldType::Numeric;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    const QVariant v = m_dataSet->valueAt(index.row(), fi);
    if ((f.type() == db::FieldType::Numeric || f.type() == db::FieldType::Float) && !v.isNull())
        return QString::number(v.toDouble(), 'f', 2);
    QString text = db::formatValue(v);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!m_columns.isEmpty())
        return m_columns.value(section).title;
    const int fi = fieldIndex(section);
    return (m_dataSet && fi >= 0) ? m_dataSet->field(fi).name() : QString();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->isActive() && !m_dataSet->isAllFetched();
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        m_dataSet->fetchMore(kFetchBatch);  // rowsFetched tells the view
}

} // namespace ui
