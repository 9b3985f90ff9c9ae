#pragma once

#include "platform/ui/DataSetModel.h"

#include <QPointer>
#include <QTableView>

namespace ui {

class DataSource;

/// A read-only grid over a data source: one row per dataset row, the current row selected and
/// following the dataset both ways.
class DBGrid final : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setColumns(const QList<DataSetModel::Column>& columns);
    DataSetModel* dataModel() const { return m_model; }
    /// Lets the operator type into the cells (the list editor).
    void setEditable(bool on);

signals:
    /// Double click or Enter on a row.
    void rowActivated(int row);

private:
    void followDataSet();
    DataSetModel* m_model;
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_link;
    bool m_syncing = false;
};

} // namespace ui
